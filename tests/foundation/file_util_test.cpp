/*
 * Checks FileUtil's daily log, its preview path, the existence and size queries, file listing and
 * atomic writes, each inside a temporary application support folder made by ScopedAppSupportDir.
 * The DailyLog fixture replaces the log's clock with FixedNow, which reads gFixedNow, so entry
 * times and day file names are predictable. Tests move gFixedNow between writes to cross minutes
 * and days. TearDown passes nullptr to restore the default clock. A final group clears
 * kAppSupportDir to show that nothing is created at the file system root when no working folder is
 * set.
 */
#include "src/foundation/file_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "src/foundation/app_util.h"
#include "tests/foundation/core_test_support.h"

namespace {

using coretest::ReadBytes;

// The log's clock, fixed by the tests.
wxDateTime gFixedNow;
// A plain function, so it can be handed to SetLogClock; it reads gFixedNow on each call, which
// lets a test move the clock between two writes.
wxDateTime FixedNow() { return gFixedNow; }

class DailyLog : public testing::Test {
  protected:
    void SetUp() override {
        gFixedNow = wxDateTime(7, wxDateTime::May, 2014, 14, 3, 9);
        FileUtil::SetLogClock(FixedNow);
    }
    // Without this reset, tests outside the fixture would keep logging with the frozen time.
    void TearDown() override { FileUtil::SetLogClock(nullptr); }

    std::string LogOf(const char* day) { return ReadBytes(dir_.Path(std::string("Log/") + day)); }

    coretest::ScopedAppSupportDir dir_;
};

TEST_F(DailyLog, FirstEntryCreatesFolderAndDayFileLaterEntriesAppend) {
    EXPECT_FALSE(coretest::Exists(dir_.Path("Log")));
    // The file is named by the clock's date as YYYYMMDD, so 7 May 2014 gives 20140507.log, and the
    // Log folder is not created until the first write.
    EXPECT_EQ(std::string(FileUtil::GetLogFilePath().utf8_str()), dir_.Path("Log/20140507.log"));

    FileUtil::WriteToLogFile("Fail [] [2]\n");
    gFixedNow = wxDateTime(7, wxDateTime::May, 2014, 23, 59, 58);
    // Still 7 May, so this entry is appended to the same file; each entry gets "# " and the
    // clock's HH:MM:SS in front of the message.
    FileUtil::WriteToLogFile("Finished [] [0]\n");

    EXPECT_EQ(LogOf("20140507.log"), "# 14:03:09 Fail [] [2]\n# 23:59:58 Finished [] [0]\n");
    struct stat st;
    ASSERT_EQ(::stat(dir_.Path("Log").c_str(), &st), 0);
    // The umask can only be read by setting it, so it is set to 0 and restored at once. The folder
    // is expected to carry 0777 filtered by that mask, for example 0755 under a mask of 022.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0777 & ~mask);
}

TEST_F(DailyLog, NextDayStartsANewFileNamedByThatDay) {
    FileUtil::WriteToLogFile("a\n");
    // One second past midnight is already 8 May, so this entry opens 20140508.log and the first
    // day's file keeps only its own entry.
    gFixedNow = wxDateTime(8, wxDateTime::May, 2014, 0, 0, 1);
    FileUtil::WriteToLogFile("b\n");
    EXPECT_EQ(LogOf("20140507.log"), "# 14:03:09 a\n");
    EXPECT_EQ(LogOf("20140508.log"), "# 00:00:01 b\n");
}

struct EntryCase {
    const char* name;
    wxString message;
    std::string entry;
};
// Lets gtest print a failing parameter by its case name.
std::ostream& operator<<(std::ostream& out, const EntryCase& c) { return out << c.name; }

class LogEntry : public DailyLog, public testing::WithParamInterface<EntryCase> {};

TEST_P(LogEntry, IsWrittenExactly) {
    FileUtil::WriteToLogFile(GetParam().message);
    EXPECT_EQ(LogOf("20140507.log"), GetParam().entry);
}

// An empty message writes "# " and 45 dots with no time. No line end is ever added, so a message
// without one stays without. ö and ß are expected as two UTF-8 bytes each, and the other
// characters as the bytes they were built from.
INSTANTIATE_TEST_SUITE_P(
    Formats, LogEntry,
    testing::Values(EntryCase{"EmptyMessageIsARuleWithoutTime", wxString(),
                              "# " + std::string(45, '.') + "\n"},
                    EntryCase{"CallerSuppliesTheLineEnd", "no line end", "# 14:03:09 no line end"},
                    EntryCase{"NonAsciiIsUtf8",
                              wxString::FromUTF8("Fail [Größe \xe8\xa7\x86\xe9\xa2\x91] [4]\n"),
                              "# 14:03:09 Fail [Gr\xc3\xb6\xc3\x9f"
                              "e \xe8\xa7\x86\xe9\xa2\x91] [4]\n"}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST_F(DailyLog, EntriesFromManyThreadsNeverInterleave) {
    constexpr int kThreads = 8;
    constexpr int kEntries = 200;
    const std::string filler(300, 'x');  // long entries make a torn write visible
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &filler] {
            for (int e = 0; e < kEntries; ++e) {
                FileUtil::WriteToLogFile(wxString::Format("t%d e%d %s\n", t, e, filler));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    std::istringstream lines(LogOf("20140507.log"));
    std::set<std::string> seen;
    std::string line;
    while (std::getline(lines, line)) {
        // Position 11 is just past "# 14:03:09 "; the "t<n> e<n>" tag holds a blank, so finding
        // none there means the line was cut.
        const std::string::size_type blank = line.find(' ', 11);
        ASSERT_EQ(line.compare(0, 11, "# 14:03:09 "), 0) << line;
        ASSERT_NE(blank, std::string::npos) << line;
        // Every line must end in one blank and exactly the 300 filler characters, so two entries
        // mixed into one line fail either here or at the prefix check.
        ASSERT_EQ(line.substr(line.size() - filler.size() - 1), " " + filler) << line;
        EXPECT_TRUE(seen.insert(line).second) << "twice: " << line;
    }
    // 8 threads times 200 entries gives 1600 distinct lines; a lost or merged entry lowers the
    // count, and a repeated line is caught by the set insert.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kEntries));
}

TEST(PreviewPath, IsTheNameInTempJpgWhichIsCreatedWhenMissing) {
    coretest::ScopedAppSupportDir dir;
    // The given name gets ".jpeg" appended inside TempJpg. The call also creates that folder,
    // which the next two checks confirm is a directory and not a file.
    EXPECT_EQ(std::string(FileUtil::GetTempPngPath("1399471389").utf8_str()),
              dir.Path("TempJpg/1399471389.jpeg"));
    EXPECT_TRUE(FileUtil::IsFileOrDirExist(dir.path() + "/TempJpg"));
    EXPECT_FALSE(FileUtil::IsFileExist(dir.path() + "/TempJpg"));
}

TEST(ExistenceTests, TellFilesFoldersAndMissingPathsApart) {
    coretest::ScopedAppSupportDir dir;
    coretest::WriteBytes(dir.Path("file"), "x");
    const struct {
        wxString path;
        bool file;
        bool fileOrDir;
    } cases[] = {
        {dir.path() + "/file", true, true},
        {dir.path(), false, true},
        {dir.path() + "/missing", false, false},
        {wxString(), false, false},
    };
    // IsFileExist holds only for a regular file, while IsFileOrDirExist also accepts a folder;
    // both reject a missing path and an empty one.
    for (const auto& c : cases) {
        EXPECT_EQ(FileUtil::IsFileExist(c.path), c.file) << c.path;
        EXPECT_EQ(FileUtil::IsFileOrDirExist(c.path), c.fileOrDir) << c.path;
    }
    EXPECT_EQ(FileUtil::GetFileSize(dir.path() + "/file"), 1);
    // GetFileSize gives the byte count, 1 for the one-byte file, and -1 for a missing path.
    EXPECT_EQ(FileUtil::GetFileSize(dir.path() + "/missing"), -1);
}

TEST(FileListing, MatchesTheLowerCasedExtensionAgainstTheFilters) {
    coretest::ScopedAppSupportDir dir;
    // "png" has no extension and must not match; "d.tar.png" matches by its last extension;
    // "a.PNG" matches because its extension is lower-cased before the comparison.
    for (const char* name : {"a.PNG", "b.png", "c.jpg", "png", "d.tar.png"}) {
        coretest::WriteBytes(dir.Path(name), "");
    }
    // A folder whose name fits the filter must still be left out, since only files are collected.
    ASSERT_TRUE(FileUtil::Mkdir(dir.path() + "/sub.png", 0777));  // folders are not files
    wxArrayString found;
    FileUtil::GmGetAllFiles(dir.path(), found, "*.png");
    std::vector<std::string> names;
    for (const wxString& path : found) names.push_back(std::string(path.utf8_str()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{dir.Path("a.PNG"), dir.Path("b.png"),
                                               dir.Path("d.tar.png")}));
}

class AtomicWrite : public testing::Test {
  protected:
    std::vector<std::string> Leftovers() {
        // Temporary files are expected to start with a dot followed by the target's name, so any
        // left behind begin with ".target".
        return coretest::NamesStartingWith(std::string(dir_.path().utf8_str()), ".target");
    }
    coretest::ScopedAppSupportDir dir_;
};

TEST_F(AtomicWrite, ReplacesTheContentKeepsTheModeAndLeavesNoTemporaryFile) {
    const std::string target = dir_.Path("target");
    coretest::WriteBytes(target, "old content that is longer");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    // The new content is shorter than the old, so a file that was overwritten in place without
    // truncation would still show old bytes. Mode 0640 is expected to survive the replacement.
    ASSERT_TRUE(FileUtil::WriteFileAtomically(dir_.path() + "/target", "new", 3));

    EXPECT_EQ(ReadBytes(target), "new");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(Leftovers().empty());
}

// A link stays a link: the file it leads to is replaced, with the temporary
// file beside it, and keeps its own mode.
TEST_F(AtomicWrite, KeepsALinkAndReplacesTheFileItLeadsTo) {
    ASSERT_TRUE(FileUtil::Mkdir(dir_.path() + "/elsewhere", 0777));
    const std::string file = dir_.Path("elsewhere/file");
    coretest::WriteBytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    // The link's target is relative and resolves from the link's own folder to elsewhere/file.
    ASSERT_EQ(::symlink("elsewhere/file", dir_.Path("target").c_str()), 0);

    ASSERT_TRUE(FileUtil::WriteFileAtomically(dir_.path() + "/target", "new", 3));

    struct stat st;
    ASSERT_EQ(::lstat(dir_.Path("target").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(file), "new");
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(Leftovers().empty());
    // The temporary file is expected to sit beside the real file, so the elsewhere folder is also
    // checked for ".file" leftovers.
    EXPECT_TRUE(coretest::NamesStartingWith(dir_.Path("elsewhere"), ".file").empty());
}

TEST_F(AtomicWrite, FailureLeavesTheTargetUntouched) {
    // A folder in the target's place cannot be replaced by a file.
    ASSERT_TRUE(FileUtil::Mkdir(dir_.path() + "/target", 0777));
    EXPECT_FALSE(FileUtil::WriteFileAtomically(dir_.path() + "/target", "new", 3));
    // After the failed write the folder is still there, so the path is still not a file.
    EXPECT_FALSE(FileUtil::IsFileExist(dir_.path() + "/target"));
    EXPECT_TRUE(Leftovers().empty());
    // A missing folder cannot hold the temporary file.
    EXPECT_FALSE(FileUtil::WriteFileAtomically(dir_.path() + "/none/target", "new", 3));
}

}  // namespace

namespace {

TEST(NoWorkingFolderYet, LogEntryIsLostAndNothingIsCreatedAtTheRoot) {
    const wxString saved = kAppSupportDir;
    // Cleared to stand for the time before a working folder is set; it is restored before the
    // checks, which do not abort, so later tests get the saved value back.
    kAppSupportDir.clear();
    const bool logBefore = coretest::Exists("/Log");
    const bool tempBefore = coretest::Exists("/TempJpg");
    FileUtil::WriteToLogFile("lost\n");
    // A path is still formed, rooted at "/", but the before and after comparisons show that
    // neither /Log nor /TempJpg appears.
    EXPECT_EQ(FileUtil::GetTempPngPath("1"), "/TempJpg/1.jpeg");
    kAppSupportDir = saved;
    EXPECT_EQ(coretest::Exists("/Log"), logBefore);
    EXPECT_EQ(coretest::Exists("/TempJpg"), tempBefore);
}

}  // namespace
