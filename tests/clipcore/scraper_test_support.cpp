/*
 * Implements the scraper test helpers. Fixtures are read from CLIPCORE_FIXTURE_DIR, and whole-file
 * reads and writes throw on failure. A scratch folder is made with mkdtemp and removed with its
 * contents. The library's linked ClipcoreUrl list is copied into Link values and freed by a
 * deleter. NetTest initializes curl once per suite and filters recorded requests by host.
 */
#include "tests/clipcore/scraper_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/curl_global.h"

namespace scrapertest {

std::string Fixture(const std::string& name) {
    return ReadFile(std::string(CLIPCORE_FIXTURE_DIR) + "/" + name);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Throwing makes a missing fixture fail the test loudly instead of giving empty text.
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // The stream state is checked after the write, so a failure to open or to write both throw.
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "clipscrapers-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, inside the string's own buffer.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<Link> ReadLinks(const ClipcoreUrl* list) {
    std::vector<Link> links;
    // Walks the next pointers until null. Null texts become empty strings, but the nullness of
    // format and extension is kept in flags so tests can tell null from "". Every node's reserved
    // field must be 0.
    for (const ClipcoreUrl* node = list; node != nullptr; node = node->next) {
        Link link;
        link.url = node->url ? node->url : "";
        link.title = node->title ? node->title : "";
        link.formatNull = node->format == nullptr;
        link.extensionNull = node->extension == nullptr;
        link.format = node->format ? node->format : "";
        link.extension = node->extension ? node->extension : "";
        EXPECT_EQ(node->reserved, 0);
        links.push_back(link);
    }
    return links;
}

// next is read before the node is freed. Each node's four strings go to std::free, and a null list
// frees nothing.
void ListFree::operator()(ClipcoreUrl* list) const {
    while (list != nullptr) {
        ClipcoreUrl* next = list->next;
        std::free(list->url);
        std::free(list->format);
        std::free(list->extension);
        std::free(list->title);
        std::free(list);
        list = next;
    }
}

// These are the first 11 bytes of a JFIF header, then "preview:" and the tag, then the JPEG end
// marker. The tag lets tests tell one served picture from another.
std::string PictureBytes(const std::string& tag) {
    // Enough of a JPEG start for a viewer to try; the tests compare bytes.
    return std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + "preview:" + tag +
           std::string("\xFF\xD9", 2);
}

void NetTest::SetUpTestSuite() { testsupport::EnsureCurlGlobalInit(); }

// Keeps only exact host matches, in the order they were recorded.
std::vector<testsupport::RecordedRequest> NetTest::RequestsTo(const std::string& host) const {
    std::vector<testsupport::RecordedRequest> matching;
    for (const auto& request : net.HttpRequests())
        if (request.host == host) matching.push_back(request);
    return matching;
}

}  // namespace scrapertest
