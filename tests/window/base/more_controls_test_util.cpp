/*
 * Helpers for GUI tests that check what really reaches the screen. They build solid or fully
 * masked bitmaps, read pixels back from the X server, and move and press the real pointer through
 * wxUIActionSimulator, waiting after each step until the server and the toolkit have caught up.
 * Before main runs, a static initializer points XDG_CONFIG_HOME at a temporary settings folder so
 * that quick repeated presses are not merged into double-clicks. AssertRecorder objects chain
 * through a global so that nested recorders restore one another in reverse order. HostFrameTest
 * builds a borderless frame with a grey panel, which tests show with ShowFrame; teardown releases
 * and parks the pointer before destroying the frame.
 */
#include "tests/window/base/more_controls_test_util.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/gui_wait.h"

namespace more_controls_test {

namespace {

// Presses in quick succession at one spot would reach the controls as
// double-clicks, which most of them do not take as presses, and the tests press
// again right away. The toolkit reads its double-click time from the user's
// settings file when it starts: give it one of zero before main runs.
bool NoDoubleClicks() {
    // mkdtemp replaces the trailing XXXXXX in place, so this must be a writable array; on failure
    // nothing is redirected and the toolkit keeps the user's own double-click time.
    char folder[] = "/tmp/more-controls-gtk-XXXXXX";
    if (mkdtemp(folder) == nullptr) return false;
    const std::string gtk = std::string(folder) + "/gtk-3.0";
    // If the folder cannot be made, fopen below fails and no file is written, but the environment
    // is still redirected.
    mkdir(gtk.c_str(), 0700);
    if (FILE* settings = fopen((gtk + "/settings.ini").c_str(), "w")) {
        fputs("[Settings]\ngtk-double-click-time=0\n", settings);
        fclose(settings);
    }
    // The third argument 1 overwrites any existing value, so the toolkit looks for
    // gtk-3.0/settings.ini under the new folder instead of the user's.
    setenv("XDG_CONFIG_HOME", folder, 1);
    // atexit takes only a captureless function, so the path is kept in a function-local static
    // that the lambda can reach without capturing.
    static const std::string keep = folder;
    // Removes the file first and then the folders innermost first, since rmdir only removes empty
    // directories.
    atexit([] {
        std::remove((keep + "/gtk-3.0/settings.ini").c_str());
        rmdir((keep + "/gtk-3.0").c_str());
        rmdir(keep.c_str());
    });
    return true;
}

// Being a namespace-scope initializer, this runs during static initialization, before main and so
// before the toolkit reads its settings; the value itself is never read.
const bool kNoDoubleClicks = NoDoubleClicks();

}  // namespace

const wxColour HostFrameTest::kPanelColour(200, 200, 200);

// Every pixel gets the colour; the result has neither mask nor alpha.
wxBitmap Solid(int width, int height, const wxColour& colour) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// A heap copy of Solid; whoever ends up holding the pointer must delete it.
wxBitmap* NewSolid(int width, int height, const wxColour& colour) {
    return new wxBitmap(Solid(width, height, colour));
}

// Magenta is both the fill and the mask colour, so the mask hides every pixel.
wxBitmap* NewInvisible(int width, int height) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 255, 0, 255);
    image.SetMaskColour(255, 0, 255);
    return new wxBitmap(image);
}

// Read straight from the X server over a connection of our own: a toolkit screen
// context made before a window is mapped keeps answering black afterwards.
wxImage GrabScreen(const wxRect& rect) {
    // Opened once, on the first call, and reused; if it cannot be opened, every grab returns a
    // black image of the requested size.
    static Display* display = XOpenDisplay(nullptr);
    wxImage image(rect.width, rect.height);
    if (display == nullptr) return image;
    // Reads the root window, so the result is whatever is topmost at those screen points.
    XImage* shot = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, rect.width,
                             rect.height, AllPlanes, ZPixmap);
    if (shot == nullptr) return image;
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            // Each channel is masked out of the pixel and shifted down by 16, 8 or 0 bits, which
            // gives 0..255 when the masks are 0xff0000, 0x00ff00 and 0x0000ff.
            image.SetRGB(x, y, (pixel & shot->red_mask) >> 16, (pixel & shot->green_mask) >> 8,
                         pixel & shot->blue_mask);
        }
    }
    XDestroyImage(shot);
    return image;
}

wxColour ScreenPixel(const wxPoint& screen) {
    const wxImage image = GrabScreen(wxRect(screen, wxSize(1, 1)));
    return wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
}

wxColour WindowPixel(wxWindow* window, const wxPoint& client) {
    return ScreenPixel(window->ClientToScreen(client));
}

// Each channel is compared on its own; with the default tolerance of 8, (200, 200, 200) matches
// (207, 193, 200) but not (209, 200, 200).
bool Near(const wxColour& a, const wxColour& b, int tolerance) {
    return std::abs(a.Red() - b.Red()) <= tolerance &&
           std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

bool WaitForWindowPixel(wxWindow* window, const wxPoint& client, const wxColour& colour) {
    // Each poll reads the screen afresh, so a repaint that lands late still counts.
    return testsupport::WaitFor([&] { return Near(WindowPixel(window, client), colour); });
}

bool WaitForScreenPixel(const wxPoint& screen, const wxColour& colour) {
    return testsupport::WaitFor([&] { return Near(ScreenPixel(screen), colour); });
}

std::string Describe(const wxColour& colour) {
    // CSS syntax gives text such as rgb(200, 200, 200) for failure messages.
    return colour.GetAsString(wxC2S_CSS_SYNTAX).utf8_string();
}

void Drain() {
    // Two rounds: handlers of the first round may queue more.
    for (int i = 0; i < 2; ++i) {
        // Posted events go first, then Yield runs pending UI events; with true it just returns if
        // a yield is already running.
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

void MovePointer(const wxPoint& screen) {
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    // WaitFor's result is not checked, so a pointer that never arrives shows up only in the test's
    // later checks.
    testsupport::WaitFor([&] { return wxGetMousePosition() == screen; });
    Drain();
}

void MovePointerTo(wxWindow* window, const wxPoint& client) {
    MovePointer(window->ClientToScreen(client));
}

void PressLeft() {
    wxUIActionSimulator sim;
    sim.MouseDown();
    // Polls the button state, so the press has reached the server before its events are drained.
    testsupport::WaitFor([] { return wxGetMouseState().LeftIsDown(); });
    Drain();
}

void ReleaseLeft() {
    wxUIActionSimulator sim;
    sim.MouseUp();
    testsupport::WaitFor([] { return !wxGetMouseState().LeftIsDown(); });
    Drain();
}

void ClickAt(wxWindow* window, const wxPoint& client) {
    MovePointerTo(window, client);
    PressLeft();
    ReleaseLeft();
}

void ParkPointer() {
    int width = 0;
    int height = 0;
    // The bottom-right pixel of the display, e.g. (1279, 1023) on a 1280 x 1024 screen.
    wxDisplaySize(&width, &height);
    MovePointer(wxPoint(width - 1, height - 1));
}

int RunModal(wxDialog* dialog, const std::function<void()>& act, int watchdogMs) {
    // Keeps act to a single run even if another tick was already queued when the timer stopped.
    bool acted = false;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Ticks every 50 ms; act runs only after ShowModal has entered its loop and the dialog is
        // mapped, so it runs inside that loop.
        if (acted || !dialog->IsModal() || !dialog->IsShownOnScreen()) return;
        acted = true;
        driver.Stop();
        act();
    });
    driver.Start(50);
    wxTimer watchdog;
    // Records a failure and forces the loop to end, so that ShowModal returns -1 instead of
    // hanging.
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ADD_FAILURE() << "the modal loop did not end by itself";
        if (dialog->IsModal()) dialog->EndModal(-1);
    });
    watchdog.StartOnce(watchdogMs);
    const int result = dialog->ShowModal();
    // Both timers live on this stack frame and reference its locals, so they are stopped before
    // returning.
    driver.Stop();
    watchdog.Stop();
    return result;
}

namespace {
// The innermost live recorder; Record gets no user data and finds its target through this.
AssertRecorder* g_recorder = nullptr;
}

// Saves both the previous handler and the outer recorder so the destructor can restore them,
// undoing nested recorders in reverse order.
AssertRecorder::AssertRecorder() : previous_(wxSetAssertHandler(&Record)), outer_(g_recorder) {
    g_recorder = this;
}

AssertRecorder::~AssertRecorder() {
    g_recorder = outer_;
    wxSetAssertHandler(previous_);
}

void AssertRecorder::Record(const wxString&, int, const wxString&, const wxString&,
                            const wxString& msg) {
    // Only the message is kept, as UTF-8; file, line, function and condition are dropped.
    if (g_recorder != nullptr) g_recorder->messages_.push_back(msg.utf8_string());
}

bool AssertRecorder::Saw(const std::string& message) const {
    // Whole-string comparison: a substring does not count.
    for (const std::string& m : messages_) {
        if (m == message) return true;
    }
    return false;
}

void HostFrameTest::SetUp() {
    // A fixed position and no border, so client points map to known screen points.
    frame = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(kFrameX, kFrameY), wxSize(480, 320),
                        wxBORDER_NONE);
    panel = new wxPanel(frame, wxID_ANY);
    panel->SetBackgroundColour(kPanelColour);
}

void HostFrameTest::ShowFrame() {
    frame->Show();
    ASSERT_TRUE(testsupport::WaitFor([&] { return panel->IsShownOnScreen(); }));
    // Waits for the panel's top-right pixel to turn grey, which shows the panel has been painted
    // and not just mapped.
    ASSERT_TRUE(WaitForWindowPixel(panel, wxPoint(panel->GetSize().x - 1, 0), kPanelColour));
    Drain();
}

void HostFrameTest::TearDown() {
    // The pointer simulator needs a shown window to work with.
    if (frame->IsShown()) {
        // A button left down by a failed test would otherwise turn the next test's first move into
        // a drag.
        if (wxGetMouseState().LeftIsDown()) ReleaseLeft();
        ParkPointer();
    }
    // Destroy only schedules a top-level window's deletion; Drain gives the toolkit rounds to
    // carry it out before the next test.
    frame->Destroy();
    Drain();
}

}  // namespace more_controls_test
