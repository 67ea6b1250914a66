// The background panel, the label and the window drag. Pointer input is real
// (wxUIActionSimulator through XTest); drawings are read back from the screen
// or from a memory bitmap.

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "src/window/base/kb_window_move.h"
#include "src/window/base/my_static_text.h"
#include "src/window/base/pv_piece_window.h"
#include "tests/support/gui_wait.h"
#include "tests/window/base/main_controls_test_util.h"

using namespace controls_test;

namespace {

// Checks three window pieces against real pixels. PvPieceWindow draws its picture at its own
// origin, whether the picture comes through the constructor or through SetBackground before a
// two-step Create. MyStaticText draws its text over an unmasked background with no text box, moves
// its move target while dragged, and is passed over by the keyboard focus. KbWindowMove drags a
// frame by a dotted outline and moves the frame only on release. Each test builds on the panel of
// a FrameTest frame, shows it, then polls the screen or event counters, because XTest input
// arrives asynchronously.
const wxColour kLeft(200, 40, 40);
const wxColour kRight(40, 40, 200);
const wxColour kPiece(180, 200, 240);

// Left half kLeft, right half kRight: shows where a picture was placed.
wxBitmap* TwoHalves(int width, int height) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width / 2, height), kLeft.Red(), kLeft.Green(), kLeft.Blue());
    // The right half starts at width / 2 and is width - width / 2 wide, so odd widths are still
    // fully covered: width 101 gives a left half of columns 0..49 and a right half of columns
    // 50..100.
    image.SetRGB(wxRect(width / 2, 0, width - width / 2, height), kRight.Red(), kRight.Green(),
                 kRight.Blue());
    // Allocated with new because the piece window takes a wxBitmap pointer; the two-step test
    // compares this very pointer with GetBackground.
    return new wxBitmap(image);
}

// Black text (sum 0) counts as dark. kLeft and kRight (sum 280), kPiece (sum 620) and white do
// not, so only glyph pixels or dots pass.
bool IsDark(const wxColour& c) { return c.Red() + c.Green() + c.Blue() < 200; }

// The bounding box of the pixels for which `pick` holds; empty if none.
wxRect Box(const wxImage& image, const std::function<bool(const wxColour&)>& pick) {
    // The minimums start at the far edges and the maximums at -1, so the first match sets all
    // four; maxX still -1 afterwards means nothing matched.
    int minX = image.GetWidth(), minY = image.GetHeight(), maxX = -1, maxY = -1;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (!pick(PixelAt(image, x, y))) continue;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return wxRect();
    // The two-point wxRect constructor is inclusive: matches in columns 3..10 give x 3 and width
    // 8.
    return wxRect(wxPoint(minX, minY), wxPoint(maxX, maxY));
}

using PvPieceWindowTest = FrameTest;

// The 100x60 picture exactly fills the window placed at (20,20). The probes sit at the corners of
// each half, so a picture drawn at the window's panel position instead of (0,0) would show a wrong
// colour at them.
TEST_F(PvPieceWindowTest, PaintsItsBackgroundAtTheOrigin) {
    auto* piece =
        new PvPieceWindow(panel, TwoHalves(100, 60), wxID_ANY, wxPoint(20, 20), wxSize(100, 60));
    ShowFrame();
    EXPECT_TRUE(WaitForPixel(piece, 0, 0, kLeft));
    EXPECT_TRUE(WaitForPixel(piece, 49, 59, kLeft));
    EXPECT_TRUE(WaitForPixel(piece, 50, 0, kRight));
    EXPECT_TRUE(WaitForPixel(piece, 99, 59, kRight));
}

// The window is made uncreated by the default constructor. Create then gets a null picture and
// must keep the one set before, by pointer and on screen.
TEST_F(PvPieceWindowTest, TwoStepCreationKeepsThePictureGivenBefore) {
    // The task window's way: the picture first, then the panel.
    auto* piece = new PvPieceWindow;
    wxBitmap* picture = TwoHalves(100, 60);
    piece->SetBackground(picture);
    ASSERT_TRUE(piece->Create(panel, nullptr, wxID_ANY, wxPoint(20, 20), wxSize(100, 60)));
    EXPECT_EQ(picture, piece->GetBackground());
    ShowFrame();
    EXPECT_TRUE(WaitForPixel(piece, 10, 10, kLeft));
    EXPECT_TRUE(WaitForPixel(piece, 90, 50, kRight));
}

class MyStaticTextTest : public FrameTest {
  protected:
    // The 14-point bold default GUI font in black gives a dark glyph area that Box finds against
    // any light background. moveTarget is what the label drags, or nullptr for nothing.
    MyStaticText* MakeLabel(wxWindow* moveTarget) {
        wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        font.SetPointSize(14);
        font.SetWeight(wxFONTWEIGHT_BOLD);
        auto* label = new MyStaticText(panel, wxID_ANY, "Mg Label", font, moveTarget,
                                       wxPoint(40, 40), wxSize(160, 40), wxBORDER_NONE);
        label->SetForegroundColour(*wxBLACK);
        return label;
    }
};

TEST_F(MyStaticTextTest, TextSitsAtTheOriginOnTheUnmaskedPieceWithoutABox) {
    MyStaticText* label = MakeLabel(nullptr);
    // The piece carries a mask on its own colour; drawn with the mask it
    // would vanish.
    wxImage pieceImage(160, 40);
    pieceImage.SetRGB(wxRect(0, 0, 160, 40), kPiece.Red(), kPiece.Green(), kPiece.Blue());
    // The mask colour equals the fill, so every pixel of the piece is masked; only an unmasked
    // draw makes it visible.
    pieceImage.SetMaskColour(kPiece.Red(), kPiece.Green(), kPiece.Blue());
    wxBitmap piece(pieceImage);
    ASSERT_TRUE(piece.GetMask());
    label->SetBackgroundBitmap(&piece);
    ShowFrame();
    // Waiting for the far corner to show kPiece ensures the background has been painted before the
    // client area is grabbed.
    ASSERT_TRUE(WaitForPixel(label, 159, 39, kPiece));

    const wxImage shot = GrabClient(label);
    const wxRect text = Box(shot, IsDark);
    ASSERT_FALSE(text.IsEmpty()) << "no text drawn";
    // The allowances leave room for the glyph's side bearing and the font's leading above the
    // letters.
    EXPECT_LE(text.x, 3) << "text starts at the left edge";
    EXPECT_LE(text.y, 8) << "text starts at the top edge";
    EXPECT_GT(text.width, 40);
    // Text background is white, but the mode is transparent: no white box.
    EXPECT_TRUE(Box(shot, [](const wxColour& c) { return Near(c, *wxWHITE, 20); }).IsEmpty());
    // Beside the text, the piece.
    EXPECT_TRUE(Near(PixelAt(shot, 155, 35), kPiece));

    // The colour changes after the first paint. The wait grabs afresh until a strongly red pixel
    // appears, so the label must take its foreground at paint time.
    label->SetForegroundColour(wxColour(230, 0, 0));
    label->Refresh();
    EXPECT_TRUE(testsupport::WaitFor([&] {
        return !Box(GrabClient(label), [](const wxColour& c) {
                    return c.Red() > 200 && c.Green() < 60 && c.Blue() < 60;
                }).IsEmpty();
    })) << "the new foreground colour shows at the next paint";
}

// Presses on the label at `grab`, moves the pointer by `steps` and releases.
// After every step waits until `settled` holds.
void Drag(MyStaticText* label, const wxPoint& grab, const std::vector<wxPoint>& steps,
          const std::function<bool(const wxPoint& pointer)>& settled) {
    wxUIActionSimulator sim;
    // pointer holds the absolute screen position and each step is added to it, so steps are
    // relative moves.
    wxPoint pointer = OnScreen(label, grab);
    ASSERT_TRUE(MovePointer(pointer));
    sim.MouseDown();
    for (const wxPoint& step : steps) {
        pointer += step;
        ASSERT_TRUE(MovePointer(pointer));
        // settled receives the expected pointer position. Waiting after each step keeps successive
        // moves from being merged into one motion.
        ASSERT_TRUE(testsupport::WaitFor([&] { return settled(pointer); }))
            << "after moving the pointer to " << pointer.x << "," << pointer.y;
    }
    sim.MouseUp();
}

TEST_F(MyStaticTextTest, LiveDragKeepsTheGrabbedPointUnderThePointer) {
    MyStaticText* label = MakeLabel(frame);
    ShowFrame();
    const wxPoint start = frame->GetPosition();
    const wxPoint grab(30, 12);
    int ups = 0;
    // Skip lets the label's own release handler run as well.
    label->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& event) {
        ++ups;
        event.Skip();
    });

    Drag(label, grab, {wxPoint(15, 10), wxPoint(60, -30), wxPoint(-20, 45)},
         [&](const wxPoint& pointer) { return OnScreen(label, grab) == pointer; });
    ASSERT_TRUE(testsupport::WaitFor([&] { return ups == 1; }));
    // The steps add up to (15 + 60 - 20, 10 - 30 + 45) = (55, 25).
    EXPECT_EQ(start + wxPoint(55, 25), frame->GetPosition());
    EXPECT_FALSE(label->HasCapture()) << "released with the button";

    // Moving without the button pressed moves nothing.
    int motions = 0;
    label->Bind(wxEVT_MOTION, [&](wxMouseEvent& event) {
        ++motions;
        event.Skip();
    });
    // No button is held. Waiting for a motion event proves the move was delivered before the
    // position is compared.
    ASSERT_TRUE(MovePointer(OnScreen(label, wxPoint(80, 20))));
    ASSERT_TRUE(testsupport::WaitFor([&] { return motions > 0; }));
    EXPECT_EQ(start + wxPoint(55, 25), frame->GetPosition());
}

TEST_F(MyStaticTextTest, LabelWithoutMoveTargetIgnoresDrags) {
    MyStaticText* label = MakeLabel(nullptr);
    ShowFrame();
    const wxPoint start = frame->GetPosition();
    int motions = 0;
    int ups = 0;
    label->Bind(wxEVT_MOTION, [&](wxMouseEvent& event) {
        ++motions;
        event.Skip();
    });
    label->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& event) {
        ++ups;
        event.Skip();
    });
    // With no move target only a delivered motion event is awaited, since the frame must not move.
    Drag(label, wxPoint(30, 12), {wxPoint(20, 10)}, [&](const wxPoint&) { return motions > 0; });
    ASSERT_TRUE(testsupport::WaitFor([&] { return ups == 1; }));
    EXPECT_EQ(start, frame->GetPosition());
    EXPECT_FALSE(label->HasCapture());
}

TEST_F(MyStaticTextTest, TabPassesOverTheLabelAndAClickOnItLeavesTheFocusWhereItWas) {
    auto* before = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(40, 120), wxSize(120, -1));
    MyStaticText* label = MakeLabel(nullptr);
    auto* after = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(40, 170), wxSize(120, -1));
    ShowFrame();
    // Without a window manager the keys go to the window under the pointer.
    ASSERT_TRUE(MovePointer(OnScreen(before, wxPoint(20, 10))));
    wxUIActionSimulator sim;
    // The click puts the focus into the first text field, as the wait below confirms.
    sim.MouseClick();
    ASSERT_TRUE(testsupport::WaitFor([&] { return wxWindow::FindFocus() == before; }));
    sim.Char(WXK_TAB);
    EXPECT_TRUE(testsupport::WaitFor([&] { return wxWindow::FindFocus() == after; }));
    // Shift+Tab must skip the label backwards just as Tab skipped it forwards.
    sim.Char(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE(testsupport::WaitFor([&] { return wxWindow::FindFocus() == before; }));

    int downs = 0;
    label->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& event) {
        ++downs;
        event.Skip();
    });
    ASSERT_TRUE(MovePointer(OnScreen(label, wxPoint(30, 12))));
    sim.MouseClick();
    ASSERT_TRUE(testsupport::WaitFor([&] { return downs == 1; }));
    // Settle gives a late focus change time to arrive after the press has been seen.
    testsupport::Settle(50);
    EXPECT_EQ(wxWindow::FindFocus(), before);
}

// A panel that drags the frame by the outline move, as a label would.
class OutlineMoveTest : public FrameTest {
  protected:
    // Each mouse handler forwards to KbWindowMove with the fixture's offset and lastPos, which it
    // fills on press and updates on motion. The test reads lastPos to know where the outline is.
    void SetUp() override {
        FrameTest::SetUp();
        handle = new wxPanel(panel, wxID_ANY, wxPoint(40, 40), wxSize(100, 40));
        handle->SetBackgroundColour(wxColour(60, 120, 60));
        handle->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            KbWindowMove::CallOnLeftDown(frame, handle, e, offset, lastPos);
        });
        handle->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            KbWindowMove::CallOnMotion(frame, handle, e, offset, lastPos);
        });
        handle->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            KbWindowMove::CallOnLeftUp(frame, handle, e, offset, lastPos);
            ++ups;
        });
        // The empty handler acknowledges a lost capture; wxWidgets asserts when a window holding
        // the capture gets no handler for that event.
        handle->Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    }

    // The frame's outline shows at `at` (screen) when the top edge there
    // holds the dotted pattern.
    bool OutlineAt(const wxPoint& at) {
        // Reads two neighbouring pixels on the top edge, 10 pixels right of the corner. Dots
        // alternate, so an outline shows there as black and white in either order.
        const wxImage edge = GrabScreen(wxRect(at + wxPoint(10, 0), wxSize(2, 1)));
        const wxColour a = PixelAt(edge, 0, 0);
        const wxColour b = PixelAt(edge, 1, 0);
        return (Near(a, *wxBLACK) && Near(b, *wxWHITE)) || (Near(a, *wxWHITE) && Near(b, *wxBLACK));
    }

    wxPanel* handle = nullptr;
    wxPoint offset;
    wxPoint lastPos;
    int ups = 0;
};

TEST_F(OutlineMoveTest, FrameFollowsThePointerAndTheTargetJumpsOnRelease) {
    ShowFrame();
    const wxPoint start = frame->GetPosition();
    wxUIActionSimulator sim;
    wxPoint pointer = OnScreen(handle, wxPoint(20, 10));
    ASSERT_TRUE(MovePointer(pointer));
    sim.MouseDown();
    ASSERT_TRUE(testsupport::WaitFor([&] { return OutlineAt(start); })) << "outline at the start";

    for (const wxPoint& step : {wxPoint(30, 20), wxPoint(40, 25)}) {
        pointer += step;
        ASSERT_TRUE(MovePointer(pointer));
        // The outline's origin is the pointer minus the offset taken at the press.
        ASSERT_TRUE(testsupport::WaitFor([&] { return lastPos == pointer - offset; }));
        EXPECT_TRUE(testsupport::WaitFor([&] { return OutlineAt(lastPos); }));
        EXPECT_EQ(start, frame->GetPosition()) << "the target stays put while dragging";
    }
    // The two steps add up to (30 + 40, 20 + 25) = (70, 45).
    const wxPoint end = start + wxPoint(70, 45);
    EXPECT_EQ(end, lastPos);

    sim.MouseUp();
    ASSERT_TRUE(testsupport::WaitFor([&] { return ups == 1; }));
    // Only after the release does the frame itself jump to the last outline position.
    EXPECT_TRUE(testsupport::WaitFor([&] { return frame->GetPosition() == end; }));
    // The frame is gone: the target's own top edge shows there now.
    EXPECT_TRUE(WaitForPixel(panel, 10, 0, wxColour(90, 90, 90)));
    EXPECT_FALSE(handle->HasCapture());
}

TEST(KbWindowMoveTest, DotRectangleMarksEverySecondPixelOfTheEdges) {
    // A 24-bit bitmap converts to a plain RGB image with no alpha to blend.
    wxBitmap canvas(8, 6, 24);
    {
        // The inner scope closes the memory DC before the bitmap is read, so the drawing has
        // reached the bitmap.
        wxMemoryDC dc(canvas);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxBLACK_PEN);
        KbWindowMove::DrawDotRectangle(dc, wxRect(0, 0, 4, 2));
    }
    const wxImage image = canvas.ConvertToImage();
    // The edges are expected at x 0 and 0 + 4 and at y 0 and 0 + 2, so the outline covers width +
    // 1 by height + 1 pixels. Only even offsets are marked, and every other pixel, such as (1,0)
    // or (4,1), must stay white.
    std::set<std::pair<int, int>> expected;
    for (int x : {0, 2, 4}) {
        expected.insert({x, 0});
        expected.insert({x, 2});
    }
    for (int y : {0, 2}) {
        expected.insert({0, y});
        expected.insert({4, y});
    }
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool marked = IsDark(PixelAt(image, x, y));
            EXPECT_EQ(expected.count({x, y}) == 1, marked) << "pixel " << x << "," << y;
        }
    }
}

}  // namespace
