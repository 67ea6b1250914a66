// Shared pieces of the scraper tests: fixture pages, a scratch folder, the
// fake network with a proxy record pointing at it, and link-list reading.
#ifndef TESTS_CLIPCORE_SCRAPER_TEST_SUPPORT_H
#define TESTS_CLIPCORE_SCRAPER_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clipcore/clipcore.h"
#include "tests/support/fake_network.h"

namespace scrapertest {

// The text of tests/clipcore/fixtures/<name>.
std::string Fixture(const std::string& name);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// A fresh folder under the system's temporary folder, removed with its files.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// One link of a list, with null texts kept apart from empty ones.
struct Link {
    std::string url, format, extension, title;
    bool formatNull = false, extensionNull = false;
};
std::vector<Link> ReadLinks(const ClipcoreUrl* list);

// Frees a list returned by the library under test.
struct ListFree {
    void operator()(ClipcoreUrl* list) const;
};
using ListPtr = std::unique_ptr<ClipcoreUrl, ListFree>;

// A picture's bytes as the fake image hosts serve them.
std::string PictureBytes(const std::string& tag);

// Every test of a scraper gets its own fake network and a kind-1 proxy
// record pointing at it, so no request can leave the machine.
class NetTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();

    // The recorded requests (CONNECTs left out) to `host`, in order.
    std::vector<testsupport::RecordedRequest> RequestsTo(const std::string& host) const;

    testsupport::FakeNetwork net;
    testsupport::FakeProxyData proxy{net};
    ScratchDir scratch;
};

}  // namespace scrapertest

#endif  // TESTS_CLIPCORE_SCRAPER_TEST_SUPPORT_H
