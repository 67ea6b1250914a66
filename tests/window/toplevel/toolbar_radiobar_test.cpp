// The toolbar and the view switch bar on a frame of their own: where their
// buttons sit, what they paint and which commands they send.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <memory>
#include <vector>

#include "src/foundation/custom_events.h"
#include "src/foundation/image_util.h"
#include "src/window/base/kb_bitmap_button.h"
#include "src/window/base/pv_button.h"
#include "src/window/toplevel/download_radio_bar.h"
#include "src/window/toplevel/kb_tool_bar.h"
#include "src/window/toplevel/main_app.h"
#include "tests/support/gui_wait.h"
#include "tests/window/toplevel/toplevel_test_support.h"

namespace {

using apptest::ClickWithMouse;

// Stands in for the task window (id 2006): records the commands it gets.
class CommandRecorder : public wxWindow {
  public:
    // Every menu command this window handles is appended by id in arrival order, and repeats are
    // kept, so a button that sends twice shows up as two entries.
    explicit CommandRecorder(wxWindow* parent) : wxWindow(parent, 2006) {
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { commands.push_back(e.GetId()); });
    }
    // Each test clears this before a click and compares it with a one-element vector, so a missing
    // send, a repeated send or a wrong id all fail.
    std::vector<int> commands;
};

// Expected sizes and positions come from the same picture files the bars use, so the checks follow
// the skin rather than fixed numbers.
wxBitmap Skin(const wxString& name) {
    return ImageUtil::GetBitmapResource(name, wxBITMAP_TYPE_PNG);
}

// Each test builds a fresh frame, panel and recorder. Toolbar clicks arrive at the recorder, and
// the view bar's announcements arrive at the frame.
class ToolbarAndViewBar : public testing::Test {
  protected:
    // The skin handlers must be registered before the first picture is loaded. An ASSERT failing
    // here ends the test before its body runs.
    void SetUp() override {
        RegisterSkinHandlers();
        // Built as the main frame builds it: one background, pieces at the
        // layout's rectangles.
        background = Skin("image/base/background.png");
        ASSERT_TRUE(background.IsOk()) << "the skin is not staged beside the program";
        frame = new wxFrame(nullptr, wxID_ANY, "bars", wxPoint(40, 40), wxSize(900, 600));
        panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(900, 600));
        recorder = new CommandRecorder(panel);
        // The recorder is pushed to the bottom-left corner, below both bars, so no simulated click
        // can land on it.
        recorder->SetSize(0, 580, 10, 10);
        wxTheApp->SetTopWindow(frame);
        // The view bar's announcement is a command event, so it travels up through the panel to
        // the frame; only its id is kept.
        frame->Bind(wxEventTypeTag<wxCommandEvent>(wxEVT_SELECT_CONVERT_OUTPUTTYPE),
                    [this](wxCommandEvent& e) { announced.push_back(e.GetId()); });
    }
    // A top-level window's Destroy takes effect at idle time, so the loop is run briefly to make
    // the frame really go before the next test builds its own.
    void TearDown() override {
        frame->Destroy();
        testsupport::Settle(50);
    }

    // The toolbar takes an 860-wide strip from the background's top-left corner. The default
    // height of 64 is the one the position and picture tests assume; a smaller height is used to
    // test centring.
    KbToolBar* MakeToolBar(int height = 64) {
        const wxBitmap piece =
            ImageUtil::GetBackgroundImageFromPosition(background, 0, 0, 860, height);
        auto* bar = new KbToolBar(piece, panel, 2003, wxPoint(0, 0));
        bar->SetSize(piece.GetSize());
        bar->CreateButtonBackground();
        return bar;
    }

    // The background must be set before Create. The piece is cut from the same rectangle the bar
    // is placed at, so the painted bar lines up with the frame's background.
    DownloadRadioBar* MakeRadioBar() {
        auto* bar = new DownloadRadioBar;
        bar->SetBackground(ImageUtil::GetBackgroundImageFromPositionP(background, 12, 76, 174, 74));
        bar->Create(panel, 2004, wxPoint(12, 76), wxTAB_TRAVERSAL | wxBORDER_NONE);
        return bar;
    }

    // Clicks and screen grabs only make sense once the frame is really on screen and has had 150
    // ms to paint.
    void ShowAndSettle() {
        frame->Show();
        testsupport::WaitFor([this] { return frame->IsShownOnScreen(); });
        testsupport::Settle(150);
    }

    // As a member, this is built before SetUp and destroyed after TearDown, so the program path
    // points at the staged folder for the whole test.
    apptest::StageAsInstallFolder stage;
    wxBitmap background;
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    CommandRecorder* recorder = nullptr;
    std::vector<int> announced;
};

// Index i names the pictures of button i as ButtonsOf returns them.
const char* const kStems[] = {"new-task", "download", "pause", "delete", "clear-all"};

std::vector<KbBitmapButton*> ButtonsOf(KbToolBar* bar) {
    return {bar->GetNewButton(), bar->GetDownloadButton(), bar->GetPauseButton(),
            bar->GetDeleteButton(), bar->GetClearAllButton()};
}

// The first button is at x 199, and each next one starts one pixel before the previous one's right
// edge. For example, an 80-wide first picture puts the second at 199 + 79 = 278. The y is (64 - h)
// / 2, so a 40-high picture sits at 12. The bar keeps the piece's 860x64 size.
TEST_F(ToolbarAndViewBar, ToolbarButtonsStartAt199AndOverlapTheirLeftNeighbourByOnePixel) {
    KbToolBar* bar = MakeToolBar();
    int x = 199;
    const std::vector<KbBitmapButton*> buttons = ButtonsOf(bar);
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(kStems[i]);
        const wxBitmap normal = Skin(wxString("image/toolbar/") + kStems[i] + "-normal.png");
        EXPECT_EQ(buttons[i]->GetPosition(), wxPoint(x, (64 - normal.GetHeight()) / 2));
        EXPECT_EQ(buttons[i]->GetSize(), normal.GetSize());
        x += normal.GetWidth() - 1;
    }
    EXPECT_EQ(bar->GetSize(), wxSize(860, 64));
}

// Checking y of -1 for every button relies on each normal picture being as high as the new-task
// one.
TEST_F(ToolbarAndViewBar, ToolbarShorterThanItsButtonsPlacesThemAtTheTruncatedHalf) {
    const int imageHeight = Skin("image/toolbar/new-task-normal.png").GetHeight();
    // A difference of -3 gives -1 (toward zero), not -2.
    KbToolBar* bar = MakeToolBar(imageHeight - 3);
    for (KbBitmapButton* button : ButtonsOf(bar)) EXPECT_EQ(button->GetPosition().y, -1);
}

// Each click goes through the real pointer. The test waits up to 3 s for the first command, then
// 50 ms more to catch a second one, and requires exactly the id expected for that button, in
// kStems order.
TEST_F(ToolbarAndViewBar, EachToolbarButtonSendsExactlyItsCommandToTheTaskWindow) {
    KbToolBar* bar = MakeToolBar();
    ShowAndSettle();
    const std::vector<KbBitmapButton*> buttons = ButtonsOf(bar);
    const int expected[] = {2013, 2014, 2015, 2016, 2018};
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(kStems[i]);
        recorder->commands.clear();
        ClickWithMouse(buttons[i]);
        testsupport::WaitFor([this] { return !recorder->commands.empty(); }, 3000);
        testsupport::Settle(50);
        EXPECT_EQ(recorder->commands, std::vector<int>{expected[i]});
    }
}

TEST_F(ToolbarAndViewBar, ToolbarShowsItsPieceWithEachButtonDrawnOverTheSamePiece) {
    KbToolBar* bar = MakeToolBar();
    bar->GetPauseButton()->Disable();
    ShowAndSettle();

    // What the strip must look like: the toolbar piece, each button's picture
    // over it (a disabled button shows its pressed picture).
    wxBitmap expected = ImageUtil::GetBackgroundImageFromPosition(background, 0, 0, 860, 64);
    {
        // The final true draws each picture with its transparency over the strip. Releasing the
        // bitmap from the DC before ConvertToImage is what makes the drawing visible in the
        // converted image.
        wxMemoryDC dc(expected);
        const std::vector<KbBitmapButton*> buttons = ButtonsOf(bar);
        for (size_t i = 0; i < buttons.size(); ++i) {
            const wxString state = buttons[i] == bar->GetPauseButton() ? "-pressed" : "-normal";
            dc.DrawBitmap(Skin(wxString("image/toolbar/") + kStems[i] + state + ".png"),
                          buttons[i]->GetPosition(), true);
        }
        dc.SelectObject(wxNullBitmap);
    }
    // Keep the pointer off the buttons, so none shows its hover picture.
    wxUIActionSimulator().MouseMove(frame->GetScreenPosition() + wxPoint(5, 300));
    // Painting may lag, so the screen is grabbed again until no pixel differs or the wait ends;
    // the count is taken once more only to report it.
    bool same = testsupport::WaitFor([&] {
        return apptest::CountDifferentPixels(apptest::GrabWindow(bar), expected.ConvertToImage()) ==
               0;
    });
    EXPECT_TRUE(same) << apptest::CountDifferentPixels(apptest::GrabWindow(bar),
                                                       expected.ConvertToImage())
                      << " pixels differ";
}

// The bar takes exactly its piece's rectangle. Only the downloading tab is shown and selected, at
// the bar's origin. The library tab sits 2 pixels below it, hidden, and the group's active index
// is 0.
TEST_F(ToolbarAndViewBar, RadioBarTakesItsPieceSizeAndShowsOnlyTheSelectedDownloadingTab) {
    DownloadRadioBar* bar = MakeRadioBar();
    ShowAndSettle();
    EXPECT_EQ(bar->GetRect(), wxRect(12, 76, 174, 74));
    PvButton* downloading = bar->GetDownloadingButton();
    PvButton* library = bar->GetLibraryButton();
    EXPECT_EQ(downloading->GetPosition(), wxPoint(0, 0));
    EXPECT_TRUE(downloading->GetValue());
    EXPECT_TRUE(downloading->IsShown());
    EXPECT_EQ(library->GetPosition(), wxPoint(0, downloading->GetSize().y + 2));
    EXPECT_FALSE(library->IsShown());
    EXPECT_EQ(bar->GetButtonGroup()->GetActiveIndex(), 0);
}

// Clicking the tab that is already selected must send nothing within 150 ms. The library tab, once
// shown and clicked, must announce 321 exactly once and take the selection from the downloading
// tab.
TEST_F(ToolbarAndViewBar, PressingTheSelectedTabAnnouncesNothingAndAnotherTabAnnouncesItsId) {
    DownloadRadioBar* bar = MakeRadioBar();
    ShowAndSettle();
    ClickWithMouse(bar->GetDownloadingButton());
    testsupport::Settle(150);
    EXPECT_TRUE(announced.empty());

    // The library tab is hidden in the program; shown here it announces
    // itself once and becomes the selected tab.
    bar->GetLibraryButton()->Show();
    testsupport::Settle(100);
    ClickWithMouse(bar->GetLibraryButton());
    testsupport::WaitFor([this] { return !announced.empty(); }, 3000);
    EXPECT_EQ(announced, std::vector<int>{321});
    EXPECT_TRUE(bar->GetLibraryButton()->GetValue());
    EXPECT_FALSE(bar->GetDownloadingButton()->GetValue());
}

}  // namespace
