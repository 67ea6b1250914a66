// Reading back what reached the screen. Apart from the rest of the support
// code because the X headers define names that clash with the toolkit's.
#include <wx/image.h>
#include <wx/window.h>

#include <cstdlib>

#include "tests/window/toplevel/toplevel_test_support.h"

// Last: the X headers define None, Status and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace apptest {

// ----------------------------------------------------------------- screen

wxImage GrabScreen(const wxRect& rect) {
    // A connection of our own: the toolkit's screen context may hand back an
    // older copy of what is shown.
    static Display* display = XOpenDisplay(nullptr);
    wxImage shot(rect.width, rect.height);
    if (display == nullptr) return shot;
    XImage* image = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, rect.width,
                              rect.height, AllPlanes, ZPixmap);
    if (image == nullptr) return shot;
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            shot.SetRGB(x, y, (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
        }
    }
    XDestroyImage(image);
    return shot;
}

wxImage GrabWindow(wxWindow* window) {
    return GrabScreen(wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()));
}

int CountDifferentPixels(const wxImage& a, const wxImage& b, int tolerance) {
    if (a.GetSize() != b.GetSize()) return a.GetWidth() * a.GetHeight() + 1;
    int different = 0;
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x) {
            if (std::abs(a.GetRed(x, y) - b.GetRed(x, y)) > tolerance ||
                std::abs(a.GetGreen(x, y) - b.GetGreen(x, y)) > tolerance ||
                std::abs(a.GetBlue(x, y) - b.GetBlue(x, y)) > tolerance) {
                ++different;
            }
        }
    }
    return different;
}

}  // namespace apptest
