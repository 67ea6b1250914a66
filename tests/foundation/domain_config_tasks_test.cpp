// Removing many tasks from the configuration store at once: the file is the
// one that removing them one by one gives, every task left keeps its element
// byte for byte, and the file is saved once.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/foundation/domain_config.h"
#include "tests/foundation/core_test_support.h"
#include "tests/support/file_saves.h"

namespace {

using coretest::ReadBytes;
using coretest::WriteBytes;

// The lines of the file that hold a task element, in file order.
std::vector<std::string> TaskLines(const std::string& bytes) {
    // Each task element is expected on a line of its own; a line counts when "<Task " appears
    // anywhere in it.
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        if (line.find("<Task ") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// Each test gets a fresh support folder through dir_, and Path names the store file inside it.
class StoreRemoval : public testing::Test {
  protected:
    std::string Path() const { return dir_.Path("store.cfg"); }

    // Nine tasks as the program writes them (some progress recorded, texts
    // that need escaping), with a comment among them that no task owns.
    std::string WrittenByTheProgram() {
        {
            // The inner scope ends this store's life before the file is read back, so the bytes
            // read are what it left.
            DomainConfig config(wxString::FromUTF8(Path()));
            for (int i = 0; i < 9; ++i) {
                VideoInfo t;
                t.Website = wxString::Format("http://www.youtube.com/watch?v=%d&list=\"x\"", i);
                t.Url = wxString::Format("http://media/%d", i);
                t.Name = wxString::FromUTF8("V\xc3\xad" "deo <") + wxString::Format("%d>", i);
                t.Image = wxString::Format("/tmp/%d.jpeg", i);
                t.Output = "/out dir";
                // Odd and even indexes get different types, so neighbouring task elements differ
                // in more than their number.
                t.Type = i % 2 ? "MP4 360P(1)" : "FLV 240P";
                t.Suffix = ".mp4";
                config.SetLastVideoInfo(t);
            }
            // Only tasks 2 and 5 get progress, so some Process attributes are filled and others
            // stay empty.
            config.SetLastProcess("37:3.7MB / 10.0MB", 2);
            config.SetLastProcess("100:Finished", 5);
        }
        std::string bytes = ReadBytes(Path());
        const std::vector<std::string> lines = TaskLines(bytes);
        // at(4) is the fifth task line and throws if fewer than five were written. The comment
        // goes in before it, so it sits among the tasks and belongs to none of them.
        const std::string::size_type fifth = bytes.find(lines.at(4));
        bytes.insert(fifth, "  <!-- not a task -->\n");
        return bytes;
    }

    coretest::ScopedAppSupportDir dir_;
};

TEST_F(StoreRemoval, ManyAtOnceGiveTheFileOfOneByOneWithOneSave) {
    struct Case {
        const char* name;
        std::vector<int> indexes;
    };
    const std::vector<Case> cases = {
        {"one in the middle", {4}},
        {"first and last", {0, 8}},
        {"several runs", {1, 2, 3, 5, 7}},
        {"every task", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"unordered, twice, out of range", {7, 2, 2, -1, 20}},
    };
    // The base bytes are built once and written back before each run, so both ways of removing
    // start from the same file.
    const std::string base = WrittenByTheProgram();
    const std::vector<std::string> baseTasks = TaskLines(base);
    ASSERT_EQ(baseTasks.size(), 9u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The set sorts and drops duplicates: {7, 2, 2, -1, 20} becomes {-1, 2, 7, 20}, and the
        // out-of-range entries are still passed on.
        const std::set<int> chosen(c.indexes.begin(), c.indexes.end());

        WriteBytes(Path(), base);
        std::string oneByOne;
        {
            DomainConfig config(wxString::FromUTF8(Path()));
            // Removing the highest index first keeps each lower index pointing at its task in the
            // base file.
            for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) config.RemoveVideoInfo(*it);
            oneByOne = ReadBytes(Path());
        }

        WriteBytes(Path(), base);
        DomainConfig config(wxString::FromUTF8(Path()));
        // Saves are counted only from here, so the count covers the single batch call.
        testsupport::FileSaves saves(Path());
        // The raw list is passed, with its duplicates, disorder and out-of-range values, unlike
        // the sorted set used for the reference file.
        config.RemoveVideoInfos(c.indexes);
        EXPECT_EQ(saves.Count(), 1);
        const std::string atOnce = ReadBytes(Path());
        EXPECT_EQ(atOnce, oneByOne);

        std::vector<std::string> expected;
        for (int i = 0; i < 9; ++i) {
            // The expected tasks are the base lines at every index from 0 to 8 that was not
            // chosen; -1 and 20 match none of them.
            if (chosen.count(i) == 0) expected.push_back(baseTasks[i]);
        }
        EXPECT_EQ(TaskLines(atOnce), expected);
        EXPECT_NE(atOnce.find("<!-- not a task -->"), std::string::npos);
    }
}

TEST_F(StoreRemoval, NothingToRemoveLeavesTheFileUnsaved) {
    const std::string base = WrittenByTheProgram();
    // An empty list, and a list holding only out-of-range indexes (9 is one past the last of nine
    // tasks), must both leave the bytes as written and cause no save.
    for (const std::vector<int>& indexes : {std::vector<int>{}, std::vector<int>{9, -2}}) {
        WriteBytes(Path(), base);
        DomainConfig config(wxString::FromUTF8(Path()));
        testsupport::FileSaves saves(Path());
        config.RemoveVideoInfos(indexes);
        EXPECT_EQ(saves.Count(), 0);
        EXPECT_EQ(ReadBytes(Path()), base);
    }
}

}  // namespace
