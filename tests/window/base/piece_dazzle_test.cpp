// The bitmap-sized panel and the mask-shaped frame: their sizes come from their
// pictures, and the frame's transparent pixels are not part of the window: what
// lies behind shows through there.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/rawbmp.h>

#include "src/window/base/tw_dazzle_frame.h"
#include "src/window/base/tw_piece_window.h"
#include "tests/support/gui_wait.h"
#include "tests/window/base/more_controls_test_util.h"

namespace {

using namespace more_controls_test;

// Red behind and green in front, far enough apart that Near with its default tolerance never
// confuses them.
const wxColour kBehind(220, 30, 30);
const wxColour kFront(30, 200, 60);

using PieceWindowTest = HostFrameTest;

TEST_F(PieceWindowTest, TakesTheSizeOfItsBackgroundWhereverPlacedAndPaintsIt) {
    // A blue body with a yellow top-left pixel and a cyan bottom-right pixel, so the corners show
    // the picture is drawn whole, unscaled and unshifted.
    wxImage image(200, 120);
    image.SetRGB(wxRect(0, 0, 200, 120), 20, 60, 160);
    image.SetRGB(wxRect(0, 0, 1, 1), 250, 250, 0);
    image.SetRGB(wxRect(199, 119, 1, 1), 0, 250, 250);
    auto* piece = new TWPieceWindow(new wxBitmap(image));
    ASSERT_TRUE(piece->Create(panel, wxID_ANY, wxPoint(37, 11)));
    EXPECT_EQ(wxSize(200, 120), piece->GetSize());
    EXPECT_EQ(wxPoint(37, 11), piece->GetPosition());

    ShowFrame();
    // Waits only on the first corner; once it shows, the rest of that paint is checked directly.
    EXPECT_TRUE(WaitForWindowPixel(piece, wxPoint(0, 0), wxColour(250, 250, 0)));
    EXPECT_TRUE(Near(WindowPixel(piece, wxPoint(100, 60)), wxColour(20, 60, 160)));
    EXPECT_TRUE(Near(WindowPixel(piece, wxPoint(199, 119)), wxColour(0, 250, 250)));
}

TEST_F(PieceWindowTest, MissingOrBrokenBackgroundIsReportedAndNothingIsCreated) {
    {
        AssertRecorder recorder;
        TWPieceWindow piece;
        EXPECT_FALSE(piece.Create(panel, wxID_ANY));
        // The expected text must match Create's assertion message exactly, since Saw compares
        // whole strings.
        EXPECT_TRUE(recorder.Saw("twPieceWindow::Create():background != NULL failed"));
    }
    {
        AssertRecorder recorder;
        // A default-constructed wxBitmap is not OK, so this case reaches the second check.
        TWPieceWindow piece(new wxBitmap());
        EXPECT_FALSE(piece.Create(panel, wxID_ANY));
        EXPECT_TRUE(recorder.Saw("twPieceWindow::Create():background->IsOk() failed"));
    }
}

// Shaped frame -------------------------------------------------------------

// A 300 x 200 mask: its left 60 columns and a 40 x 40 hole at (150, 80) are in
// the transparent colour.
wxBitmap* NewMaskWithHoles() {
    wxImage image(300, 200);
    image.SetRGB(wxRect(0, 0, 300, 200), 0, 0, 0);
    // Columns 0..59 and the square 150..189 by 80..119 are magenta and become transparent; the
    // rest is black and stays part of the window.
    image.SetRGB(wxRect(0, 0, 60, 200), 255, 0, 255);
    image.SetRGB(wxRect(150, 80, 40, 40), 255, 0, 255);
    image.SetMaskColour(255, 0, 255);
    return new wxBitmap(image);
}

class DazzleFrameTest : public testing::Test {
  protected:
    void SetUp() override {
        // Covers screen 50..649 by 50..449, so it lies behind every pixel of a 300 x 200 frame
        // placed at (100, 100).
        behind = new wxFrame(nullptr, wxID_ANY, "behind", wxPoint(50, 50), wxSize(600, 400),
                             wxBORDER_NONE);
        behind->SetBackgroundColour(kBehind);
        behind->Show();
        ASSERT_TRUE(testsupport::WaitFor([&] { return behind->IsShownOnScreen(); }));
        // (60, 60) is inside behind but outside any shaped frame, so this waits for behind's own
        // paint.
        ASSERT_TRUE(WaitForScreenPixel(wxPoint(60, 60), kBehind));
    }
    void TearDown() override {
        if (shaped != nullptr) shaped->Destroy();
        behind->Destroy();
        Drain();
    }

    // Shows the frame filled with the front colour.
    void ShowShaped() {
        // The panel gives the frame a known colour, and the click test finds it again as the
        // frame's first child.
        auto* face = new wxPanel(shaped);
        face->SetBackgroundColour(kFront);
        shaped->Show();
        ASSERT_TRUE(testsupport::WaitFor([&] { return shaped->IsShownOnScreen(); }));
    }

    // Adds the frame's position, so (0, 0) is the frame's top-left pixel on the screen.
    wxPoint OnScreen(int x, int y) const { return shaped->GetPosition() + wxPoint(x, y); }

    wxFrame* behind = nullptr;
    TWDazzleFrame* shaped = nullptr;
};

TEST_F(DazzleFrameTest, TransparentPixelsOfTheMaskLieOutsideTheFrame) {
    shaped = new TWDazzleFrame(NewMaskWithHoles());
    ASSERT_TRUE(shaped->Create(nullptr, wxID_ANY, "shaped", wxPoint(100, 100)));
    EXPECT_EQ(wxSize(300, 200), shaped->GetSize());
    ShowShaped();

    struct Point {
        int x, y;
        bool inside;
    };
    // (150, 80) and (189, 119) are the hole's first and last pixels, and (149, 100) and (190, 120)
    // lie just outside it; (59, 199) is the strip's last pixel and (170, 100) is the middle of the
    // hole.
    const Point points[] = {{70, 10, true},   {299, 199, true},  {149, 100, true},
                            {190, 120, true}, {0, 0, false},     {59, 199, false},
                            {150, 80, false}, {189, 119, false}, {170, 100, false}};
    for (const Point& p : points) {
        const wxColour wanted = p.inside ? kFront : kBehind;
        EXPECT_TRUE(WaitForScreenPixel(OnScreen(p.x, p.y), wanted))
            << "(" << p.x << ", " << p.y << ") shows " << Describe(ScreenPixel(OnScreen(p.x, p.y)))
            << ", wanted " << Describe(wanted);
    }

    // A click through a hole reaches the window behind.
    int behindClicks = 0;
    int shapedClicks = 0;
    behind->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { ++behindClicks; });
    // The face panel covers the frame, so its press handler counts presses on the shaped frame.
    shaped->GetChildren().front()->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { ++shapedClicks; });
    // Through the hole first, then at (100, 100), which lies right of the transparent strip on the
    // face.
    MovePointer(OnScreen(170, 100));
    PressLeft();
    ReleaseLeft();
    MovePointer(OnScreen(100, 100));
    PressLeft();
    ReleaseLeft();
    // Exactly one each: the press through the hole reaches behind, the other reaches the face, and
    // neither lands twice.
    EXPECT_EQ(1, behindClicks);
    EXPECT_EQ(1, shapedClicks);
}

TEST_F(DazzleFrameTest, MaskWithoutTransparentPixelsKeepsTheWholeRectangle) {
    struct Case {
        const char* name;
        wxBitmap* mask;
    };
    wxImage withUnusedMaskColour(120, 80);
    withUnusedMaskColour.SetRGB(wxRect(0, 0, 120, 80), 0, 0, 0);
    // The mask colour is set but no pixel uses it, so the mask hides nothing.
    withUnusedMaskColour.SetMaskColour(255, 0, 255);
    // No mask colour at all: black pixels are ordinary pixels here.
    wxImage plainBlack(120, 80);
    plainBlack.SetRGB(wxRect(0, 0, 120, 80), 0, 0, 0);
    const Case cases[] = {{"unused mask colour", new wxBitmap(withUnusedMaskColour)},
                          {"no mask colour", new wxBitmap(plainBlack)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept in the member so that TearDown still destroys the frame if an ASSERT leaves the
        // loop early.
        shaped = new TWDazzleFrame(c.mask);
        ASSERT_TRUE(shaped->Create(nullptr, wxID_ANY, "shaped", wxPoint(100, 100)));
        ShowShaped();
        // Both corners and the middle of the 120 x 80 picture.
        for (const wxPoint& p : {wxPoint(0, 0), wxPoint(119, 79), wxPoint(60, 40)}) {
            EXPECT_TRUE(WaitForScreenPixel(OnScreen(p.x, p.y), kFront))
                << "(" << p.x << ", " << p.y << ")";
        }
        shaped->Destroy();
        shaped = nullptr;
        Drain();
    }
}

TEST_F(DazzleFrameTest, FullyTransparentPixelsOfAPictureWithAlphaLieOutside) {
    wxImage image(100, 100);
    image.SetRGB(wxRect(0, 0, 100, 100), 10, 10, 10);
    // Every pixel gets an alpha channel; then the left half (x < 50) is made fully transparent and
    // the right half opaque.
    image.InitAlpha();
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) image.SetAlpha(x, y, x < 50 ? 0 : 255);
    }
    shaped = new TWDazzleFrame(new wxBitmap(image));
    ASSERT_TRUE(shaped->Create(nullptr, wxID_ANY, "shaped", wxPoint(100, 100)));
    ShowShaped();
    // (75, 50) lies in the opaque half and (25, 50) in the transparent one.
    EXPECT_TRUE(WaitForScreenPixel(OnScreen(75, 50), kFront));
    EXPECT_TRUE(WaitForScreenPixel(OnScreen(25, 50), kBehind));
}

TEST_F(DazzleFrameTest, MissingOrBrokenMaskIsReportedAndNothingIsCreated) {
    {
        AssertRecorder recorder;
        // Default-constructed, so Create has no mask at all.
        TWDazzleFrame frame;
        EXPECT_FALSE(frame.Create(nullptr, wxID_ANY, "x"));
        EXPECT_TRUE(recorder.Saw("twDazzleFrame::Create():mask != NULL failed"));
    }
    {
        AssertRecorder recorder;
        // An empty wxBitmap passes the null check but is not OK.
        TWDazzleFrame frame(new wxBitmap());
        EXPECT_FALSE(frame.Create(nullptr, wxID_ANY, "x"));
        EXPECT_TRUE(recorder.Saw("twDazzleFrame::Create():mask->IsOk() failed"));
    }
}

}  // namespace
