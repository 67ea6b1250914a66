/*
 * Checks how DomainInterface reads a layout XML file and answers a colon path of element names
 * with a rectangle built from the x, y, width and height attributes. Each fixture writes kLayout
 * into a fresh test folder and builds the DomainInterface from that file. The tests establish that
 * every lookup returns a pointer to one shared rectangle, so a path that matches nothing leaves
 * the last found values in place. They also check that a file that does not load answers zeros.
 */
#include "src/foundation/domain_interface.h"

#include <gtest/gtest.h>
#include <wx/tokenzr.h>

#include <string>

#include "tests/foundation/skin_test_folder.h"

namespace {

// The way the main frame asks: a text split at ':' into element names.
wxRect Lookup(DomainInterface& layout, const wxString& path) {
    // The returned pointer is dereferenced without a check, because the tests below expect it to
    // be non-null even for unmatched paths and unloaded files.
    return *layout.GetElementValue(wxStringTokenize(path, ":"));
}

// The two a elements and the two p elements exist so that the two-name tests can show that only
// the first element of a name is searched.
const char kLayout[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<face>\n"
    "  <!-- the main window -->\n"
    "  <toolbar x=\"0\" y=\"0\" width=\"600\" height=\"60\"/>\n"
    "  <selectwidow x=\"12\" y=\"98\" width=\"wide\" height=\"300\"/>\n"
    "  <a><c x=\"9\" y=\"9\" width=\"9\" height=\"9\"/><b x=\"1\" y=\"2\" width=\"3\" "
    "height=\"4\"/></a>\n"
    "  <a><b x=\"5\" y=\"6\" width=\"7\" height=\"8\"/></a>\n"
    "  <p><c x=\"9\" y=\"9\" width=\"9\" height=\"9\"/></p>\n"
    "  <p><q x=\"5\" y=\"6\" width=\"7\" height=\"8\"/></p>\n"
    "</face>\n";

class LayoutLookup : public testing::Test {
  protected:
    skintest::TestFolder folder{"layout"};
    // folder is declared before layout because members are built in declaration order, so the file
    // exists before layout reads it.
    DomainInterface layout{folder.Write("face.xml", kLayout)};
};

TEST_F(LayoutLookup, AnswersAnElementWithItsFourValues) {
    EXPECT_EQ(Lookup(layout, "toolbar"), wxRect(0, 0, 600, 60));
}

TEST_F(LayoutLookup, NonNumericWidthCountsAsZero) {
    EXPECT_EQ(Lookup(layout, "selectwidow"), wxRect(12, 98, 0, 300));
}

TEST_F(LayoutLookup, MissingPathAfterASuccessfulOneKeepsThePreviousValues) {
    EXPECT_EQ(Lookup(layout, "toolbar"), wxRect(0, 0, 600, 60));
    EXPECT_EQ(Lookup(layout, "radiobar"), wxRect(0, 0, 600, 60));
    // toolbar exists but has no child b, so a path that breaks off below a found element also
    // counts as missing.
    EXPECT_EQ(Lookup(layout, "toolbar:b"), wxRect(0, 0, 600, 60));
}

TEST_F(LayoutLookup, EveryLookupFillsTheSameRectangle) {
    wxRect* first = layout.GetElementValue(wxStringTokenize("toolbar", ":"));
    wxRect* second = layout.GetElementValue(wxStringTokenize("a:b", ":"));
    EXPECT_EQ(first, second);
}

TEST_F(LayoutLookup, TwoNamePathSearchesOnlyTheFirstElementOfTheFirstName) {
    // b lies in both elements a: the first one answers.
    EXPECT_EQ(Lookup(layout, "a:b"), wxRect(1, 2, 3, 4));
    // q lies only in the second element p, which is never searched.
    EXPECT_EQ(Lookup(layout, "p:q"), wxRect(1, 2, 3, 4));
}

TEST(DomainInterface, FileThatDoesNotLoadAnswersZeros) {
    skintest::TestFolder folder("layout");
    const wxString paths[] = {folder.File("missing.xml"),
                              folder.Write("damaged.xml", "<face><toolbar x=\"1\""),
                              folder.Write("bare.xml", "<face/>")};
    for (const wxString& path : paths) {
        DomainInterface layout(path);
        EXPECT_EQ(Lookup(layout, "toolbar"), wxRect()) << path;
        EXPECT_EQ(*layout.GetElementValue(wxArrayString()), wxRect()) << path;
    }
}

}  // namespace
