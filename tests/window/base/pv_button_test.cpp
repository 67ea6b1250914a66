// The toggle button and its group under real pointer input
// (wxUIActionSimulator through XTest); looks are read back from the screen.

#include "src/window/base/pv_button.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <memory>
#include <vector>

#include "tests/support/gui_wait.h"
#include "tests/window/base/main_controls_test_util.h"

using namespace controls_test;

namespace {

// Drives PvButton and PvButtonManager with real clicks. A press on an unselected button in a group
// sends wxEVT_PV_BUTTON_CLICK to the panel with value 1, and the selection moves unless a handler
// sets that value to 0. A press on the selected button sends nothing. The fixture records every
// such event in asked, can veto through veto, and presses a sentinel button outside any group to
// drain earlier input. The last two tests check the manager's numbering and Pack without showing a
// window.
const wxColour kNormal(0, 0, 200);
const wxColour kSelected(0, 160, 0);
const wxColour kPiece(200, 0, 200);
constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr int kSentinelId = 99;

// One recorded event: the button id, the int value at the time it was seen, and the event object.
struct Asked {
    int id;
    int value;
    wxObject* object;
};

class PvButtonTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        panel->Bind(wxEVT_PV_BUTTON_CLICK, [this](wxCommandEvent& event) {
            asked.push_back({event.GetId(), event.GetInt(), event.GetEventObject()});
            // The sentinel is never vetoed, so Drain keeps working while veto is set.
            if (veto && event.GetId() != kSentinelId) event.SetInt(0);
        });
        // A button in no group: every press on it is announced, which proves
        // that the input sent before it has been handled.
        sentinel = Make(kSentinelId, 400);
    }

    PvButton* Make(int id, int x) {
        return new PvButton(panel, id, Solid(kWidth, kHeight, kNormal),
                            Solid(kWidth, kHeight, kSelected), wxPoint(x, 20),
                            wxSize(kWidth, kHeight), wxBORDER_NONE);
    }

    // The view switch bar's way: first button selected, all added, packed.
    void MakeGroup(int count, int selected) {
        // Ids start at 320, so AskedOf(320 + i) counts the events of button i. The 60-pixel pitch
        // leaves 20 pixels between 40-wide buttons.
        for (int i = 0; i < count; ++i) buttons.push_back(Make(320 + i, 20 + 60 * i));
        // A selected of -1 leaves every button unselected.
        if (selected >= 0) buttons[selected]->SetValue(true);
        for (PvButton* b : buttons) group.AddButton(b);
        group.Pack();
    }

    void Press(PvButton* button) {
        ASSERT_TRUE(MovePointer(OnScreen(button, wxPoint(kWidth / 2, kHeight / 2))));
        wxUIActionSimulator().MouseClick();
    }

    size_t AskedOf(int id) const {
        size_t n = 0;
        for (const Asked& a : asked) n += a.id == id ? 1 : 0;
        return n;
    }

    // Presses the sentinel and waits for one more of its events. Pointer input is handled in
    // order, so every earlier press has been handled by then.
    void Drain() {
        const size_t before = AskedOf(kSentinelId);
        Press(sentinel);
        ASSERT_TRUE(testsupport::WaitFor([&] { return AskedOf(kSentinelId) == before + 1; }));
    }

    bool Looks(PvButton* button, const wxColour& colour) {
        return WaitForPixel(button, kWidth / 2, kHeight / 2, colour);
    }

    // Exactly the button at `index` selected, on screen and in the values.
    void ExpectOnlySelected(int index) {
        for (int i = 0; i < int(buttons.size()); ++i) {
            EXPECT_EQ(i == index, buttons[i]->GetValue()) << "button " << i;
            EXPECT_TRUE(Looks(buttons[i], i == index ? kSelected : kNormal)) << "button " << i;
        }
        EXPECT_EQ(index, group.GetActiveIndex());
    }

    PvButtonManager group;
    std::vector<PvButton*> buttons;
    std::vector<Asked> asked;
    PvButton* sentinel = nullptr;
    bool veto = false;
};

TEST_F(PvButtonTest, PressOnUnselectedAsksTheOwnerThenMovesTheSelection) {
    MakeGroup(2, 0);
    ShowFrame();
    ExpectOnlySelected(0);

    bool oldStillSelectedWhileAsked = false;
    panel->Bind(wxEVT_PV_BUTTON_CLICK, [&](wxCommandEvent& event) {
        oldStillSelectedWhileAsked = buttons[0]->GetValue();
        // Bound later, this handler runs before the fixture's, and Skip passes the event on to it
        // for recording and any veto.
        event.Skip();
    });
    Press(buttons[1]);
    ASSERT_TRUE(testsupport::WaitFor([&] { return AskedOf(321) == 1; }));
    // asked[0] is this press's event, because the sentinel has not been pressed in this test.
    EXPECT_EQ(1, asked[0].value);
    EXPECT_EQ(nullptr, asked[0].object);
    EXPECT_TRUE(oldStillSelectedWhileAsked) << "the selection moves after the owner was asked";
    ExpectOnlySelected(1);
}

TEST_F(PvButtonTest, PressOnSelectedSendsNothingAndChangesNothing) {
    MakeGroup(2, 0);
    ShowFrame();
    Press(buttons[0]);
    Drain();
    // The count is read only after Drain, so an event that arrived late would still be counted.
    EXPECT_EQ(0u, AskedOf(320));
    ExpectOnlySelected(0);
}

TEST_F(PvButtonTest, VetoKeepsTheOldSelection) {
    MakeGroup(2, 0);
    ShowFrame();
    veto = true;
    Press(buttons[1]);
    ASSERT_TRUE(testsupport::WaitFor([&] { return AskedOf(321) == 1; }));
    Drain();
    ExpectOnlySelected(0);
}

TEST_F(PvButtonTest, PackWithNoneSelectedLetsTheFirstPressSelectAlone) {
    MakeGroup(3, -1);
    ShowFrame();
    EXPECT_EQ(-1, group.GetActiveIndex());
    EXPECT_EQ(nullptr, group.GetActivedButton());

    Press(buttons[1]);
    ASSERT_TRUE(testsupport::WaitFor([&] { return AskedOf(321) == 1; }));
    ExpectOnlySelected(1);
    Press(buttons[2]);
    ASSERT_TRUE(testsupport::WaitFor([&] { return AskedOf(322) == 1; }));
    ExpectOnlySelected(2);
    EXPECT_EQ(buttons[2], group.GetActivedButton());
}

TEST_F(PvButtonTest, ButtonInNoGroupAnnouncesThePressButStaysUnselected) {
    ShowFrame();
    Press(sentinel);
    ASSERT_TRUE(testsupport::WaitFor([&] { return AskedOf(kSentinelId) == 1; }));
    EXPECT_FALSE(sentinel->GetValue());
    // A button never added to a group keeps index -1.
    EXPECT_EQ(-1, sentinel->GetButtonIndex());
}

TEST_F(PvButtonTest, SetValueMovesTheSelectionOfAGroup) {
    MakeGroup(3, 0);
    ShowFrame();
    buttons[2]->SetValue(true);
    ExpectOnlySelected(2);
    // Deselecting leaves the group with none selected; the next press then
    // selects without anything to deselect.
    buttons[2]->SetValue(false);
    ExpectOnlySelected(-1);
    Press(buttons[0]);
    ASSERT_TRUE(testsupport::WaitFor([&] { return AskedOf(320) == 1; }));
    ExpectOnlySelected(0);
}

TEST_F(PvButtonTest, BackgroundPieceShowsThroughTheMaskedPartOfThePicture) {
    // Left half blue, right half masked out.
    wxImage picture(kWidth, kHeight);
    // The whole image is filled with the mask colour, then the left half is painted blue, equal to
    // kNormal. The probe at 3/4 of the width lies in the masked half and must show the piece.
    picture.SetRGB(wxRect(0, 0, kWidth, kHeight), 1, 2, 3);
    picture.SetRGB(wxRect(0, 0, kWidth / 2, kHeight), 0, 0, 200);
    picture.SetMaskColour(1, 2, 3);
    auto* button = new PvButton(panel, 330, wxBitmap(picture), wxBitmap(picture), wxPoint(20, 80),
                                wxSize(kWidth, kHeight), wxBORDER_NONE);
    button->SetBackgroundImage(Solid(kWidth, kHeight, kPiece));
    ShowFrame();
    EXPECT_TRUE(WaitForPixel(button, kWidth * 3 / 4, kHeight / 2, kPiece));
    EXPECT_TRUE(WaitForPixel(button, kWidth / 4, kHeight / 2, kNormal));
}

TEST(PvButtonManagerTest, AddButtonNumbersTheButtonsInAddingOrder) {
    // Default-constructed buttons have no window; only the manager's bookkeeping is used.
    PvButton a;
    PvButton b;
    PvButtonManager group;
    EXPECT_EQ(nullptr, group.GetFirstButton());
    EXPECT_EQ(nullptr, group.GetLastButton());
    // AddButton returns the group, so calls chain.
    EXPECT_EQ(&group, group.AddButton(&a)->AddButton(&b));
    EXPECT_EQ(2, group.GetButtonCount());
    EXPECT_EQ(0, a.GetButtonIndex());
    EXPECT_EQ(1, b.GetButtonIndex());
    EXPECT_EQ(&a, group.GetFirstButton());
    EXPECT_EQ(&b, group.GetLastButton());
    EXPECT_EQ(&b, group.GetButton(1));
    // An index past the last button gives nullptr.
    EXPECT_EQ(nullptr, group.GetButton(2));
}

TEST(PvButtonManagerTest, PackTakesTheFirstSelectedButton) {
    PvButton a;
    PvButton b;
    PvButton c;
    // Two buttons are already selected before being added; Pack picks index 1, the first of them
    // in adding order.
    b.InternalSetValue(true);
    c.InternalSetValue(true);
    PvButtonManager group;
    group.AddButton(&a)->AddButton(&b)->AddButton(&c);
    group.Pack();
    EXPECT_EQ(1, group.GetActiveIndex());
}

}  // namespace
