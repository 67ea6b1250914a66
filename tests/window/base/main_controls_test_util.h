#pragma once
// Shared pieces of the control tests: a shown top-level frame with a plain
// panel, solid test pictures and reading back what reached the screen.

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <functional>

namespace controls_test {

// A picture of one colour.
wxBitmap Solid(int width, int height, const wxColour& colour);
wxBitmap* NewSolid(int width, int height, const wxColour& colour);

// What the X server shows in `rect` (screen coordinates).
wxImage GrabScreen(const wxRect& rect);
// What the X server shows of the window's client area.
wxImage GrabClient(wxWindow* window);

wxColour PixelAt(const wxImage& image, int x, int y);
bool Near(const wxColour& a, const wxColour& b, int tolerance = 8);

// Waits until the window's client pixel at (x, y) shows `colour`.
bool WaitForPixel(wxWindow* window, int x, int y, const wxColour& colour, int timeoutMs = 5000);

// Moves the real pointer and waits until the server reports it there.
bool MovePointer(const wxPoint& screen);
// Screen point of a client point of `window`.
wxPoint OnScreen(wxWindow* window, const wxPoint& client);

std::string Describe(const wxColour& colour);

// A borderless top-level frame at a fixed place holding one panel; the tests
// put their controls on the panel. Destroyed after each test.
class FrameTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Shows the frame and waits until its panel is on the screen.
    void ShowFrame();

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    static constexpr int kFrameX = 100;
    static constexpr int kFrameY = 100;
};

}  // namespace controls_test
