#pragma once
// Pieces shared by the tests of the skinned dialogs, buttons, labels and frames:
// solid pictures, reading back the screen, driving the real pointer, recording
// toolkit assertions and a shown host frame.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <functional>
#include <string>
#include <vector>

namespace more_controls_test {

wxBitmap Solid(int width, int height, const wxColour& colour);
wxBitmap* NewSolid(int width, int height, const wxColour& colour);
// A picture whose every pixel is transparent (its mask hides all of it).
wxBitmap* NewInvisible(int width, int height);

// What the X server shows at a screen point / in a screen rectangle.
wxImage GrabScreen(const wxRect& rect);
wxColour ScreenPixel(const wxPoint& screen);
// The screen colour at a client point of `window`.
wxColour WindowPixel(wxWindow* window, const wxPoint& client);
bool Near(const wxColour& a, const wxColour& b, int tolerance = 8);
// Waits until the client point of `window` shows `colour` on the screen.
bool WaitForWindowPixel(wxWindow* window, const wxPoint& client, const wxColour& colour);
bool WaitForScreenPixel(const wxPoint& screen, const wxColour& colour);
std::string Describe(const wxColour& colour);

// The real pointer, through the X test extension. Each call waits until the
// server has the pointer where asked and the toolkit has handled its events.
void MovePointer(const wxPoint& screen);
void MovePointerTo(wxWindow* window, const wxPoint& client);
void PressLeft();
void ReleaseLeft();
void ClickAt(wxWindow* window, const wxPoint& client);
// Parks the pointer in the screen's far corner, away from every test window.
void ParkPointer();

// Lets the toolkit deliver what is queued (posted events, paints).
void Drain();

// Shows `dialog` modally; once it is on the screen, `act` runs inside its modal
// loop (and should end it). A watchdog ends the loop with -1 after
// `watchdogMs` so that a test cannot hang. Returns the modal result.
int RunModal(wxDialog* dialog, const std::function<void()>& act, int watchdogMs = 20000);

// Swaps the toolkit's assertion handler for one that records messages, for the
// lifetime of the object.
class AssertRecorder {
  public:
    AssertRecorder();
    ~AssertRecorder();
    const std::vector<std::string>& Messages() const { return messages_; }
    bool Saw(const std::string& message) const;

  private:
    static void Record(const wxString& file, int line, const wxString& func, const wxString& cond,
                       const wxString& msg);
    std::vector<std::string> messages_;
    wxAssertHandler_t previous_;
    AssertRecorder* outer_;
};

// A borderless top-level frame at a fixed place with one panel of a plain
// colour; tests put their controls on the panel.
class HostFrameTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Shows the frame and waits until it is on the screen and painted.
    void ShowFrame();

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    static constexpr int kFrameX = 100;
    static constexpr int kFrameY = 100;
    static const wxColour kPanelColour;
};

}  // namespace more_controls_test
