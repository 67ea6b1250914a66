/*
 * Tests CompareVersion, GetVersionNo and WriteToBuffer directly, without any network. The first
 * two run as value-parameterised suites over tables of cases, with test names built from each case
 * so a failure points at its row. The WriteToBuffer tests feed a reply in two pieces and check
 * that the joined bytes still yield the version, and that a null target stops the transfer.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "src/jobs/update_check.h"

namespace {

// sign is the expected sign of CompareVersion(first, second): -1, 0 or 1.
struct VersionCase {
    const char* first;
    const char* second;
    int sign;
};

// GoogleTest uses this to show a failing parameter as its two strings instead of a byte dump.
void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << '"' << c.first << "\" vs \"" << c.second << '"';
}

class CompareVersionTest : public testing::TestWithParam<VersionCase> {};

// Reduces any return value to -1, 0 or 1, so only the order is checked and not the size of the
// difference.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST_P(CompareVersionTest, OrdersNumbersByValue) {
    const VersionCase& c = GetParam();
    EXPECT_EQ(Sign(CompareVersion(c.first, c.second)), c.sign) << c.first << " vs " << c.second;
    // The order is antisymmetric.
    EXPECT_EQ(Sign(CompareVersion(c.second, c.first)), -c.sign) << c.second << " vs " << c.first;
}

// The cases cover leading zeros, surrounding whitespace, a missing trailing zero, a part too big
// for 64 bits, an empty string and a shorter but larger version.
INSTANTIATE_TEST_SUITE_P(
    Versions, CompareVersionTest,
    testing::Values(VersionCase{"2.1.12", "2.1.13", -1}, VersionCase{"2.1.13", "2.2", -1},
                    VersionCase{"2.2", "10.0", -1}, VersionCase{"2.1.12", "2.1.12", 0},
                    VersionCase{"2.1.9", "2.1.10", -1}, VersionCase{"2.2", "2.2.0", 0},
                    VersionCase{"2.2", "2.2.1", -1}, VersionCase{"2.01", "2.1", 0},
                    VersionCase{" 2.1.12\n", "2.1.12", 0},
                    VersionCase{"2.1.12", "99999999999999999999999.0", -1},
                    VersionCase{"", "2.1.12", -1}, VersionCase{"3", "2.9.9", 1}),
    [](const testing::TestParamInfo<VersionCase>& info) {
        // Keeps digits and turns dots into underscores: "2.1.12" gives "V2_1_12" and "" gives
        // "Empty". Whitespace is dropped, so " 2.1.12\n" looks like "2.1.12" here; the appended
        // index keeps the names unique.
        auto part = [](const char* v) {
            std::string out;
            for (const char* p = v; *p; ++p) {
                if (std::isdigit(static_cast<unsigned char>(*p))) out += *p;
                if (*p == '.') out += '_';
            }
            return out.empty() ? std::string("Empty") : "V" + out;
        };
        return part(info.param.first) + "_vs_" + part(info.param.second) + "_" +
               std::to_string(info.index);
    });

// "first pair wins" -> "FirstPairWins", a test name.
std::string CaseName(const char* what) {
    // Letters and digits are kept and the first of each run is upper-cased; every other character
    // is dropped and starts a new word. So "a 2b" gives "A2b", because toupper leaves '2' as it
    // is.
    std::string name;
    bool upper = true;
    for (const char* p = what; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// The product name that every reply case is searched for.
std::string Alias() { return "Calverin Clip Grabber"; }

// An empty expected string means no version is found in the reply.
struct ReplyCase {
    const char* what;
    const char* reply;
    const char* expected;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.what; }

class GetVersionNoTest : public testing::TestWithParam<ReplyCase> {};

TEST_P(GetVersionNoTest, FindsTheVersionOfTheProduct) {
    const ReplyCase& c = GetParam();
    wxString reply = wxString::FromUTF8(c.reply);
    // The result is compared as UTF-8 bytes, so a non-ASCII version must come out of GetVersionNo
    // unchanged.
    EXPECT_EQ(GetVersionNo(reply, Alias()).utf8_string(), std::string(c.expected)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, GetVersionNoTest,
    testing::Values(
        ReplyCase{"first pair wins",
                  "<u><product name=\"Calverin Clip Grabber\" version=\"2.3\"/>"
                  "<product name=\"Calverin Clip Grabber\" version=\"2.4\"/></u>",
                  "2.3"},
        ReplyCase{"attribute names do not matter",
                  "<u><product a=\"Calverin Clip Grabber\" b=\"3.0.1\"/></u>", "3.0.1"},
        ReplyCase{"third attribute ignored",
                  "<u><product n=\"Calverin Clip Grabber\" v=\"2.5\" extra=\"9.9\"/></u>", "2.5"},
        ReplyCase{"second pair of one element",
                  "<u><product n=\"Other\" v=\"1.0\" m=\"Calverin Clip Grabber\" w=\"2.6\"/></u>",
                  "2.6"},
        ReplyCase{"nested product element",
                  "<a><b><c><product x=\"Calverin Clip Grabber\" y=\"7\">"
                  "text</product></c></b></a>",
                  "7"},
        ReplyCase{"name compared exactly",
                  "<u><product n=\"calverin clip grabber\" v=\"2.5\"/></u>", ""},
        ReplyCase{"other element names ignored",
                  "<u><products n=\"Calverin Clip Grabber\" v=\"2.5\"/></u>", ""},
        ReplyCase{"malformed XML", "<u><product n=\"Calverin Clip Grabber\" v=\"2.5\"></u>", ""},
        ReplyCase{"reply cut short keeps pairs read",
                  "<u><product n=\"Calverin Clip Grabber\" v=\"2.7\"/><product n=\"X", "2.7"},
        ReplyCase{"empty reply", "", ""}, ReplyCase{"not XML at all", "404 Not Found", ""}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return CaseName(info.param.what); });

TEST(WriteToBuffer, KeepsBytesSplitInsideACharacter) {
    std::string reply;
    const std::string text = "<u><product n=\"Calverin Clip Grabber\" v=\"2.\xC3\xA9\"/></u>";
    // The cut falls just after the lead byte of the two-byte character, so the first piece ends in
    // the middle of it.
    const size_t cut = text.find('\xC3') + 1;
    // Size 1 makes the count equal the number of bytes, and returning that count means the whole
    // piece was taken; libcurl treats any other value as a write error.
    EXPECT_EQ(WriteToBuffer(const_cast<char*>(text.data()), 1, cut, &reply), cut);
    EXPECT_EQ(WriteToBuffer(const_cast<char*>(text.data() + cut), 1, text.size() - cut, &reply),
              text.size() - cut);
    // The text is decoded only after both pieces are joined, which is why the split character
    // survives.
    wxString asText = wxString::FromUTF8(reply.data(), reply.size());
    EXPECT_EQ(GetVersionNo(asText, Alias()), wxString::FromUTF8("2.\xC3\xA9"));
}

TEST(WriteToBuffer, NullReplyFailsTheTransfer) {
    char data[4] = {'a', 'b', 'c', 'd'};
    // A return of 0 is less than the four bytes offered, so libcurl ends the transfer with a write
    // error.
    EXPECT_EQ(WriteToBuffer(data, 1, 4, nullptr), 0u);
}

}  // namespace
