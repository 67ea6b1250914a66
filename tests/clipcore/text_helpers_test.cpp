/*
 * Tests the text helpers the scrapers build on: splitting, replacing, erasing, regex search,
 * decimal formatting and file deletion. The return values are part of each contract. ReplaceString
 * gives 0, FilterChar and the file-name form of FilterString give 1, and the counting form of
 * FilterString gives the number of erasures.
 */
#include "clipcore/text_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

struct SplitCase {
    const char* text;
    const char* separator;
    std::vector<std::string> pieces;
};

// A text with n separators yields n+1 pieces. So "" gives one empty piece, and a separator at
// either end gives an empty piece there. Separators longer than one character work the same way.
TEST(HqSplit, CutsTextBetweenSeparatorsKeepingEmptyEnds) {
    const SplitCase cases[] = {
        {"", "/", {""}},
        {"a/b/c", "/", {"a", "b", "c"}},
        {"a/", "/", {"a", ""}},
        {"/a", "/", {"", "a"}},
        {"a//b", "/", {"a", "", "b"}},
        {"abc", "/", {"abc"}},
        {"/", "/", {"", ""}},
        {"x=1&&y=2", "&&", {"x=1", "y=2"}},
        {"itag=22,itag=18,", ",", {"itag=22", "itag=18", ""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> pieces;
        HqSplit(c.text, c.separator, pieces);
        EXPECT_EQ(pieces, c.pieces) << "text \"" << c.text << "\" on \"" << c.separator << "\"";
    }
}

TEST(HqSplit, AppendsToTheListWithoutClearingIt) {
    std::vector<std::string> pieces{"kept"};
    HqSplit("a/b", "/", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"kept", "a", "b"}));
}

// An empty separator is found at every position; treating it as no separator at all keeps the
// search from never advancing.
TEST(HqSplit, EmptySeparatorGivesTheWholeTextInsteadOfLoopingForever) {
    std::vector<std::string> pieces;
    HqSplit("abc", "", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"abc"}));
}

struct ReplaceCase {
    const char* text;
    const char* what;
    const char* replacement;
    const char* expected;
};

// The search resumes after the inserted text. So "aaa" with "a" to "aa" gives six letters instead
// of growing forever, and "aaa" with "aa" to "b" replaces the first pair and leaves the single "a"
// that is left over.
TEST(ReplaceString, ReplacesEveryOccurrenceWithoutRescanningInsertedText) {
    const ReplaceCase cases[] = {
        {"a b  c", " ", "%20", "a%20b%20%20c"},
        {"http://x/a b", " ", "%20", "http://x/a%20b"},
        {" lead", " ", "%20", "%20lead"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"x-x-x", "x", "", "--"},
        {"none", "z", "q", "none"},
        {"", "a", "b", ""},
        {"aaa", "aa", "b", "ab"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(ReplaceString(text, c.what, c.replacement), 0);
        EXPECT_EQ(text, c.expected) << "in \"" << c.text << "\"";
    }
}

struct FilterCase {
    const char* text;
    const char* what;
    int erased;
    const char* expected;
};

// In "aabb", erasing "ab" at index 1 leaves a new "ab" at index 0. That lies before the point
// where the search resumes, so it stays and the count is 1.
TEST(FilterString, ErasesEveryOccurrenceAndCountsThem) {
    const FilterCase cases[] = {
        {"http:\\/\\/x\\/v.mp4", "\\", 3, "http://x/v.mp4"},
        {"aaaa", "aa", 2, ""},
        {"plain", "\\", 0, "plain"},
        {"", "x", 0, ""},
        // The search goes on from the place of the last erasure, so an
        // occurrence that an erasure forms before that place stays.
        {"aabb", "ab", 1, "ab"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(FilterString(text, std::string(c.what)), c.erased) << "in \"" << c.text << "\"";
        EXPECT_EQ(text, c.expected) << "in \"" << c.text << "\"";
    }
}

TEST(FilterString, FileNameFormDropsOnlyTheNineForbiddenCharacters) {
    std::string out = "stale";
    EXPECT_EQ(FilterString("a\\b/c:d*e?f\"g<h>i|j", out), 1);
    EXPECT_EQ(out, "abcdefghij");

    const char* kept =
        "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC 2013 - [HD] (1) {x} 'q' !@#$%^&+=~`;,._";
    EXPECT_EQ(FilterString(kept, out), 1);
    EXPECT_EQ(out, kept);
}

TEST(FilterChar, RemovesEveryOccurrenceOfOneCharacter) {
    std::string out = "stale";
    // In memory the input is a\b\\c, with three backslashes, and all of them go.
    EXPECT_EQ(FilterChar("a\\b\\\\c", '\\', out), 1);
    EXPECT_EQ(out, "abc");
    EXPECT_EQ(FilterChar("", 'x', out), 1);
    EXPECT_EQ(out, "");
}

TEST(RegexString, UsesPerlSearchSemanticsTheScrapersRelyOn) {
    const std::string page = "<title>Line one\nline two - Site</title>{\"k\":\"v1\"}{\"k\":\"v2\"}";
    boost::smatch m;
    // "." crosses line breaks, "+?" is lazy, "\{" is a literal brace, and the
    // leftmost match wins.
    ASSERT_TRUE(RegexString("<title>(.+?) - Site</title>", page, m));
    // The captured line break shows that "." matches a newline. The lazy group stops at the first
    // " - Site".
    EXPECT_EQ(m[1].str(), "Line one\nline two");
    ASSERT_TRUE(RegexString("\\{\"k\":\"([\\s\\S]+?)\"\\}", page, m));
    // The leftmost match wins, so the first object's value is taken.
    EXPECT_EQ(m[1].str(), "v1");
}

// An optional group that took no part, and an index beyond the last group, both read as empty
// instead of failing.
TEST(RegexString, GroupsReadEmptyAfterNoMatchOrWhenTheyTookNoPart) {
    const std::string text = "abc";
    boost::smatch m;
    ASSERT_TRUE(RegexString("a(x)?(b)", text, m));
    EXPECT_EQ(m[1].str(), "");
    EXPECT_EQ(m[2].str(), "b");
    EXPECT_EQ(m[7].str(), "");

    EXPECT_FALSE(RegexString("q(.)", text, m));
    EXPECT_EQ(m[1].str(), "");
}

TEST(RegexString, EveryFailedSearchLeavesNoGroupBehind) {
    // Each search fails after one that matched with the same results, so a
    // group left over from either would show.
    const struct {
        const char* name;
        const char* pattern;
        std::string text;
    } cases[] = {
        {"a possessive repetition that captured before giving up", ".+(.)*+^", "1G"},
        {"a pattern without a match", "q(.)", "1G"},
        {"a broken pattern", "(", "1G"},
        {"no pattern", nullptr, "1G"},
        {"the matcher's complexity bound", "(a*)*b", std::string(4000, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boost::smatch m;
        const std::string before = "xGy";
        // A successful two-group search first fills m, so any group it left behind would show
        // after the failing search.
        ASSERT_TRUE(RegexString("x(.)(y)", before, m));
        EXPECT_FALSE(RegexString(c.pattern, c.text, m));
        // Even the whole-match entry must be reset after a failure.
        EXPECT_FALSE(m[0].matched);
        EXPECT_EQ(m[1].str(), "");
        EXPECT_EQ(m[2].str(), "");
    }
}

// The patterns have an unclosed group, an unclosed class, an inverted repeat range and a trailing
// backslash. A null pattern is also just no match.
TEST(RegexString, ABrokenPatternIsNoMatchNotAnException) {
    const std::string text = "clip_id=(x";
    for (const char* pattern : {"(", "clip_id=(x", "[a-", "a{2,1}", "\\"}) {
        boost::smatch m;
        bool found = true;
        EXPECT_NO_THROW(found = RegexString(pattern, text, m)) << pattern;
        EXPECT_FALSE(found) << pattern;
        EXPECT_EQ(m[1].str(), "") << pattern;
    }
    boost::smatch m;
    EXPECT_FALSE(RegexString(nullptr, text, m));
}

TEST(RegexString, APageThatExhaustsTheMatcherIsNoMatchNotAnException) {
    // Nested repetition on a long run without the closing letter makes the
    // search exceed the engine's complexity bound.
    const std::string page(4000, 'a');
    boost::smatch m;
    bool found = true;
    // Past its complexity bound, boost::regex throws. RegexString must turn that into a plain
    // false.
    EXPECT_NO_THROW(found = RegexString("(a*)*b", page, m));
    EXPECT_FALSE(found);
    EXPECT_EQ(m[1].str(), "");
}

// 32 bytes hold the longest case: 20 digits, the dash and the terminator. The return value is 0 in
// every case.
TEST(ConvertUint64ToChar, WritesTheDecimalValueAndADash) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0-"},
        {1234, "1234-"},
        {4294967296ULL, "4294967296-"},
        {18446744073709551615ULL, "18446744073709551615-"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        EXPECT_EQ(ConvertUint64ToChar(buffer, c.first), 0);
        EXPECT_STREQ(buffer, c.second);
    }
}

// The process id keeps the folder apart from other test runs. The result is 1 for a file removed,
// for a file already gone and for a folder, and the folder must survive.
TEST(HqDeleteFile, RemovesTheFileAndReportsOneEitherWay) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("hqdelete-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "video.mp4";
    std::ofstream(file) << "bytes";
    EXPECT_EQ(HqDeleteFile(file.c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(HqDeleteFile(file.c_str()), 1);
    // A folder of that name is left alone.
    EXPECT_EQ(HqDeleteFile(dir.c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    std::filesystem::remove_all(dir);
}

}  // namespace
