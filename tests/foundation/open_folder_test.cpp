// Needs the application object: the install folder comes from its first
// argument, and an asynchronous child is reaped by its event loop.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "src/foundation/app_util.h"
#include "tests/support/gui_wait.h"

namespace {

// Resolving links lets the comparison below match even when the install folder is reached through
// a symbolic link. When realpath fails, the result is an empty string, and the buffer realpath
// allocated is released with free.
std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    const std::string result = real != nullptr ? real : "";
    std::free(real);
    return result;
}

TEST(InstallFolderInApp, IsTheFolderOfTheProgramsFirstArgument) {
    char exe[4096];
    // readlink does not add a terminating null, so the returned length builds the string, and one
    // byte of the buffer is kept spare.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    const std::string own(exe, static_cast<size_t>(n));
    EXPECT_EQ(RealPath(std::string(AppUtil::getInstallDirectory().utf8_str())),
              own.substr(0, own.rfind('/')));
}

// A stand-in for xdg-open, first on the search path, writes the arguments it
// was started with, one per line, then renames the file so that the test sees
// it only complete.
class OpenFolder : public testing::Test {
  protected:
    // The script's folder is put in front of PATH so that OpenFolder's child finds this xdg-open
    // first. The old value is saved for TearDown.
    void SetUp() override {
        char pattern[] = "/tmp/clip-open-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const std::string script = dir_ + "/xdg-open";
        // The last line the script writes is the argument count $#, which is why both tests expect
        // the text to end in "1".
        std::ofstream(script) << "#!/bin/sh\n"
                                 "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\"\n"
                                 "echo $# >> \"$0.part\"\n"
                                 "mv \"$0.part\" \"$0.args\"\n";
        ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
        const char* path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
        ::setenv("PATH", (dir_ + ":" + savedPath_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        wxFileName::Rmdir(wxString::FromUTF8(dir_), wxPATH_RMDIR_RECURSIVE);
    }

    std::string dir_;
    std::string savedPath_;
};

TEST_F(OpenFolder, FolderNameWithBlanksQuotesAndShellCharactersArrivesAsOneArgument) {
    // Blanks, quotes, '$', ';', backticks and '*' would split or change the name if it passed
    // through a shell, so one line equal to folder followed by a count of 1 shows it arrived as a
    // single argument.
    const std::string folder = dir_ + "/My \"Videos\" it's $HOME; `x` *";
    AppUtil::OpenFolder(wxString::FromUTF8(folder));

    const std::string args = dir_ + "/xdg-open.args";
    // The child runs asynchronously, so the test polls for the renamed file, with 10000 as the
    // limit, before reading it.
    ASSERT_TRUE(testsupport::WaitFor([&] { return ::access(args.c_str(), F_OK) == 0; }, 10000))
        << "xdg-open was not started";
    std::ifstream in(args);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), folder + "\n1\n");
}

TEST_F(OpenFolder, BackslashesBecomeSlashes) {
    // The folder does not need to exist; only the text handed to xdg-open is compared.
    AppUtil::OpenFolder(wxString::FromUTF8(dir_) + "\\sub\\folder");
    const std::string args = dir_ + "/xdg-open.args";
    ASSERT_TRUE(testsupport::WaitFor([&] { return ::access(args.c_str(), F_OK) == 0; }, 10000));
    std::ifstream in(args);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), dir_ + "/sub/folder\n1\n");
}

}  // namespace
