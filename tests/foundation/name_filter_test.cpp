#include "src/foundation/name_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

TEST(GetValidParam, LongListIsDecidedWithoutBacktracking) {
    // A backtracking matcher needs exponential time on this one.
    wxString text = wxString('1', 5000) + ",,";
    EXPECT_EQ(GetValidParam(text), "");
}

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

}  // namespace
