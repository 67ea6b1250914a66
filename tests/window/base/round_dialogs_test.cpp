// The two shaped skinned dialogs behave alike: each is tested through one typed
// suite. Face and close button placement, dragging by the title band and by the
// title label, closing modal and modeless, and the reported missing background.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "src/window/base/pv_round_dialog.h"
#include "src/window/base/tw_button.h"
#include "src/window/base/tw_round_dialog.h"
#include "src/window/base/tw_title_label.h"
#include "tests/support/gui_wait.h"
#include "tests/window/base/more_controls_test_util.h"

namespace {

using namespace more_controls_test;

// Runs one typed suite over PvRoundDialog and TwRoundDialog, both built from a face picture and
// three small pictures. It checks that the size comes from the face, that the close button and the
// title label are placed, and that a press in the top band (rows up to 25) or on the title label
// drags the dialog while a press below does not. It also checks that the close button ends a modal
// run with 101 and destroys a modeless dialog, that class-name creation takes pictures before
// Create, and that a missing or broken face asserts and creates nothing. TearDown destroys any
// dialog left over, parking the pointer first if it was shown.
const wxColour kFace(60, 90, 140);
const wxColour kClose(220, 60, 60);
const wxColour kCloseHover(250, 120, 120);
const wxPoint kDialogAt(200, 150);

template <typename Dialog>
class RoundDialogTest : public testing::Test {
  protected:
    void TearDown() override {
        if (wxGetMouseState().LeftIsDown()) ReleaseLeft();
        if (dialog != nullptr) {
            // Parks the pointer so that it is not left over the dialog while it is destroyed.
            if (dialog->IsShown()) ParkPointer();
            dialog->Destroy();
        }
        Drain();
    }

    Dialog* Make(int width = 300, int height = 200, const wxString& title = "Skinned dialog") {
        // NewSolid allocates each picture. The face gives the dialog's size, and the close
        // pictures 20x16 give the close button's size.
        dialog = new Dialog(NewSolid(width, height, kFace), NewSolid(20, 16, kClose),
                            NewSolid(20, 16, kCloseHover), NewSolid(20, 16, *wxBLACK), nullptr,
                            wxID_ANY, title, kDialogAt);
        return dialog;
    }

    void Show() {
        dialog->Show();
        ASSERT_TRUE(testsupport::WaitFor([&] { return dialog->IsShownOnScreen(); }));
        // Whatever the pointer was left over (a close button) is no business
        // of this test.
        ParkPointer();
        ASSERT_TRUE(WaitForWindowPixel(dialog, wxPoint(150, 150), kFace));
    }

    // A weak reference becomes nullptr once the dialog is destroyed, which TearDown and the
    // modeless close test rely on.
    wxWeakRef<Dialog> dialog;
};

using DialogTypes = testing::Types<PvRoundDialog, TwRoundDialog>;
TYPED_TEST_SUITE(RoundDialogTest, DialogTypes);

TYPED_TEST(RoundDialogTest, FaceSizeTitleAndCloseButtonComeFromThePictures) {
    TypeParam* dialog = this->Make(300, 200, "Skinned dialog");
    EXPECT_EQ(wxSize(300, 200), dialog->GetSize());
    // By default the close button sits 10 pixels in from the right and 2 down: 300 - 10 - 20 =
    // 270.
    EXPECT_EQ(wxPoint(270, 2), dialog->GetCloseButton()->GetPosition());
    EXPECT_EQ(wxSize(20, 16), dialog->GetCloseButton()->GetSize());
    EXPECT_EQ(101, dialog->GetCloseButton()->GetId());
    TwTitleLabel* title = dialog->GetTitleLabel();
    EXPECT_EQ(wxPoint(10, 5), title->GetPosition());
    EXPECT_EQ("Skinned dialog", title->GetLabelContent());
    EXPECT_EQ(*wxWHITE, title->GetLabelColour());
    EXPECT_EQ(wxFONTWEIGHT_BOLD, title->GetLabelFont().GetWeight());
    EXPECT_EQ(dialog, title->GetTopWindow());

    this->Show();
    EXPECT_EQ(kDialogAt, dialog->ClientToScreen(wxPoint(0, 0)));
    EXPECT_TRUE(WaitForWindowPixel(dialog->GetCloseButton(), wxPoint(10, 8), kClose));
    EXPECT_TRUE(Near(WindowPixel(dialog, wxPoint(299, 199)), kFace));
    EXPECT_TRUE(Near(ScreenPixel(kDialogAt), kFace));
}

TYPED_TEST(RoundDialogTest, OtherPlacesGivenToTheConstructorAreKept) {
    // The last two sizes set the title label's place (30,12) and the close button's margin from
    // the top right (4,9): 400 - 4 - 24 = 372.
    this->dialog = new TypeParam(NewSolid(400, 150, kFace), NewSolid(24, 24, kClose), nullptr,
                                 nullptr, nullptr, wxID_ANY, "T", kDialogAt, nullptr, nullptr, 40,
                                 10, 0, wxSize(30, 12), wxSize(4, 9));
    EXPECT_EQ(wxPoint(400 - 4 - 24, 9), this->dialog->GetCloseButton()->GetPosition());
    EXPECT_EQ(wxPoint(30, 12), this->dialog->GetTitleLabel()->GetPosition());
}

TYPED_TEST(RoundDialogTest, PressInTheTitleBandDragsTheDialogWithThePointer) {
    TypeParam* dialog = this->Make();
    this->Show();
    const wxPoint before = dialog->GetPosition();
    MovePointerTo(dialog, wxPoint(150, 25));  // the band's last row
    PressLeft();
    // The press in the band takes the mouse capture, which the release must give back.
    EXPECT_TRUE(dialog->HasCapture());
    // Steps are measured from the real pointer position, so the dialog must move by exactly each
    // step.
    const wxPoint start = wxGetMousePosition();
    for (const wxPoint& step : {wxPoint(35, 20), wxPoint(-60, 90)}) {
        MovePointer(start + step);
        EXPECT_TRUE(testsupport::WaitFor([&] { return dialog->GetPosition() == before + step; }))
            << "dialog at " << dialog->GetPosition().x << "," << dialog->GetPosition().y;
    }
    ReleaseLeft();
    EXPECT_FALSE(dialog->HasCapture());
    const wxPoint after = dialog->GetPosition();
    MovePointer(wxGetMousePosition() + wxPoint(20, 20));
    PressLeft();
    ReleaseLeft();
    // Once released, a further press and release must not move the dialog.
    EXPECT_EQ(after, dialog->GetPosition());
}

TYPED_TEST(RoundDialogTest, PressBelowTheTitleBandDragsNothing) {
    TypeParam* dialog = this->Make();
    this->Show();
    const wxPoint before = dialog->GetPosition();
    // One row below the last row of the band: no capture, no movement.
    MovePointerTo(dialog, wxPoint(150, 26));
    PressLeft();
    EXPECT_FALSE(dialog->HasCapture());
    MovePointer(wxGetMousePosition() + wxPoint(40, 30));
    ReleaseLeft();
    EXPECT_EQ(before, dialog->GetPosition());
}

TYPED_TEST(RoundDialogTest, DraggingTheTitleLabelMovesTheDialog) {
    TypeParam* dialog = this->Make();
    this->Show();
    const wxPoint before = dialog->GetPosition();
    MovePointerTo(dialog->GetTitleLabel(), wxPoint(4, 4));
    PressLeft();
    MovePointer(wxGetMousePosition() + wxPoint(50, 70));
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return dialog->GetPosition() == before + wxPoint(50, 70); }));
    ReleaseLeft();
}

TYPED_TEST(RoundDialogTest, CloseButtonEndsAModalRunWith101) {
    TypeParam* dialog = this->Make();
    int stage = 0;
    // Clicks the close button once the modal loop runs; a watchdog ends the loop
    // with -1 should the click not get through.
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (stage == 0 && dialog->IsShownOnScreen()) {
            stage = 1;
            // stage limits the timer, which fires every 50 ms, to a single click.
            ClickAt(dialog->GetCloseButton(), wxPoint(10, 8));
        }
    });
    driver.Start(50);
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (dialog->IsModal()) dialog->EndModal(-1);
    });
    // The watchdog ends a stuck modal loop after 20 seconds with -1, which fails the comparison
    // below.
    watchdog.StartOnce(20000);
    EXPECT_EQ(101, dialog->ShowModal());
    driver.Stop();
    watchdog.Stop();
}

TYPED_TEST(RoundDialogTest, CloseButtonDestroysAModelessDialog) {
    TypeParam* dialog = this->Make();
    this->Show();
    ClickAt(dialog->GetCloseButton(), wxPoint(10, 8));
    // Only the weak reference turning nullptr shows the dialog was destroyed.
    EXPECT_TRUE(testsupport::WaitFor([&] { return this->dialog == nullptr; }));
}

TYPED_TEST(RoundDialogTest, MadeByClassNameItTakesItsPicturesBeforeCreate) {
    // Created through the class info, the dialog has no window yet, so the pictures can still be
    // set before Create.
    wxObject* made = wxCreateDynamicObject(TypeParam::ms_classInfo.GetClassName());
    ASSERT_NE(nullptr, made);
    auto* dialog = wxDynamicCast(made, TypeParam);
    ASSERT_NE(nullptr, dialog);
    this->dialog = dialog;
    dialog->SetFacePictures(NewSolid(240, 120, kFace), NewSolid(16, 16, kClose), nullptr, nullptr);
    ASSERT_TRUE(dialog->Create(nullptr, wxID_ANY, "By name", kDialogAt));
    EXPECT_EQ(wxSize(240, 120), dialog->GetSize());
    // The same right-edge rule as the default: 240 - 10 - 16 = 214.
    EXPECT_EQ(wxPoint(240 - 10 - 16, 2), dialog->GetCloseButton()->GetPosition());
}

TYPED_TEST(RoundDialogTest, MissingOrBrokenBackgroundIsReportedAndNothingIsCreated) {
    const std::string name = wxString(TypeParam::ms_classInfo.GetClassName()).utf8_string();
    struct Case {
        wxBitmap* background;
        std::string message;
    };
    const Case cases[] = {
        {nullptr, name + "::Create():background != NULL failed"},
        {new wxBitmap(), name + "::Create():background->IsOk() failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The recorder collects the assertion messages raised while the dialog is constructed.
        AssertRecorder recorder;
        auto* dialog = new TypeParam(c.background, NewSolid(16, 16, kClose), nullptr, nullptr,
                                     nullptr, wxID_ANY, "T", kDialogAt);
        EXPECT_TRUE(recorder.Saw(c.message));
        // No native window was made, so the object is deleted directly instead of through Destroy.
        EXPECT_EQ(nullptr, dialog->GetHandle());
        EXPECT_EQ(nullptr, dialog->GetCloseButton());
        delete dialog;
    }
}

}  // namespace
