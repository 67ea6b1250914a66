// The skinned push button under real pointer input (wxUIActionSimulator
// through XTest); looks are checked on the pixels that reach the screen.

#include "src/window/base/kb_bitmap_button.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <vector>

#include "tests/support/gui_wait.h"
#include "tests/window/base/main_controls_test_util.h"

using namespace controls_test;

namespace {

// Each pair of these seven colours differs by far more than Near's default tolerance of 8 in at
// least one channel, so a sampled pixel can match at most one of them and names the state that
// painted it.
const wxColour kNormal(0, 0, 200);
const wxColour kDown(0, 160, 0);
const wxColour kEnter(220, 220, 0);
const wxColour kDisable(160, 100, 40);
const wxColour kPiece(200, 0, 200);
const wxColour kFill(0, 200, 200);
const wxColour kRed(255, 0, 0);
// The normal picture as a disabled button without a disabled picture shows
// it, greyed the toolkit's way.
wxColour GreyedNormal() {
    // Computes the greyed colour at run time by passing a one-pixel kNormal image through
    // wxImage::ConvertToDisabled. Like DisablePicture, it is a plain function, so DisabledCase can
    // hold it as a wxColour (*)() and the test body evaluates it when it calls look().
    return PixelAt(Solid(1, 1, kNormal).ConvertToImage().ConvertToDisabled(), 0, 0);
}
wxColour DisablePicture() { return kDisable; }

// Size of every tested button and of each picture put on it; Centre and Looks sample client point
// (20, 15).
constexpr int kWidth = 40;
constexpr int kHeight = 30;

// One wxEVT_BUTTON as the panel saw it. stateDuringClick is the sender's GetState() at delivery,
// or -1 when the sender is not a KbBitmapButton.
struct Click {
    int id;
    wxObject* object;
    int stateDuringClick;
};

class KbBitmapButtonTest : public FrameTest {
  protected:
    // The handler is bound on the panel, so the clicks of the tested button and of the sentinel
    // land in the same vector. The sentinel sits at x 300, well clear of the tested button, which
    // spans x 20 to 59.
    void SetUp() override {
        FrameTest::SetUp();
        panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            // The cast yields null for any other sender, and the -1 below records that case
            // instead of dereferencing it.
            auto* button = dynamic_cast<KbBitmapButton*>(event.GetEventObject());
            clicks.push_back(
                {event.GetId(), event.GetEventObject(), button ? button->GetState() : -1});
        });
        // A second button whose click proves that earlier input has been
        // handled, so a missing click is really missing.
        sentinel = MakeButton(99, wxPoint(300, 20));
        sentinel->set_normal_bitmap(NewSolid(kWidth, kHeight, kNormal));
    }

    KbBitmapButton* MakeButton(int id, const wxPoint& pos) {
        // Every button is borderless and 40x30, the same size as the pictures given to it.
        return new KbBitmapButton(panel, id, pos, wxSize(kWidth, kHeight), wxBORDER_NONE);
    }

    // The setters chain because each one returns the button. The three states get three distinct
    // solid colours, so one centre pixel tells which picture is showing. The default id 42 is the
    // id the tests count with ClicksOf(42).
    KbBitmapButton* MakeSkinnedButton(int id = 42) {
        KbBitmapButton* button = MakeButton(id, wxPoint(20, 20));
        button->set_normal_bitmap(NewSolid(kWidth, kHeight, kNormal))
            ->set_down_bitmap(NewSolid(kWidth, kHeight, kDown))
            ->set_enter_bitmap(NewSolid(kWidth, kHeight, kEnter));
        return button;
    }

    // Centre is client (20, 15). Outside is client (20, 70), 40 pixels below the button's bottom
    // edge but still on the 500x400 panel.
    wxPoint Centre(wxWindow* w) { return OnScreen(w, wxPoint(kWidth / 2, kHeight / 2)); }
    wxPoint Outside(wxWindow* w) { return OnScreen(w, wxPoint(kWidth / 2, kHeight + 40)); }

    // Returns false when the colour has not shown within WaitForPixel's timeout, which is 5000 ms
    // by default, so callers choose between ASSERT and EXPECT.
    bool Looks(wxWindow* w, const wxColour& colour) {
        return WaitForPixel(w, kWidth / 2, kHeight / 2, colour);
    }

    // The sentinel's clicks share the vector, so counts are always taken per id.
    size_t ClicksOf(int id) const {
        size_t n = 0;
        for (const Click& c : clicks) n += c.id == id ? 1 : 0;
        return n;
    }

    // Clicks the sentinel and waits for it: every input sent before has been
    // handled by then.
    void Drain() {
        // Taking the count first lets Drain run any number of times in one test. Moving to the
        // sentinel also takes the pointer off the tested button, so checks made after Drain see
        // that button after a leave.
        const size_t before = ClicksOf(99);
        ASSERT_TRUE(MovePointer(Centre(sentinel)));
        wxUIActionSimulator().MouseClick();
        ASSERT_TRUE(testsupport::WaitFor([&] { return ClicksOf(99) == before + 1; }));
    }

    // Kept in arrival order; only the key test clears it, between its loop rounds.
    std::vector<Click> clicks;
    KbBitmapButton* sentinel = nullptr;
};

TEST_F(KbBitmapButtonTest, PressAndReleaseSendsOneClickAndShowsNormalLookUnderThePointer) {
    KbBitmapButton* button = MakeSkinnedButton();
    ShowFrame();
    ASSERT_TRUE(Looks(button, kNormal));

    // The simulator acts at the real pointer position, so each press or release is preceded by a
    // MovePointer onto the target.
    wxUIActionSimulator sim;
    ASSERT_TRUE(MovePointer(Centre(button)));
    EXPECT_TRUE(Looks(button, kEnter));
    sim.MouseDown();
    EXPECT_TRUE(Looks(button, kDown));
    sim.MouseUp();
    // The release alone produces the click; the wait gives the event loop time to deliver it.
    ASSERT_TRUE(testsupport::WaitFor([&] { return clicks.size() == 1; }));
    EXPECT_EQ(42, clicks[0].id);
    EXPECT_EQ(button, clicks[0].object);
    // The owner's handler already sees the released look.
    EXPECT_EQ(KbBitmapButton::kReleased, clicks[0].stateDuringClick);
    EXPECT_TRUE(Looks(button, kNormal)) << "pointer still over the button";

    // Hover comes back only after leaving and entering again.
    ASSERT_TRUE(MovePointer(Outside(button)));
    ASSERT_TRUE(MovePointer(Centre(button)));
    EXPECT_TRUE(Looks(button, kEnter));
    // The count stays 1 after the leave, the re-entry and Drain, so hovering again does not
    // produce a second click.
    Drain();
    EXPECT_EQ(1u, ClicksOf(42));
}

// The simulated double click is two press-release pairs, and each pair is expected to count as a
// full click, giving exactly 2.
TEST_F(KbBitmapButtonTest, DoubleClickSendsTwoClicks) {
    KbBitmapButton* button = MakeSkinnedButton();
    ShowFrame();
    ASSERT_TRUE(MovePointer(Centre(button)));
    wxUIActionSimulator().MouseDblClick();
    EXPECT_TRUE(testsupport::WaitFor([&] { return ClicksOf(42) == 2; }));
    // Drain after reaching 2 shows that no third click was queued behind the first two.
    Drain();
    EXPECT_EQ(2u, ClicksOf(42));
}

// The press is dropped when the pointer leaves with the button held, so the release outside
// completes nothing. The button then reports kLeft.
TEST_F(KbBitmapButtonTest, PressLeaveAndReleaseOutsideSendsNoClick) {
    KbBitmapButton* button = MakeSkinnedButton();
    ShowFrame();
    wxUIActionSimulator sim;
    ASSERT_TRUE(MovePointer(Centre(button)));
    sim.MouseDown();
    ASSERT_TRUE(Looks(button, kDown));
    ASSERT_TRUE(MovePointer(Outside(button)));
    EXPECT_TRUE(Looks(button, kNormal)) << "leaving shows the normal picture";
    sim.MouseUp();
    Drain();
    EXPECT_EQ(0u, ClicksOf(42));
    EXPECT_EQ(KbBitmapButton::kLeft, button->GetState());
    EXPECT_TRUE(Looks(button, kNormal));
}

// Coming back with the button still held shows the enter picture, not the down one, and the
// release then sends nothing, so a press that left is not revived by re-entry.
TEST_F(KbBitmapButtonTest, PressLeaveReenterAndReleaseSendsNoClick) {
    KbBitmapButton* button = MakeSkinnedButton();
    ShowFrame();
    wxUIActionSimulator sim;
    ASSERT_TRUE(MovePointer(Centre(button)));
    sim.MouseDown();
    ASSERT_TRUE(Looks(button, kDown));
    ASSERT_TRUE(MovePointer(Outside(button)));
    ASSERT_TRUE(Looks(button, kNormal));
    ASSERT_TRUE(MovePointer(Centre(button)));
    ASSERT_TRUE(Looks(button, kEnter)) << "coming back is a hover, not a press";
    sim.MouseUp();
    Drain();
    EXPECT_EQ(0u, ClicksOf(42));
}

// name becomes the test-name suffix through the lambda in INSTANTIATE_TEST_SUITE_P, so it may use
// only letters, digits and underscores. look gives the colour a disabled button must show.
struct DisabledCase {
    const char* name;
    bool withDisablePicture;
    wxColour (*look)();
};

class KbBitmapButtonDisabledTest : public KbBitmapButtonTest,
                                   public testing::WithParamInterface<DisabledCase> {};

TEST_P(KbBitmapButtonDisabledTest, DisabledLookStaysAndSendsNoClickUntilEnabled) {
    KbBitmapButton* button = MakeSkinnedButton();
    // Without this picture the button must fall back to the greyed normal picture computed by
    // GreyedNormal.
    if (GetParam().withDisablePicture)
        button->set_disable_bitmap(NewSolid(kWidth, kHeight, kDisable));
    ShowFrame();
    ASSERT_TRUE(Looks(button, kNormal));

    // If the disabled look matched kNormal, the Looks check after Disable would pass with nothing
    // having changed.
    ASSERT_FALSE(Near(GetParam().look(), kNormal)) << "a disabled look of its own";
    button->Disable();
    EXPECT_TRUE(Looks(button, GetParam().look()))
        << "shows " << Describe(PixelAt(GrabClient(button), kWidth / 2, kHeight / 2));
    EXPECT_EQ(KbBitmapButton::kDisabled, button->GetState());

    // The click goes through hover, press and release on the disabled button; Drain makes the zero
    // count that follows meaningful.
    ASSERT_TRUE(MovePointer(Centre(button)));
    wxUIActionSimulator().MouseClick();
    Drain();
    EXPECT_EQ(0u, ClicksOf(42));
    EXPECT_TRUE(Looks(button, GetParam().look())) << "hover, press and leave keep the look";

    // After enabling, the normal picture returns and a click is counted again. Waiting for exactly
    // 1 is enough here, because the disabled click earlier was counted as 0.
    button->Enable(true);
    EXPECT_TRUE(Looks(button, kNormal));
    ASSERT_TRUE(MovePointer(Centre(button)));
    wxUIActionSimulator().MouseClick();
    EXPECT_TRUE(testsupport::WaitFor([&] { return ClicksOf(42) == 1; }));
}

// Two runs: one with its own disable picture, one with none, which shows the greyed normal
// picture.
INSTANTIATE_TEST_SUITE_P(
    Pictures, KbBitmapButtonDisabledTest,
    testing::Values(DisabledCase{"WithDisablePicture", true, DisablePicture},
                    DisabledCase{"WithoutDisablePictureShowsNormalGreyed", false, GreyedNormal}),
    [](const testing::TestParamInfo<DisabledCase>& info) { return info.param.name; });

// The keyboard reaches the button through Tab from a text field before it;
// without a window manager the keys go to the window under the pointer,
// which stays on the field, away from the button.
class KbBitmapButtonKeyTest : public KbBitmapButtonTest {
  protected:
    // Children take the tab order of their creation, here sentinel, field, button, so Tab from the
    // field goes to the button. The frame is shown in this SetUp, so the tests below only act.
    void SetUp() override {
        KbBitmapButtonTest::SetUp();
        field = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(20, 120), wxSize(120, -1));
        button = MakeSkinnedButton();
        ShowFrame();
    }

    // Clicks into the field, then Tabs on to the button.
    void TabToButton() {
        // A real click gives the field the focus. The pointer then stays over the field for all
        // later keys.
        ASSERT_TRUE(MovePointer(Centre(field)));
        wxUIActionSimulator().MouseClick();
        ASSERT_TRUE(testsupport::WaitFor([&] { return wxWindow::FindFocus() == field; }));
        wxUIActionSimulator().Char(WXK_TAB);
        ASSERT_TRUE(testsupport::WaitFor([&] { return wxWindow::FindFocus() == button; }))
            << "Tab from the field lands elsewhere";
    }

    wxTextCtrl* field = nullptr;
    KbBitmapButton* button = nullptr;
};

TEST_F(KbBitmapButtonKeyTest, FocusedButtonShowsItsHoverPictureUntilTheFocusLeaves) {
    ASSERT_TRUE(Looks(button, kNormal));
    TabToButton();
    EXPECT_TRUE(Looks(button, kEnter)) << "the focus must show";
    // The hover picture alone is too faint a mark: a ring runs along the edge.
    EXPECT_NE(PixelAt(GrabClient(button), 1, kHeight / 2), kEnter) << "no focus ring";
    // Shift+Tab goes back to the field, the child created before the button.
    wxUIActionSimulator().Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(testsupport::WaitFor([&] { return wxWindow::FindFocus() == field; }));
    EXPECT_TRUE(Looks(button, kNormal));
    // Waiting for kNormal at the edge pixel proves the ring is erased once the focus leaves.
    EXPECT_TRUE(WaitForPixel(button, 1, kHeight / 2, kNormal)) << "the ring stays";
    // Moving the focus in and out sends no click.
    EXPECT_TRUE(clicks.empty());
}

TEST_F(KbBitmapButtonKeyTest, ReturnAndSpaceOnTheFocusedButtonClickItAsTheMouseDoes) {
    const struct {
        const char* name;
        int key;
    } keys[] = {{"Return", WXK_RETURN}, {"Space", WXK_SPACE}, {"keypad Enter", WXK_NUMPAD_ENTER}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        // Each key starts from an empty record and a fresh Tab from the field, so clicks[0] is
        // always the click of this round's key.
        clicks.clear();
        TabToButton();
        wxUIActionSimulator().Char(k.key);
        ASSERT_TRUE(testsupport::WaitFor([&] { return ClicksOf(42) == 1; }));
        EXPECT_EQ(button, clicks[0].object);
        // Other keys press nothing.
        wxUIActionSimulator().Char('a');
        // Drain lets the 'a' key be handled before the count is checked.
        Drain();
        EXPECT_EQ(1u, ClicksOf(42));
    }
}

// The wait only needs the focus to leave the field. The next check then rules out the disabled
// button as the place it went, and Return sends no click.
TEST_F(KbBitmapButtonKeyTest, DisabledButtonTakesNoFocusAndNoKey) {
    button->Disable();
    ASSERT_TRUE(MovePointer(Centre(field)));
    wxUIActionSimulator().MouseClick();
    ASSERT_TRUE(testsupport::WaitFor([&] { return wxWindow::FindFocus() == field; }));
    wxUIActionSimulator().Char(WXK_TAB);
    ASSERT_TRUE(testsupport::WaitFor([&] { return wxWindow::FindFocus() != field; }));
    EXPECT_NE(wxWindow::FindFocus(), button);
    wxUIActionSimulator().Char(WXK_RETURN);
    Drain();
    EXPECT_EQ(0u, ClicksOf(42));
}

// With no enter picture, hovering paints the background colour over the whole face and draws a red
// one-pixel frame around it.
TEST_F(KbBitmapButtonTest, HoverWithoutEnterPictureShowsBackgroundAndRedOutline) {
    KbBitmapButton* button = MakeButton(42, wxPoint(20, 20));
    button->set_normal_bitmap(NewSolid(kWidth, kHeight, kNormal));
    button->SetBackgroundColour(kFill);
    ShowFrame();
    ASSERT_TRUE(Looks(button, kNormal));

    ASSERT_TRUE(MovePointer(Centre(button)));
    ASSERT_TRUE(Looks(button, kFill)) << "no picture while hovering";
    const wxImage shot = GrabClient(button);
    // The four corners and the middles of the top and left edges must all be red.
    for (const wxPoint& edge :
         {wxPoint(0, 0), wxPoint(kWidth - 1, 0), wxPoint(0, kHeight - 1),
          wxPoint(kWidth - 1, kHeight - 1), wxPoint(kWidth / 2, 0), wxPoint(0, kHeight / 2)}) {
        EXPECT_TRUE(Near(PixelAt(shot, edge.x, edge.y), kRed))
            << "outline at " << edge.x << "," << edge.y << " is "
            << Describe(PixelAt(shot, edge.x, edge.y));
    }
    // (1, 1) and (38, 28) sit just inside the frame; fill there shows the frame is one pixel wide.
    for (const wxPoint& inside : {wxPoint(1, 1), wxPoint(kWidth - 2, kHeight - 2)}) {
        EXPECT_TRUE(Near(PixelAt(shot, inside.x, inside.y), kFill))
            << "one pixel wide, at " << inside.x << "," << inside.y;
    }
}

// Whichever of the background piece and the background colour is set last is what the uncovered
// part shows.
TEST_F(KbBitmapButtonTest, BackgroundPieceAndColourFillReplaceEachOther) {
    KbBitmapButton* button = MakeButton(42, wxPoint(20, 20));
    // The picture covers the left half only; the right half shows what is
    // under it.
    button->set_normal_bitmap(NewSolid(kWidth / 2, kHeight, kNormal));
    button->set_background(Solid(kWidth, kHeight, kPiece));
    ShowFrame();
    // right is 30, in the uncovered half from x 20 to 39. kWidth / 4 is 10, on the 20-pixel-wide
    // picture.
    const int right = kWidth * 3 / 4;
    EXPECT_TRUE(WaitForPixel(button, right, kHeight / 2, kPiece));
    EXPECT_TRUE(WaitForPixel(button, kWidth / 4, kHeight / 2, kNormal));

    button->SetBackgroundColour(kFill);
    // Refresh is called after each change so a repaint happens before the pixel is read.
    button->Refresh();
    EXPECT_TRUE(WaitForPixel(button, right, kHeight / 2, kFill));

    button->set_background(Solid(kWidth, kHeight, kPiece));
    button->Refresh();
    EXPECT_TRUE(WaitForPixel(button, right, kHeight / 2, kPiece));
}

}  // namespace
