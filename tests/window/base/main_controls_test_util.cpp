/*
 * Helpers for the control tests that build solid pictures, read pixels from the X server and drive
 * the real pointer, plus a fixture with a borderless frame and a grey panel. A test calls SetUp,
 * adds its controls to the panel, then calls ShowFrame. ShowFrame waits until the panel's own grey
 * has been painted, then parks the pointer at screen (5, 5). Pixel checks poll GrabScreen through
 * WaitForPixel until the expected colour appears or the time runs out.
 */
#include "tests/window/base/main_controls_test_util.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <sstream>

#include "tests/support/gui_wait.h"

namespace controls_test {

// Every pixel of the picture gets the same colour, with no mask or alpha.
wxBitmap Solid(int width, int height, const wxColour& colour) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// Returns the bitmap on the heap; the caller hands the pointer on, for example to
// set_normal_bitmap.
wxBitmap* NewSolid(int width, int height, const wxColour& colour) {
    return new wxBitmap(Solid(width, height, colour));
}

// Read straight from the X server on a connection of our own: the toolkit's
// screen context may hand back an older copy of what is shown.
wxImage GrabScreen(const wxRect& rect) {
    // The connection is opened once and kept for the whole run. If it or XGetImage fails, the
    // result is the black image the wxImage constructor makes, so WaitForPixel keeps polling until
    // it times out.
    static Display* display = XOpenDisplay(nullptr);
    wxImage shot(rect.width, rect.height);
    if (!display) return shot;
    XImage* image = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, rect.width,
                              rect.height, AllPlanes, ZPixmap);
    if (!image) return shot;
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Red, green and blue are read from bits 16–23, 8–15 and 0–7 of the pixel value.
            shot.SetRGB(x, y, (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
        }
    }
    XDestroyImage(image);
    return shot;
}

wxImage GrabClient(wxWindow* window) {
    const wxSize size = window->GetClientSize();
    return GrabScreen(wxRect(window->ClientToScreen(wxPoint(0, 0)), size));
}

wxColour PixelAt(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Each channel must lie within the tolerance; with the default of 8, (4, 3, 193) is near (0, 0,
// 200).
bool Near(const wxColour& a, const wxColour& b, int tolerance) {
    return std::abs(a.Red() - b.Red()) <= tolerance &&
           std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

// Each poll grabs only the single screen pixel under client point (x, y).
bool WaitForPixel(wxWindow* window, int x, int y, const wxColour& colour, int timeoutMs) {
    return testsupport::WaitFor(
        [&] {
            const wxImage shot =
                GrabScreen(wxRect(window->ClientToScreen(wxPoint(x, y)), wxSize(1, 1)));
            return Near(PixelAt(shot, 0, 0), colour);
        },
        timeoutMs);
}

bool MovePointer(const wxPoint& screen) {
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    // The comparison is exact, so the pointer must land on the very point asked for.
    return testsupport::WaitFor([&] { return wxGetMousePosition() == screen; });
}

wxPoint OnScreen(wxWindow* window, const wxPoint& client) { return window->ClientToScreen(client); }

std::string Describe(const wxColour& colour) {
    std::ostringstream out;
    out << "(" << int(colour.Red()) << ", " << int(colour.Green()) << ", " << int(colour.Blue())
        << ")";
    return out.str();
}

// The frame is placed at (kFrameX, kFrameY), 500x400 and borderless. The panel's grey (90, 90, 90)
// differs from every test colour.
void FrameTest::SetUp() {
    frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(kFrameX, kFrameY), wxSize(500, 400),
                        wxBORDER_NONE);
    panel = new wxPanel(frame, wxID_ANY);
    panel->SetBackgroundColour(wxColour(90, 90, 90));
}

void FrameTest::TearDown() {
    // A capture left by a test is released before the frame is destroyed.
    if (wxWindow::GetCapture()) wxWindow::GetCapture()->ReleaseMouse();
    frame->Destroy();
    // Waiting until no top-level window is left keeps windows from this test out of the next
    // test's screen grabs.
    testsupport::WaitFor([] { return wxTopLevelWindows.empty(); });
}

void FrameTest::ShowFrame() {
    frame->Show();
    frame->Raise();
    ASSERT_TRUE(testsupport::WaitFor([&] { return panel->IsShownOnScreen(); }));
    // Park the pointer outside the frame (the simulator needs a shown window).
    ASSERT_TRUE(MovePointer(wxPoint(5, 5)));
    // The panel's own colour shows once the first paint has happened.
    const bool painted = WaitForPixel(panel, panel->GetClientSize().x - 1,
                                      panel->GetClientSize().y - 1, wxColour(90, 90, 90));
    ASSERT_TRUE(painted) << "frame never painted";
}

}  // namespace controls_test
