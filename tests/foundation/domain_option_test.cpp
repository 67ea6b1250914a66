/*
 * Checks that DomainOption::Init reads the url children of an option file by position, and that it
 * reads the page margins. Each test writes a file with OptionFile, constructs the option from that
 * path and calls Init before Read gathers the five address fields. The expected values give the
 * mapping: the first child is help and the third is support. The fifth child gives the update
 * address with "-update.xml" appended, the sixth is download and the seventh is spare, while the
 * second and fourth children are never read. The last test points the global kOption at an option
 * to check DomainProduct's support address.
 */
#include "src/foundation/domain_option.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/foundation/domain_product.h"
#include "tests/foundation/skin_test_folder.h"

namespace {

// An option file whose address list holds one child per entry of `urls`;
// an entry of "<empty/>" is written as an element without content.
std::string OptionFile(const std::vector<std::string>& urls, const std::string& tail = "") {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<option>\n  <urls>\n";
    for (const std::string& url : urls) {
        xml += url == "<empty/>" ? "    <url/>\n" : "    <url>" + url + "</url>\n";
    }
    return xml + "  </urls>\n" + tail + "</option>\n";
}

struct Fields {
    std::string help, support, update, download, spare;
};

Fields Read(const DomainOption& option) {
    return {option.helpUrl.utf8_string(), option.supportUrl.utf8_string(),
            option.updateUrl.utf8_string(), option.downloadUrl.utf8_string(),
            option.spareUrl.utf8_string()};
}

const std::vector<std::string> kSeven = {"http://h.example/help",    "http://h.example/two",
                                         "http://h.example/support", "http://h.example/four",
                                         "http://h.example/v2",      "http://h.example/download",
                                         "http://h.example/spare"};

struct ListCase {
    const char* name;
    size_t children;
    Fields expected;
};

class OptionListLength : public testing::TestWithParam<ListCase> {};

TEST_P(OptionListLength, FillsThePositionsPresentAndLeavesTheRestEmpty) {
    const ListCase& c = GetParam();
    skintest::TestFolder folder("option");
    // Keeps the first c.children entries of kSeven; with "Four" only help, two, support and four
    // are written, so update, download and spare are expected to stay empty.
    const std::vector<std::string> urls(kSeven.begin(), kSeven.begin() + c.children);
    DomainOption option(folder.Write("option.cfg", OptionFile(urls)));
    option.Init();

    const Fields got = Read(option);
    EXPECT_EQ(got.help, c.expected.help);
    EXPECT_EQ(got.support, c.expected.support);
    EXPECT_EQ(got.update, c.expected.update);
    EXPECT_EQ(got.download, c.expected.download);
    EXPECT_EQ(got.spare, c.expected.spare);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, OptionListLength,
    testing::Values(
        ListCase{
            "Seven",
            7,
            {"http://h.example/help", "http://h.example/support", "http://h.example/v2-update.xml",
             "http://h.example/download", "http://h.example/spare"}},
        ListCase{"Four", 4, {"http://h.example/help", "http://h.example/support", "", "", ""}},
        ListCase{"Two", 2, {"http://h.example/help", "", "", "", ""}},
        ListCase{"None", 0, {"", "", "", "", ""}}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(DomainOption, EmptyElementGivesEmptyTextAndLaterPositionsAreStillRead) {
    skintest::TestFolder folder("option");
    std::vector<std::string> urls = kSeven;
    // Index 2 is the third child, the support position, so an empty element must give "" without
    // pulling later entries forward into its place.
    urls[2] = "<empty/>";
    DomainOption option(folder.Write("option.cfg", OptionFile(urls)));
    option.Init();

    EXPECT_EQ(option.helpUrl, "http://h.example/help");
    EXPECT_EQ(option.supportUrl, "");
    EXPECT_EQ(option.updateUrl, "http://h.example/v2-update.xml");
    EXPECT_EQ(option.downloadUrl, "http://h.example/download");
    EXPECT_EQ(option.spareUrl, "http://h.example/spare");
}

TEST(DomainOption, CommentsBetweenElementsDoNotShiftThePositions) {
    skintest::TestFolder folder("option");
    // The comment before the first url must not count as a child, otherwise "-" would land on the
    // help position and support would shift.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<option>\n  <!-- addresses -->\n  <urls>\n"
        "    <!-- help --><url>http://h.example/help</url>\n    <url>-</url>\n"
        "    <url>http://h.example/support</url>\n  </urls>\n</option>\n";
    DomainOption option(folder.Write("option.cfg", xml));
    option.Init();

    EXPECT_EQ(option.helpUrl, "http://h.example/help");
    EXPECT_EQ(option.supportUrl, "http://h.example/support");
}

TEST(DomainOption, ReadsTheFourMarginsOfThePageGroup) {
    skintest::TestFolder folder("option");
    // right="x" is not a number and is expected to read as 0. The spare check shows that a page
    // group after urls leaves the address list intact.
    DomainOption option(folder.Write(
        "option.cfg",
        OptionFile(kSeven,
                   "  <page><margin top=\"5\" bottom=\"6\" left=\"7\" right=\"x\"/></page>\n")));
    option.Init();

    EXPECT_EQ(option.GetMarginUp(), 5.0f);
    EXPECT_EQ(option.GetMarginDown(), 6.0f);
    EXPECT_EQ(option.GetMarginLeft(), 7.0f);
    EXPECT_EQ(option.GetMarginRight(), 0.0f);
    EXPECT_EQ(option.spareUrl, "http://h.example/spare");
}

TEST(DomainOption, UnreadableFilesLeaveEveryAddressEmpty) {
    skintest::TestFolder folder("option");
    const wxString paths[] = {folder.File("missing.cfg"),
                              folder.Write("damaged.cfg", "<option><urls><url>http://a"),
                              folder.Write("empty.cfg", "")};
    for (const wxString& path : paths) {
        DomainOption option(path);
        option.Init();
        // A missing, a truncated and an empty file are each expected to fail CheckIntegrity, while
        // Init still leaves all five addresses empty.
        EXPECT_FALSE(option.CheckIntegrity()) << path;
        const Fields got = Read(option);
        EXPECT_EQ(got.help + got.support + got.update + got.download + got.spare, "") << path;
    }
}

TEST(DomainProduct, SupportUrlIsTheOptionFilesSupportPage) {
    skintest::TestFolder folder("option");
    // kOption is a global pointer; while it is null, the support address is expected to be empty.
    EXPECT_EQ(DomainProduct::GetProductSupportUrl(), "");  // before start-up made kOption

    DomainOption option(folder.Write("option.cfg", OptionFile(kSeven)));
    option.Init();
    kOption = &option;
    EXPECT_EQ(DomainProduct::GetProductSupportUrl(), "http://h.example/support");
    // Reset so that later tests never reach this stack object through kOption after it is
    // destroyed.
    kOption = nullptr;
}

}  // namespace
