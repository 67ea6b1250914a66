/*
 * Tests the application utilities: product names and paths, time and size formatting, and how the
 * run and install folders come from a program path. It also covers the per-user folder chosen from
 * `XDG_DATA_HOME`, the build year, creating the product folder below `$HOME/Documents`, an integer
 * sort comparator and the command that opens a folder. Parameterised suites give each case an
 * `operator<<` so a failure names its input. Tests that change `HOME` or `XDG_DATA_HOME` restore
 * them before ending.
 */
#include "src/foundation/app_util.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/dynarray.h>
#include <wx/utils.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "src/foundation/file_util.h"
#include "tests/foundation/core_test_support.h"

namespace {

// Converts through UTF-8 so results compare directly with byte-string literals.
std::string Utf8(const wxString& s) { return std::string(s.utf8_str().data()); }

// The dialog title, window title and whole alias are all the same text as the alias.
TEST(ProductIdentity, DisplayNameIsTheAliasWordsSeparatedByBlanks) {
    EXPECT_EQ(Utf8(GetProductAlias()), "Calverin Clip Grabber");
    EXPECT_EQ(GetDialogTitle(), GetProductAlias());
    EXPECT_EQ(GetTitle(), GetProductAlias());
    EXPECT_EQ(GetWholeProductAlias(), GetProductAlias());
    EXPECT_EQ(Utf8(GetProductVersion()), "2.1.12");
    EXPECT_EQ(Utf8(GetCorporation()), "Calverin");
}

// The scoped folder becomes the per-user folder, so both the configuration file and the working
// folder must follow it.
TEST(ProductIdentity, ConfigurationFileIsProductNameInThePerUserFolder) {
    coretest::ScopedAppSupportDir dir;
    EXPECT_EQ(Utf8(GetProductConfigFile()), dir.Path("ZARODIVORUZAZ_FREE_VELQ.cfg"));
    EXPECT_EQ(GetProductWorkingDir(), dir.path());
}

struct TimeCase {
    int seconds;
    const char* text;
};
std::ostream& operator<<(std::ostream& out, const TimeCase& c) { return out << c.seconds; }

class TimeFormatter : public testing::TestWithParam<TimeCase> {};

// Values are truncated, not rounded: 119 s gives "1 minutes". Hours is the largest unit (86400 s
// gives "24 hours"), and negative inputs keep their sign.
TEST_P(TimeFormatter, UsesTheLargestUnitThatFitsWithoutSingularForm) {
    EXPECT_EQ(Utf8(GetFormatTimeFromSeconds(GetParam().seconds)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, TimeFormatter,
                         testing::Values(TimeCase{0, "0 seconds"}, TimeCase{59, "59 seconds"},
                                         TimeCase{60, "1 minutes"}, TimeCase{119, "1 minutes"},
                                         TimeCase{3599, "59 minutes"}, TimeCase{3600, "1 hours"},
                                         TimeCase{7199, "1 hours"}, TimeCase{86400, "24 hours"},
                                         TimeCase{-59, "-59 seconds"}, TimeCase{-60, "-1 minutes"},
                                         TimeCase{-3600, "-1 hours"}));

struct SizeCase {
    std::uint64_t bytes;
    const char* text;
};
std::ostream& operator<<(std::ostream& out, const SizeCase& c) { return out << c.bytes; }

class SizeFormatter : public testing::TestWithParam<SizeCase> {};

// The unit is fixed before rounding: 1048575 bytes is below 1048576, so it stays in KB and rounds
// to "1024.0KB". GB is the top unit, so 2^40 bytes gives "1024.0GB".
TEST_P(SizeFormatter, ChoosesTheUnitBeforeRoundingToOneDecimal) {
    EXPECT_EQ(Utf8(TWGetFormatSizeFromBytes(GetParam().bytes)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, SizeFormatter,
                         testing::Values(SizeCase{0, "0.0B"}, SizeCase{1023, "1023.0B"},
                                         SizeCase{1024, "1.0KB"}, SizeCase{1536, "1.5KB"},
                                         SizeCase{1048575, "1024.0KB"}, SizeCase{1048576, "1.0MB"},
                                         SizeCase{1073741824, "1.0GB"},
                                         SizeCase{5368709120ULL, "5.0GB"},  // beyond 32 bits
                                         SizeCase{1ULL << 40, "1024.0GB"}));

struct RunDirectoryCase {
    const char* programPath;
    const char* folder;
};
std::ostream& operator<<(std::ostream& out, const RunDirectoryCase& c) {
    return out << '"' << c.programPath << '"';
}

class RunDirectory : public testing::TestWithParam<RunDirectoryCase> {};

// Backslashes become slashes before the cut, so `C:\a\b\prog.exe` gives `C:/a/b`; a slash at the
// start (`/prog`) or no slash at all gives an empty folder.
TEST_P(RunDirectory, IsTheProgramPathCutBeforeItsLastSlash) {
    EXPECT_EQ(Utf8(AppUtil::RunDirectoryOf(wxString::FromUTF8(GetParam().programPath))),
              GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Rules, RunDirectory,
                         testing::Values(RunDirectoryCase{"/a/b/prog", "/a/b"},
                                         RunDirectoryCase{"C:\\a\\b\\prog.exe", "C:/a/b"},
                                         RunDirectoryCase{"a\\b/prog", "a/b"},
                                         RunDirectoryCase{"./prog", "."},
                                         RunDirectoryCase{"/prog", ""},
                                         RunDirectoryCase{"prog", ""}, RunDirectoryCase{"", ""}));

// `readlink` does not add a terminator, so the length it returns bounds the string; a failure (-1)
// yields an empty string, which the caller asserts against.
std::string OwnExecutableFolder() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    const std::string exe(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/'));
}

// A name with no folder part cannot be resolved from itself, so it is taken as the running
// executable's folder.
TEST(InstallFolder, BareProgramNameResolvesToTheRunningExecutablesFolder) {
    const std::string own = OwnExecutableFolder();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(Utf8(AppUtil::ResolveRunDirectory("clipapp")), own);
    // A path with a folder part is taken as given, even when it names another folder.
    EXPECT_EQ(Utf8(AppUtil::ResolveRunDirectory("/opt/clip/clipapp")), "/opt/clip");
}

TEST(InstallFolder, ResourcePathsHangBelowTheInstallFolder) {
    // Without an application object the running executable gives the folder.
    const std::string install = OwnExecutableFolder();
    // Every resource path is the install folder plus a fixed suffix; the language and template
    // entries end in `/` as folders.
    EXPECT_EQ(Utf8(AppUtil::getInstallDirectory()), install);
    EXPECT_EQ(Utf8(GetProductOptionFile()), install + "/option.cfg");
    EXPECT_EQ(Utf8(GetProductInterfaceFile()), install + "/Themes/face.xml");
    EXPECT_EQ(Utf8(GetProductLanguageFile()), install + "/Themes/");
    EXPECT_EQ(Utf8(GetTemplateDataPath()), install + "/Template/");
}

struct SupportDirCase {
    const char* xdgDataHome;  // nullptr: unset
    const char* expected;     // "~" stands for $HOME
};
std::ostream& operator<<(std::ostream& out, const SupportDirCase& c) {
    return out << (c.xdgDataHome != nullptr ? c.xdgDataHome : "unset");
}

class PerUserFolder : public testing::TestWithParam<SupportDirCase> {};

// Empty or relative `XDG_DATA_HOME` values fall back to `~/.local/share`, like an unset one. The
// check is non-fatal, so the restore below always runs.
TEST_P(PerUserFolder, FollowsXdgDataHomeOrFallsBackToLocalShare) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg != nullptr ? oldXdg : "";
    if (GetParam().xdgDataHome != nullptr) {
        ::setenv("XDG_DATA_HOME", GetParam().xdgDataHome, 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    std::string expected = GetParam().expected;
    // `~` is replaced by the real home folder; every case's expected text is non-empty, so index 0
    // exists.
    if (expected[0] == '~') expected = Utf8(wxGetHomeDir()) + expected.substr(1);
    EXPECT_EQ(Utf8(GetDefaultAppSupportDir()), expected);
    if (oldXdg != nullptr) {
        ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Environment, PerUserFolder,
    testing::Values(SupportDirCase{"/data/user", "/data/user/com.calverin.clipgrabber"},
                    SupportDirCase{nullptr, "~/.local/share/com.calverin.clipgrabber"},
                    SupportDirCase{"", "~/.local/share/com.calverin.clipgrabber"},
                    SupportDirCase{"relative/dir", "~/.local/share/com.calverin.clipgrabber"}));

// `__DATE__` pads a one-digit day with a blank, as in "May  7 2014"; taking the text after the
// last blank ignores that padding.
TEST(CompileYear, IsTheTextAfterTheLastBlankOfTheBuildDate) {
    EXPECT_STREQ(StringUtil::YearOfBuildDate("May  7 2014"), "2014");
    EXPECT_STREQ(StringUtil::GetCompileYear(), std::strrchr(__DATE__, ' ') + 1);
}

// `HOME` is pointed at a throw-away folder, and its `Documents` folder is made first. The call
// creates `Documents/<maker><sub>/<alias>` below it, and `HOME` is restored right after the call.
TEST(ProductFolder, CreatesMakerAndAliasFoldersBelowDocuments) {
    coretest::ScopedAppSupportDir home;  // a throw-away home folder
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    ::setenv("HOME", home.path().utf8_str().data(), 1);
    ASSERT_TRUE(FileUtil::Mkdir(home.path() + "/Documents", 0777));

    const std::string made = Utf8(_GetProductDir("Sub"));
    ::setenv("HOME", savedHome.c_str(), 1);

    EXPECT_EQ(made, home.Path("Documents/CalverinSub/Calverin Clip Grabber"));
    EXPECT_TRUE(coretest::Exists(made));
}

TEST(RowSorting, ComparatorSortsAscending) {
    wxArrayInt rows;
    rows.Add(3);
    rows.Add(1);
    rows.Add(2);
    rows.Sort(ArrayIntSortAscendingCompare);
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(rows[1], 2);
    EXPECT_EQ(rows[2], 3);
}

// The folder is converted to forward slashes, but quotes and the apostrophe stay as they are,
// since it travels as a separate argument rather than through a shell.
TEST(OpenFolderCommand, PassesTheFolderAsOneUntouchedArgument) {
    const wxArrayString command = AppUtil::OpenFolderCommand("C:\\My \"Videos\"\\it's here");
    ASSERT_EQ(command.size(), 2u);
    EXPECT_EQ(Utf8(command[0]), "xdg-open");
    EXPECT_EQ(Utf8(command[1]), "C:/My \"Videos\"/it's here");
}

}  // namespace
