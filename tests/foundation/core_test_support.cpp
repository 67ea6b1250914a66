/*
 * Support code for the foundation tests. A global test environment starts the wx base library
 * before any test and stops it after all of them. `ScopedAppSupportDir` makes a `mkdtemp` folder
 * under an absolute `TMPDIR` or `/tmp` and sets it as `kAppSupportDir`, restoring the old value
 * and deleting the folder recursively on destruction. The rest are whole-file byte helpers and a
 * sorted folder listing.
 */
#include "tests/foundation/core_test_support.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "src/foundation/app_util.h"

namespace coretest {
namespace {

// The toolkit's base (strings, conversions, XML) wants its library started.
class ToolkitBase : public testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(wxInitialize()); }
    void TearDown() override { wxUninitialize(); }
};

// Registered during static initialisation, so it runs before any test; googletest takes ownership
// of the object.
const testing::Environment* const kToolkitBase = testing::AddGlobalTestEnvironment(new ToolkitBase);

}  // namespace

// The previous folder is saved before `kAppSupportDir` is replaced, so the destructor can put it
// back.
ScopedAppSupportDir::ScopedAppSupportDir() : previous_(kAppSupportDir) {
    std::string pattern = "/tmp/clip-core-test-XXXXXX";
    // A relative `TMPDIR` is ignored, keeping the folder path absolute.
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] == '/') {
        pattern = std::string(tmp) + "/clip-core-test-XXXXXX";
    }
    // `mkdtemp` rewrites the `XXXXXX` in place, so `pattern` then holds the created folder's name.
    const char* made = ::mkdtemp(&pattern[0]);
    EXPECT_NE(made, nullptr) << "cannot create a temporary folder";
    path_ = wxString::FromUTF8(pattern);
    kAppSupportDir = path_;
}

ScopedAppSupportDir::~ScopedAppSupportDir() {
    kAppSupportDir = previous_;
    wxFileName::Rmdir(path_, wxPATH_RMDIR_RECURSIVE);
}

std::string ScopedAppSupportDir::Path(const std::string& name) const {
    return std::string(path_.utf8_str().data()) + "/" + name;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // An empty prefix matches every entry, including `.` and `..`.
            if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
        }
        ::closedir(dir);
    }
    // `readdir` returns entries in no fixed order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace coretest
