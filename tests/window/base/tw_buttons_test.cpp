// The five-image button and the decoration button: real pointer gestures, the
// look of each state on the screen, enabling, the background piece and the
// reported caller errors.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <memory>

#include "src/window/base/tw_button.h"
#include "src/window/base/tw_decoration_button.h"
#include "tests/support/gui_wait.h"
#include "tests/window/base/more_controls_test_util.h"

namespace {

using namespace more_controls_test;

// Five distinct solid colours, one per picture, so a single sampled screen pixel tells which
// picture a button is showing.
const wxColour kNormal(10, 10, 200);
const wxColour kHover(10, 200, 10);
const wxColour kPressed(200, 10, 10);
const wxColour kDisabled(120, 120, 0);
const wxColour kFocus(0, 120, 120);

// Every button made by the fixture helpers gets this id; the panel's recorder stores it to confirm
// that a command came from that button.
constexpr int kButtonId = 4711;
// Panel position of the fixture's buttons; kButtonSize matches the 60x30 pictures the helpers pass
// in.
const wxPoint kButtonAt(40, 30);
const wxSize kButtonSize(60, 30);
// Button-local point used by the tests that press only once per button.
const wxPoint kInside(30, 15);
// Two presses in quick succession at nearly the same spot make a double-click,
// which the buttons do not treat as a press: consecutive presses alternate
// between these two points.
const wxPoint kInsideA(12, 8);
// The gesture loop uses kInsideA on even rounds and kInsideB on odd ones, so no two consecutive
// runs press at the same spot.
const wxPoint kInsideB(48, 22);

// Buttons are created on the shared panel, and every wxEVT_BUTTON that reaches the panel is
// recorded with its id and sender, in the order it arrives.
class TwButtonsTest : public HostFrameTest {
  protected:
    void SetUp() override {
        HostFrameTest::SetUp();
        // Bound on the panel because the buttons' commands travel up to their parent; one entry is
        // recorded per command that gets here.
        panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            clicks.push_back(event.GetId());
            senders.push_back(event.GetEventObject());
        });
    }

    // The normal, hover and pressed pictures are 60x30 solids, with no background piece and no
    // focus picture; a null disabled picture leaves a disabled button showing its normal picture,
    // as the disabled test checks.
    TwButton* MakeTwButton(wxBitmap* disabled = nullptr) {
        return new TwButton(nullptr, NewSolid(60, 30, kNormal), NewSolid(60, 30, kHover),
                            NewSolid(60, 30, kPressed), panel, kButtonId, kButtonAt, nullptr,
                            disabled);
    }

    // The constructor takes only the normal picture; the other looks are filled in by slot
    // afterwards, and a null disabled slot falls back to the normal picture.
    TWDecorationButton* MakeDecorationButton(wxBitmap* disabled = nullptr) {
        auto* button =
            new TWDecorationButton(NewSolid(60, 30, kNormal), panel, kButtonId, kButtonAt);
        button->SetBackground(TWDecorationButton::kSlotCurrent, NewSolid(60, 30, kHover));
        button->SetBackground(TWDecorationButton::kSlotPressed, NewSolid(60, 30, kPressed));
        button->SetBackground(TWDecorationButton::kSlotDisabled, disabled);
        return button;
    }

    // Leaves the button with the pointer far away.
    void Outside() { MovePointerTo(panel, wxPoint(300, 250)); }

    // Parallel to senders: entry i of both lists belongs to the same command.
    std::vector<int> clicks;
    std::vector<wxObject*> senders;
    // Borrowed by buttons, so it must outlive the frame.
    wxBitmap background;
};

// One gesture over a button and what each kind of button ends with.
struct Gesture {
    // Used as the SCOPED_TRACE label for failures.
    const char* name;
    // Performs the gesture at a button-local point; panel is the target when the pointer has to go
    // far away.
    void (*run)(wxWindow* button, wxWindow* panel, const wxPoint& at);
    // The expected number of commands, the same for both kinds of button.
    size_t clicks;
    // State the five-image button must end in, with tw_look the colour it must show.
    int tw_state;
    wxColour tw_look;
    // The decoration button's expectations differ from the five-image button's only after a full
    // click, where it ends released and shows its normal picture instead of hover.
    int decoration_state;
    wxColour decoration_look;
};

// A full click with the pointer staying on the button, the only gesture in the table that yields a
// command.
void EnterPressRelease(wxWindow* button, wxWindow*, const wxPoint& at) {
    MovePointerTo(button, at);
    PressLeft();
    ReleaseLeft();
}

// Press, wander off, come back and release over the button: no command, and the button ends
// hovered.
void PressLeaveComeBackRelease(wxWindow* button, wxWindow* panel, const wxPoint& at) {
    MovePointerTo(button, at);
    PressLeft();
    MovePointerTo(panel, wxPoint(300, 250));
    MovePointerTo(button, at);
    ReleaseLeft();
}

// Pressed on the button, released far away: the release still reaches the
// button (the toolkit keeps the pointer's events with the pressed window).
void PressLeaveReleaseOutside(wxWindow* button, wxWindow* panel, const wxPoint& at) {
    MovePointerTo(button, at);
    PressLeft();
    MovePointerTo(panel, wxPoint(300, 250));
    ReleaseLeft();
}

// The same release far away, as it arrives when the pointer's leave never
// reached the button.
void PressThenReleaseFarAway(wxWindow* button, wxWindow*, const wxPoint& at) {
    MovePointerTo(button, at);
    PressLeft();
    // Built by hand and delivered straight to the button's handler, so no leave event comes before
    // it; an offset of 250,200 from `at` lies far outside the 60x30 button.
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(at + wxPoint(250, 200));
    up.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(up);
}

void EnterOnly(wxWindow* button, wxWindow*, const wxPoint& at) { MovePointerTo(button, at); }

// Leaves the left button held down; the gesture loop releases it afterwards.
void PressOnly(wxWindow* button, wxWindow*, const wxPoint& at) {
    MovePointerTo(button, at);
    PressLeft();
}

void EnterAndLeave(wxWindow* button, wxWindow* panel, const wxPoint& at) {
    MovePointerTo(button, at);
    MovePointerTo(panel, wxPoint(300, 250));
}

// A release the button never saw a press for (the press went elsewhere).
void ReleaseWithoutPress(wxWindow* button, wxWindow*, const wxPoint& at) {
    MovePointerTo(button, at);
    // Delivered directly with no press before it; it must neither click nor change the hover
    // state.
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(at);
    up.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(up);
}

// One row per gesture, with the click count, state and colour expected from each kind of button.
const Gesture kGestures[] = {
    {"EnterPressRelease", EnterPressRelease, 1, TwButton::kHover, kHover,
     TWDecorationButton::kReleased, kNormal},
    {"PressLeaveComeBackRelease", PressLeaveComeBackRelease, 0, TwButton::kHover, kHover,
     TWDecorationButton::kHover, kHover},
    {"PressLeaveReleaseOutside", PressLeaveReleaseOutside, 0, TwButton::kNormal, kNormal,
     TWDecorationButton::kNormal, kNormal},
    {"PressThenReleaseFarAway", PressThenReleaseFarAway, 0, TwButton::kNormal, kNormal,
     TWDecorationButton::kNormal, kNormal},
    {"EnterOnly", EnterOnly, 0, TwButton::kHover, kHover, TWDecorationButton::kHover, kHover},
    {"PressOnly", PressOnly, 0, TwButton::kPressed, kPressed, TWDecorationButton::kPressed,
     kPressed},
    {"EnterAndLeave", EnterAndLeave, 0, TwButton::kNormal, kNormal, TWDecorationButton::kNormal,
     kNormal},
    {"ReleaseWithoutPress", ReleaseWithoutPress, 0, TwButton::kHover, kHover,
     TWDecorationButton::kHover, kHover},
};

// Each gesture runs on a freshly made button of each kind: 8 gestures times 2 kinds give 16 runs,
// and `round` alternates the press point across them.
TEST_F(TwButtonsTest, GesturesGiveClicksStatesAndLooks) {
    int round = 0;
    for (const Gesture& gesture : kGestures) {
        SCOPED_TRACE(gesture.name);
        for (int kind = 0; kind < 2; ++kind) {
            const wxPoint at = round++ % 2 == 0 ? kInsideA : kInsideB;
            SCOPED_TRACE(kind == 0 ? "TwButton" : "TWDecorationButton");
            clicks.clear();
            senders.clear();
            TwButton* tw = nullptr;
            TWDecorationButton* decoration = nullptr;
            wxWindow* button = nullptr;
            if (kind == 0) {
                button = tw = MakeTwButton();
            } else {
                button = decoration = MakeDecorationButton();
            }
            ShowFrame();
            // Waiting for the normal colour first ensures the button has been painted on screen
            // before the gesture, so the later pixel check compares against a real repaint.
            ASSERT_TRUE(WaitForWindowPixel(button, at, kNormal));

            gesture.run(button, panel, at);
            Drain();

            // The count is checked first; the id and sender are checked only when a command
            // arrived.
            EXPECT_EQ(gesture.clicks, clicks.size());
            if (!clicks.empty()) {
                EXPECT_EQ(kButtonId, clicks[0]);
                EXPECT_EQ(button, senders[0]);
            }
            const int state = tw != nullptr ? tw->GetState() : decoration->GetState();
            EXPECT_EQ(tw != nullptr ? gesture.tw_state : gesture.decoration_state, state);
            const wxColour look = tw != nullptr ? gesture.tw_look : gesture.decoration_look;
            EXPECT_TRUE(WaitForWindowPixel(button, at, look))
                << "shows " << Describe(WindowPixel(button, at)) << ", wanted " << Describe(look);

            // PressOnly leaves the button held; releasing it here makes the next run start with
            // the mouse button up.
            if (wxGetMouseState().LeftIsDown()) ReleaseLeft();
            Outside();
            // Drain after Destroy processes what is still pending, so the next button, made at the
            // same spot, starts without this one's leftovers.
            button->Destroy();
            Drain();
        }
    }
}

// event.Skip() lets the fixture's recorder handle the same command as well, which is why the click
// count is still 1.
TEST_F(TwButtonsTest, TwButtonClickHandlerRunsBeforeTheButtonShowsHover) {
    TwButton* button = MakeTwButton();
    int stateDuringClick = -1;
    panel->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        stateDuringClick = button->GetState();
        event.Skip();
    });
    ShowFrame();
    ClickAt(button, kInside);
    EXPECT_EQ(1u, clicks.size());
    // The handler ran while the button was still pressed; hover is the state it holds once the
    // click is over.
    EXPECT_EQ(TwButton::kPressed, stateDuringClick);
    EXPECT_EQ(TwButton::kHover, button->GetState());
}

// Unlike the five-image button, the decoration button is already released when its handler runs; a
// second press at kInsideB, away from the first, counts as a new press and yields the second
// command.
TEST_F(TwButtonsTest, DecorationButtonIsReleasedBeforeItsClickAndPressesAgain) {
    TWDecorationButton* button = MakeDecorationButton();
    int stateDuringClick = -1;
    panel->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        stateDuringClick = button->GetState();
        event.Skip();
    });
    ShowFrame();
    ClickAt(button, kInsideA);
    EXPECT_EQ(TWDecorationButton::kReleased, stateDuringClick);
    EXPECT_EQ(TWDecorationButton::kReleased, button->GetState());
    EXPECT_TRUE(WaitForWindowPixel(button, kInsideA, kNormal));
    MovePointerTo(button, kInsideB);
    PressLeft();
    EXPECT_EQ(TWDecorationButton::kPressed, button->GetState());
    EXPECT_TRUE(WaitForWindowPixel(button, kInsideB, kPressed));
    ReleaseLeft();
    EXPECT_EQ(2u, clicks.size());
}

// Four combinations of button kind and disabled picture; a disabled button must swallow a real
// click and, once enabled again, show hover or normal.
TEST_F(TwButtonsTest, DisabledButtonsShowTheirDisabledPictureOrElseTheNormalOneAndSendNothing) {
    struct Case {
        bool decoration;
        bool with_disabled_picture;
        wxColour look;
    };
    const Case cases[] = {{false, true, kDisabled},
                          {false, false, kNormal},
                          {true, true, kDisabled},
                          {true, false, kNormal}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "decoration " << c.decoration << ", disabled picture "
                                        << c.with_disabled_picture);
        // A null disabled picture means the button keeps drawing its normal one while disabled.
        wxBitmap* disabled = c.with_disabled_picture ? NewSolid(60, 30, kDisabled) : nullptr;
        wxWindow* button = c.decoration ? static_cast<wxWindow*>(MakeDecorationButton(disabled))
                                        : MakeTwButton(disabled);
        ShowFrame();
        button->Enable(false);
        EXPECT_TRUE(WaitForWindowPixel(button, kInside, c.look))
            << "shows " << Describe(WindowPixel(button, kInside));
        ClickAt(button, kInside);
        EXPECT_TRUE(clicks.empty());
        button->Enable(true);
        // Either look is accepted, since the pointer still rests on the button after the click.
        EXPECT_TRUE(testsupport::WaitFor([&] {
            const wxColour look = WindowPixel(button, kInside);
            return Near(look, kHover) || Near(look, kNormal);
        }));
        Outside();
        button->Destroy();
        Drain();
    }
}

// The five-image button's Enable returns true only for a real change, here enabled to disabled;
// the decoration button returns true for every call, even enabling an enabled button or disabling
// twice.
TEST_F(TwButtonsTest, EnableReportsAChangeOnlyForTheFiveImageButton) {
    TwButton* tw = MakeTwButton();
    auto* decoration =
        new TWDecorationButton(NewSolid(20, 20, kNormal), panel, wxID_ANY, wxPoint(200, 30));
    EXPECT_FALSE(tw->Enable(true));
    EXPECT_TRUE(tw->Enable(false));
    EXPECT_FALSE(tw->Enable(false));
    EXPECT_TRUE(decoration->Enable(true));
    EXPECT_TRUE(decoration->Disable());
    EXPECT_TRUE(decoration->Enable(false));
}

// The toolkit treats a child of a disabled window as disabled too; the decoration button must
// still draw its pressed picture, not its disabled one.
TEST_F(TwButtonsTest, ButtonsInsideADisabledParentKeepTheirEnabledLooks) {
    auto* box = new wxPanel(panel, wxID_ANY, wxPoint(20, 20), wxSize(200, 100));
    auto* decoration =
        new TWDecorationButton(NewSolid(60, 30, kNormal), box, wxID_ANY, wxPoint(10, 10));
    decoration->SetBackground(TWDecorationButton::kSlotPressed, NewSolid(60, 30, kPressed));
    decoration->SetBackground(TWDecorationButton::kSlotDisabled, NewSolid(60, 30, kDisabled));
    ShowFrame();
    box->Enable(false);
    decoration->SetState(TWDecorationButton::kPressed);
    decoration->Refresh();
    EXPECT_TRUE(WaitForWindowPixel(decoration, kInside, kPressed))
        << "shows " << Describe(WindowPixel(decoration, kInside));
}

// Both kinds take their size from the normal picture, 60x30 for the fixture's button and 33x17
// here, for GetSize and GetBestSize alike.
TEST_F(TwButtonsTest, ButtonsTakeTheSizeOfTheirNormalPicture) {
    TwButton* tw = MakeTwButton();
    auto* decoration =
        new TWDecorationButton(NewSolid(33, 17, kNormal), panel, wxID_ANY, wxPoint(200, 30));
    EXPECT_EQ(kButtonSize, tw->GetSize());
    EXPECT_EQ(kButtonSize, tw->GetBestSize());
    EXPECT_EQ(wxSize(33, 17), decoration->GetSize());
    EXPECT_EQ(wxSize(33, 17), decoration->GetBestSize());
}

// A background whose column x = 20 and row y = 10 are green, the rest dark.
wxBitmap StripedBackground(int width, int height) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 40, 40, 40);
    image.SetRGB(wxRect(20, 0, 1, height), 0, 255, 0);
    image.SetRGB(wxRect(0, 10, width, 1), 0, 255, 0);
    image.SetRGB(wxRect(99, 39, 1, 1), 255, 0, 0);  // last pixel of a piece at (20, 10)
    return wxBitmap(image);
}

// The button sits at (20,10), so background pixel (x,y) must appear at button point (x-20,y-10):
// the green column falls on button x 0, the green row on y 0, and red (99,39) on (79,29).
TEST_F(TwButtonsTest, TwButtonPaintsTheBackgroundPieceUnderItself) {
    background = StripedBackground(100, 40);
    // Transparent state pictures, so that only the piece is visible.
    auto* button = new TwButton(&background, NewInvisible(90, 35), nullptr, nullptr, panel,
                                wxID_ANY, wxPoint(20, 10));
    ShowFrame();
    const wxColour green(0, 255, 0);
    const wxColour dark(40, 40, 40);
    EXPECT_TRUE(WaitForWindowPixel(button, wxPoint(0, 5), green));
    EXPECT_TRUE(Near(WindowPixel(button, wxPoint(5, 0)), green));
    // (1,1) lies off both stripes, so it must show the dark fill, which rules out a piece shifted
    // by one pixel.
    EXPECT_TRUE(Near(WindowPixel(button, wxPoint(1, 1)), dark));
    EXPECT_TRUE(Near(WindowPixel(button, wxPoint(40, 20)), dark));
    EXPECT_TRUE(Near(WindowPixel(button, wxPoint(79, 29)), wxColour(255, 0, 0)));
}

// With a null background piece, the button's area is erased by the toolkit in the button's own
// background colour, not in the panel's.
TEST_F(TwButtonsTest, TwButtonWithoutBackgroundPieceIsErasedByTheToolkit) {
    panel->SetBackgroundColour(wxColour(250, 250, 0));
    auto* button = new TwButton(nullptr, NewInvisible(40, 20), nullptr, nullptr, panel, wxID_ANY,
                                wxPoint(20, 10));
    button->SetBackgroundColour(wxColour(0, 250, 250));
    frame->Show();
    EXPECT_TRUE(WaitForWindowPixel(button, wxPoint(5, 5), wxColour(0, 250, 250)));
}

// Each block checks the assertion text reported for a null or invalid normal picture; the first
// block also shows that such a creation leaves no native handle.
TEST_F(TwButtonsTest, MissingOrBrokenPicturesAreReportedWithTheirMessages) {
    {
        AssertRecorder recorder;
        auto* button = new TwButton(nullptr, nullptr, nullptr, nullptr, panel, wxID_ANY);
        EXPECT_TRUE(recorder.Saw("TwButton::Create():normal != NULL failed"));
        EXPECT_EQ(nullptr, button->GetHandle());
        delete button;
    }
    {
        AssertRecorder recorder;
        auto* button = new TwButton(nullptr, new wxBitmap(), nullptr, nullptr, panel, wxID_ANY);
        EXPECT_TRUE(recorder.Saw("TwButton::Create():normal->IsOk() failed"));
        delete button;
    }
    {
        AssertRecorder recorder;
        auto* button = new TWDecorationButton(nullptr, panel, wxID_ANY);
        EXPECT_TRUE(recorder.Saw("twDecorationButton::Create():normal != NULL failed"));
        delete button;
    }
    {
        AssertRecorder recorder;
        auto* button = new TWDecorationButton(new wxBitmap(), panel, wxID_ANY);
        EXPECT_TRUE(recorder.Saw("twDecorationButton::Create():normal->IsOk() failed"));
        delete button;
    }
    {
        // A state picture that is set but not valid is reported when it is drawn.
        auto* button = new TwButton(nullptr, NewSolid(60, 30, kNormal), new wxBitmap(), nullptr,
                                    panel, wxID_ANY, kButtonAt);
        // The broken picture is the hover one, so nothing is reported until the pointer enters and
        // the button repaints in that state.
        ShowFrame();
        AssertRecorder recorder;
        MovePointerTo(button, kInside);
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return recorder.Saw("TwButton::OnPaint():current->IsOk() failed"); }));
        Outside();
    }
}

// The button starts at x 150, past the 100-pixel-wide background, while y 10 is inside the
// 40-pixel height, so only the x check may fail.
TEST_F(TwButtonsTest, TwButtonOutsideItsBackgroundIsReported) {
    background = Solid(100, 40, wxColour(40, 40, 40));
    auto* button = new TwButton(&background, NewInvisible(30, 20), nullptr, nullptr, panel,
                                wxID_ANY, wxPoint(150, 10));
    AssertRecorder recorder;
    ShowFrame();
    button->Refresh();
    EXPECT_TRUE(testsupport::WaitFor([&] {
        return recorder.Saw("TwButton::OnPaint():(rect.x < width) && (rect.x >= 0) failed");
    }));
    EXPECT_FALSE(recorder.Saw("TwButton::OnPaint():(rect.y < height) && (rect.y >= 0) failed"));
    button->Destroy();
}

// Every later repeat of a pointer seen earlier becomes null, existing nulls stay null, and the
// count passed in comes back unchanged; a count of 0 or -1 touches no entry.
TEST(UniquePArrayTest, ClearsEveryRepeatOfAnEarlierPointer) {
    int a = 0;
    int b = 0;
    void* entries[] = {&a, &b, &a, nullptr, &b};
    EXPECT_EQ(5, UniquePArray(entries, 5));
    void* const expected[] = {&a, &b, nullptr, nullptr, nullptr};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(expected[i], entries[i]) << "entry " << i;

    void* untouched[] = {&a, &a};
    EXPECT_EQ(0, UniquePArray(untouched, 0));
    EXPECT_EQ(-1, UniquePArray(untouched, -1));
    EXPECT_EQ(&a, untouched[1]);
}

TEST_F(TwButtonsTest, DecorationButtonHoldingOneBitmapInSeveralSlotsFreesItOnce) {
    auto* shared = NewSolid(20, 20, kNormal);
    auto* button = new TWDecorationButton(shared, panel, wxID_ANY);
    // One bitmap now fills the normal slot and several background slots, and the check below shows
    // it in the current slot; the destructor must delete it only once.
    button->SetBackground(shared, shared, NewSolid(20, 20, kPressed), shared);
    button->SetBackground(TWDecorationButton::kSlotFocus, shared);
    EXPECT_EQ(shared, button->GetBackground(TWDecorationButton::kSlotCurrent));
    // A second delete of the same bitmap would abort the test program here.
    delete button;
}

}  // namespace
