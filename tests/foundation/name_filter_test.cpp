/*
 * Checks the helpers that turn video titles, format labels and page lists into names and paths the
 * program can use. FilterInValidChar and IsValidOutputName are checked both for what they return
 * and for how they change the caller's string. GetValidParam and the two page-range comparers are
 * checked against lists of accepted and rejected inputs. TaskFileName and TaskOutputPath are
 * checked for fitting a name into kMaxFileNameBytes at whole UTF-8 characters and for falling back
 * to "video". FromUtf8Lenient is checked for keeping valid UTF-8 and reading other bytes as
 * Latin-1.
 */
#include "src/foundation/name_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The name field becomes the instance name through the lambda passed to INSTANTIATE_TEST_SUITE_P,
// so each one must be unique and hold only letters, digits or underscores.
struct FilterCase {
    const char* name;
    const char* title;
    const char* safe;     // the result
    const char* changed;  // the caller's string afterwards
};

class FilterInValidCharCases : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterInValidCharCases, ReplacesUnsafeCharactersAndTheTwoQuoteEntities) {
    const FilterCase& c = GetParam();
    wxString title = wxString::FromUTF8(c.title);
    EXPECT_EQ(FilterInValidChar(title).utf8_string(), c.safe);
    // Only the first case changes the caller's string, and there it matches the result. In the
    // other cases the result differs from the input while the caller's string stays as it was. So
    // the quote entities are rewritten in place, and the other characters are replaced only in the
    // returned copy.
    EXPECT_EQ(title.utf8_string(), c.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, FilterInValidCharCases,
    testing::Values(FilterCase{"QuoteEntities", "Say &quot;hi&quot; it&#39;s", "Say _hi_ it_s",
                               "Say _hi_ it_s"},
                    FilterCase{"SlashColonQuestionMark", "a/b:c?d", "a_b_c_d", "a/b:c?d"},
                    FilterCase{"BackslashBar", "a\\b|c", "a_b_c", "a\\b|c"},
                    FilterCase{"StarQuoteAngles", "*\"<>", "____", "*\"<>"},
                    FilterCase{"BlanksDotsLetters", "My video. Part 2 ..", "My video. Part 2 ..",
                               "My video. Part 2 .."},
                    FilterCase{"OtherEntitiesAndNonAscii", "Grüße &amp; ünïcode",
                               "Grüße &amp; ünïcode", "Grüße &amp; ünïcode"},
                    FilterCase{"Empty", "", "", ""}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// An accepted list is positive numbers with no leading zero, joined by ',' or '-'. Blanks before
// it are dropped and one trailing separator is removed. Any other input yields an empty string.
TEST(GetValidParam, KeepsWholePageListsAndDropsOneTrailingSeparator) {
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"1-3,5", "1-3,5"},
        {"  1,2-4,7", "1,2-4,7"},
        {"1-2-3,4", "1-2-3,4"},
        {"12", "12"},
        {"1-3,", "1-3"},
        {"5-", "5"},
        {"1,2-3,4-5,6", "1,2-3,4-5,6"},
        {"1,2-3-4", ""},  // a range's end cannot start another range
        {"1-3,,", ""},
        {"0", ""},
        {"1,05", ""},
        {"1-3 ", ""},
        {"", ""},
        {",1", ""},
    };
    for (const Case& c : cases) {
        wxString text = c.text;
        EXPECT_EQ(GetValidParam(text).utf8_string(), c.result) << "text: \"" << c.text << "\"";
    }
}

// The 5000 digits form a valid list until the second trailing comma, which makes the whole text
// invalid.
TEST(GetValidParam, LongListIsDecidedWithoutBacktracking) {
    // A backtracking matcher needs exponential time on this one.
    wxString text = wxString('1', 5000) + ",,";
    EXPECT_EQ(GetValidParam(text), "");
}

// With limit 10, "1-12" fails both checks, but "3,12" passes both, so a lone number after a comma
// is not held to the limit here. "2-4,8-6" shows that only CmpCommaNumber rejects a descending
// range placed after a comma.
TEST(PageRangeValidators, CompareRangesAndCommaListsWithTheLimit) {
    struct Case {
        const char* text;
        int max;
        bool rod;
        bool comma;
    } cases[] = {
        {"1-5", 10, true, true},     {"5-1", 10, false, false},    {"1-12", 10, false, false},
        {"", 10, true, true},        {"3,7", 10, true, true},      {"3,12", 10, true, true},
        {"2-4,6-8", 10, true, true}, {"2-4,8-6", 10, true, false},
    };
    for (const Case& c : cases) {
        wxString text = c.text;
        EXPECT_EQ(CmpRodNumber(text, c.max), c.rod) << c.text;
        EXPECT_EQ(CmpCommaNumber(text, c.max), c.comma) << c.text;
    }
}

// Blanks are removed from the caller's string whether or not the name is accepted. "a: b" becomes
// "a:b" and is still rejected for the colon, and "   " becomes empty and is rejected.
TEST(IsValidOutputName, AcceptsNamesWithoutUnsafeCharactersAndDropsBlanks) {
    struct Case {
        const char* text;
        bool valid;
        const char* after;
    } cases[] = {
        {"my clip  ", true, "myclip"},  {"   ", false, ""},
        {"a/b", false, "a/b"},          {"a: b", false, "a:b"},
        {"clip.mp4", true, "clip.mp4"},
    };
    for (const Case& c : cases) {
        wxString text = c.text;
        EXPECT_EQ(IsValidOutputName(text), c.valid) << c.text;
        EXPECT_EQ(text.utf8_string(), c.after) << c.text;
    }
}

// Builds a string from unit repeated times times; a count of zero gives an empty string.
std::string Repeat(const std::string& unit, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += unit;
    return out;
}

// The kept case shows the limit: 240 + 11 + 4 is 255 bytes. For 88 three-byte characters, 255 - 15
// leaves 240 bytes, which is 80 characters; with "(2)" it leaves 237, or 79. With seventy 4-byte
// characters and "x.mp4", 250 bytes leaves room for 62 whole characters (248), not a partial 63rd.
// A 301-byte suffix keeps its first 32 bytes. A 303-byte label keeps 243 'f's plus "(12)", which
// is 255 with "clip" and ".mp4". With both a long name and a long label, the name keeps 64 bytes.
TEST(TaskFileName, FitsTheFileSystemByShorteningAtWholeCharacters) {
    const std::string cjk = "\xE7\x94\xBB";          // 3 bytes
    const std::string clapper = "\xF0\x9F\x8E\xAC";  // 4 bytes
    const struct {
        const char* name;
        std::string title, type, suffix;
        std::string expected;
    } cases[] = {
        {"a short name is kept", "clip", "640x360 mp4", ".mp4", "clip640x360 mp4.mp4"},
        {"a name of exactly 255 bytes is kept", Repeat("a", 240), "640x360 mp4", ".mp4",
         Repeat("a", 240) + "640x360 mp4.mp4"},
        {"88 CJK characters lose their end", Repeat(cjk, 88), "640x360 mp4", ".mp4",
         Repeat(cjk, 80) + "640x360 mp4.mp4"},
        {"the file number stays", Repeat(cjk, 88), "640x360 mp4(2)", ".mp4",
         Repeat(cjk, 79) + "640x360 mp4(2).mp4"},
        {"303 Latin characters", Repeat("a", 303), "640x360 mp4", ".mp4",
         Repeat("a", 240) + "640x360 mp4.mp4"},
        {"a 4-byte character across the cut goes whole", Repeat(clapper, 70), "x", ".mp4",
         Repeat(clapper, 62) + "x.mp4"},
        {"no type and no suffix", Repeat("a", 300), "", "", Repeat("a", 255)},
        {"a CJK name alone", Repeat(cjk, 100), "", "", Repeat(cjk, 85)},
        {"a long suffix keeps its start", "clip", "720p", "." + Repeat("e", 300),
         "clip720p." + Repeat("e", 31)},
        {"a long suffix and a long name", Repeat(cjk, 100), "720p", "." + Repeat("e", 300),
         Repeat(cjk, 73) + "720p." + Repeat("e", 31)},
        {"a long format label keeps its end", "clip", Repeat("f", 300) + "(12)", ".mp4",
         "clip" + Repeat("f", 243) + "(12).mp4"},
        {"a long label leaves a long name its first bytes", Repeat("a", 300),
         Repeat("f", 300) + "(1)", ".mp4", Repeat("a", 64) + Repeat("f", 184) + "(1).mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString got = TaskFileName(wxString::FromUTF8(c.title), wxString::FromUTF8(c.type),
                                          wxString::FromUTF8(c.suffix));
        const std::string bytes = got.utf8_string();
        // This bound is checked before the exact text, so an overlong result fails here even if an
        // expected value were wrong.
        EXPECT_LE(bytes.size(), kMaxFileNameBytes);
        EXPECT_EQ(bytes, c.expected);
    }
}

// Leading dots are removed before the name is shortened. A title that ends up empty, blank or only
// dots becomes "video", and the type and suffix are still appended. Three hundred blanks and an
// "x" become "video" because shortening to 255 bytes leaves only blanks.
TEST(TaskFileName, NamesAVisibleFileInsideTheFolderWhateverTheTitle) {
    const struct {
        const char* name;
        std::string title, type, suffix;
        std::string expected;
    } cases[] = {
        {"a leading dot is dropped", ".hidden clip", "720p", ".mp4", "hidden clip720p.mp4"},
        {"leading dots are dropped", "...x", "", "", "x"},
        {"dots inside and at the end stay", "a.b..", "", ".flv", "a.b...flv"},
        {"only dots", "..", "720p", ".mp4", "video720p.mp4"},
        {"only dots without type and suffix", "..", "", "", "video"},
        {"a blank", " ", "", "", "video"},
        {"a line feed", "\n", "", "", "video"},
        {"blanks and dots", " . .\t", "", ".mp4", "video.mp4"},
        {"empty name, type and suffix", "", "", "", "video"},
        {"empty name keeps its file number", "", "720p(1)", ".mp4", "video720p(1).mp4"},
        {"a blank name with a suffix of a dot", " ", "", ".", "video."},
        {"the dot goes before the name is shortened", "." + Repeat("a", 300), "", "",
         Repeat("a", 255)},
        {"blanks that the shortening leaves alone", Repeat(" ", 300) + "x", "", "", "video"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString title = wxString::FromUTF8(c.title);
        const wxString type = wxString::FromUTF8(c.type);
        const wxString suffix = wxString::FromUTF8(c.suffix);
        EXPECT_EQ(TaskFileName(title, type, suffix).utf8_string(), c.expected);
        // The path the download writes names that same file in the folder.
        EXPECT_EQ(TaskOutputPath("/out", title, type, suffix).utf8_string(), "/out/" + c.expected);
    }
}

// Backslashes in the folder become slashes and the parts are joined with '/'. The trailing blank
// of "clip " is dropped. The 88 characters shrink to 79 because the label and suffix take 16
// bytes, leaving 239 bytes, or 79 three-byte characters.
TEST(TaskOutputPath, JoinsFolderAndTheFittingFileName) {
    const std::string cjk = "\xE7\x94\xBB";
    EXPECT_EQ(TaskOutputPath("C:\\clips\\new", "clip", "720p", ".mp4"),
              "C:/clips/new/clip720p.mp4");
    EXPECT_EQ(TaskOutputPath("/out", "clip ", "", ""), "/out/clip");
    EXPECT_EQ(TaskOutputPath("/out", wxString::FromUTF8(Repeat(cjk, 88)), "1280x720 mp4", ".mp4")
                  .utf8_string(),
              "/out/" + Repeat(cjk, 79) + "1280x720 mp4.mp4");
}

// A byte that does not start a complete, shortest-form UTF-8 sequence becomes the code point of
// the same value. For example, 0xE9 comes out as C3 A9, and each byte of a cut-short sequence is
// converted on its own.
TEST(FromUtf8Lenient, ReadsStrayBytesAsLatin1) {
    const struct {
        const char* text;
        const char* expected;  // UTF-8
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"Caf\xC3\xA9 \xF0\x9F\x8E\xAC", "Caf\xC3\xA9 \xF0\x9F\x8E\xAC"},
        {"Caf\xE9 au lait", "Caf\xC3\xA9 au lait"},
        // A sequence cut short, an overlong form and a byte that starts nothing.
        {"a\xE7\x94", "a\xC3\xA7\xC2\x94"},
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"\xF0\x9F\x8E\xAC\xFF", "\xF0\x9F\x8E\xAC\xC3\xBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromUtf8Lenient(c.text).utf8_string(), c.expected) << c.text;
    }
    // A null pointer is accepted and gives an empty string.
    EXPECT_TRUE(FromUtf8Lenient(nullptr).empty());
}

}  // namespace
