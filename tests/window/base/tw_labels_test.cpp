// Static label, title label and hyperlink: sizes that follow the text, the
// background piece under the text, dragging a window by its title, and opening
// an address with one click.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/hyperlink.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "src/window/base/tw_hyperlink_ctrl.h"
#include "src/window/base/tw_static_label.h"
#include "src/window/base/tw_title_label.h"
#include "tests/support/gui_wait.h"
#include "tests/window/base/more_controls_test_util.h"

namespace {

using namespace more_controls_test;

// Dark fill and a green stripe, far apart in colour, so a sampled pixel shows which one lies under
// the label.
const wxColour kDark(30, 30, 90);
const wxColour kStripe(0, 220, 0);

// Measures text in an explicit font on the given window; the labels' sizes are compared against
// this extent.
wxSize ExtentIn(wxWindow* window, const wxString& text, const wxFont& font) {
    int w = 0;
    int h = 0;
    window->GetTextExtent(text, &w, &h, nullptr, nullptr, &font);
    return wxSize(w, h);
}

// Adds only the label font and the background bitmap that the labels borrow for the piece they
// paint.
class TwLabelsTest : public HostFrameTest {
  protected:
    // The bold system GUI font, rebuilt on each call, so a label and the measurement it is
    // compared with use equal fonts.
    wxFont LabelFont() const { return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold(); }
    // Borrowed by the labels, so it must outlive the frame.
    wxBitmap background;
};

// A new text and a new font each resize the label to the exact text extent, while its position
// stays at (30,40) and size and best size agree.
TEST_F(TwLabelsTest, StaticLabelIsExactlyAsLargeAsItsTextAndFollowsIt) {
    background = Solid(480, 320, kDark);
    auto* label = new TwStaticLabel(&background, "Short", panel, wxID_ANY, wxPoint(30, 40),
                                    LabelFont(), *wxWHITE);
    EXPECT_EQ(ExtentIn(panel, "Short", LabelFont()), label->GetSize());
    EXPECT_EQ(label->GetSize(), label->GetBestSize());

    ShowFrame();
    label->SetLabelContent("A good deal longer text");
    EXPECT_EQ(ExtentIn(panel, "A good deal longer text", LabelFont()), label->GetSize());
    EXPECT_EQ(wxPoint(30, 40), label->GetPosition());

    // Doubling the font scale grows the extent; the label must resize without moving.
    const wxFont larger = LabelFont().Scaled(2.0);
    label->SetLabelFont(larger);
    EXPECT_EQ(ExtentIn(panel, "A good deal longer text", larger), label->GetSize());
    EXPECT_EQ(wxPoint(30, 40), label->GetPosition());
}

TEST_F(TwLabelsTest, StaticLabelDrawsItsTextOverThePieceOfTheParentsBackground) {
    // Dark, with one green column at x = 31: the label at x = 30 must show it
    // in its own column 1, whatever its parent's own colour.
    wxImage image(480, 320);
    image.SetRGB(wxRect(0, 0, 480, 320), kDark.Red(), kDark.Green(), kDark.Blue());
    image.SetRGB(wxRect(31, 0, 1, 320), kStripe.Red(), kStripe.Green(), kStripe.Blue());
    background = wxBitmap(image);
    auto* label = new TwStaticLabel(&background, "a", panel, wxID_ANY, wxPoint(30, 40),
                                    LabelFont().Scaled(3.0), wxColour(255, 255, 255));
    ShowFrame();
    EXPECT_TRUE(WaitForWindowPixel(label, wxPoint(1, 1), kStripe))
        << "shows " << Describe(WindowPixel(label, wxPoint(1, 1)));
    // Column 3 is off the stripe, so at row 1 the label is expected to show the dark fill.
    EXPECT_TRUE(Near(WindowPixel(label, wxPoint(3, 1)), kDark));
    // Somewhere in the glyph the white text is drawn.
    const wxImage shot = GrabScreen(wxRect(label->ClientToScreen(wxPoint(0, 0)), label->GetSize()));
    bool white = false;
    for (int y = 0; y < shot.GetHeight() && !white; ++y) {
        for (int x = 0; x < shot.GetWidth() && !white; ++x) {
            white =
                shot.GetRed(x, y) > 240 && shot.GetGreen(x, y) > 240 && shot.GetBlue(x, y) > 240;
        }
    }
    EXPECT_TRUE(white);
}

// With no background, the paint handler reports a failed null check instead of drawing the piece.
TEST_F(TwLabelsTest, StaticLabelWithoutBackgroundReportsIt) {
    AssertRecorder recorder;
    auto* label =
        new TwStaticLabel(nullptr, "text", panel, wxID_ANY, wxPoint(30, 40), LabelFont(), *wxWHITE);
    ShowFrame();
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return recorder.Saw("TwStaticLabel::OnPaint():parent_background != NULL failed"); }));
    label->Destroy();
}

// At x 5 the label starts inside the 20-pixel-wide background, but y 40 lies below its 20-pixel
// height, so only the y check must fail.
TEST_F(TwLabelsTest, StaticLabelOutsideTheBackgroundReportsIt) {
    background = Solid(20, 20, kDark);
    AssertRecorder recorder;
    auto* label = new TwStaticLabel(&background, "text", panel, wxID_ANY, wxPoint(5, 40),
                                    LabelFont(), *wxWHITE);
    ShowFrame();
    EXPECT_TRUE(testsupport::WaitFor([&] {
        return recorder.Saw("TwStaticLabel::OnPaint():(rect.y < height) && (rect.y >= 0) failed");
    }));
    EXPECT_FALSE(recorder.Saw("TwStaticLabel::OnPaint():(rect.x < width) && (rect.x >= 0) failed"));
    label->Destroy();
}

// The label is given frame as its top window; each pointer offset from the press point must move
// the frame by exactly that offset, while the label keeps its place inside it.
TEST_F(TwLabelsTest, DraggingTheTitleLabelMovesItsTopWindowWithThePointer) {
    background = Solid(480, 320, kDark);
    auto* label = new TwTitleLabel(&background, "Drag me by this title", panel, wxID_ANY,
                                   wxPoint(20, 10), LabelFont(), *wxWHITE, frame);
    ShowFrame();
    const wxPoint frameBefore = frame->GetPosition();
    const wxPoint grab(7, 5);
    MovePointerTo(label, grab);
    PressLeft();
    // The press captures the pointer, so motion keeps reaching the label while the frame moves
    // under it.
    EXPECT_TRUE(label->HasCapture());
    // Steps are offsets from this press point, not from the previous step: after step (95,60) the
    // frame must stand at frameBefore plus (95,60).
    const wxPoint start = wxGetMousePosition();
    for (const wxPoint& step : {wxPoint(40, 25), wxPoint(95, 60), wxPoint(70, 140)}) {
        MovePointer(start + step);
        EXPECT_TRUE(testsupport::WaitFor([&] {
            return frame->GetPosition() == frameBefore + step;
        })) << "frame at "
            << frame->GetPosition().x << "," << frame->GetPosition().y;
        // The grabbed point stays under the pointer.
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return label->ClientToScreen(grab) == wxGetMousePosition(); }));
    }
    ReleaseLeft();
    EXPECT_FALSE(label->HasCapture());
    EXPECT_EQ(wxPoint(20, 10), label->GetPosition());

    // After the release, motion moves nothing any more.
    const wxPoint frameAfter = frame->GetPosition();
    MovePointer(wxGetMousePosition() + wxPoint(30, 30));
    Drain();
    EXPECT_EQ(frameAfter, frame->GetPosition());
}

// The press happens on the panel, so the label never sees a press of its own; moving across it
// must neither capture the pointer nor move the frame.
TEST_F(TwLabelsTest, TitleLabelIgnoresADragThatStartedElsewhere) {
    background = Solid(480, 320, kDark);
    auto* label = new TwTitleLabel(&background, "Title", panel, wxID_ANY, wxPoint(20, 10),
                                   LabelFont(), *wxWHITE, frame);
    ShowFrame();
    const wxPoint frameBefore = frame->GetPosition();
    MovePointerTo(panel, wxPoint(200, 200));
    PressLeft();
    MovePointerTo(label, wxPoint(5, 5));
    MovePointerTo(label, wxPoint(15, 8));
    ReleaseLeft();
    EXPECT_FALSE(label->HasCapture());
    EXPECT_EQ(frameBefore, frame->GetPosition());
}

// Without a top window, the press is reported and no capture is taken.
TEST_F(TwLabelsTest, TitleLabelWithoutTopWindowReportsItAndKeepsNoCapture) {
    background = Solid(480, 320, kDark);
    auto* label = new TwTitleLabel(&background, "Title", panel, wxID_ANY, wxPoint(20, 10),
                                   LabelFont(), *wxWHITE);
    ShowFrame();
    AssertRecorder recorder;
    MovePointerTo(label, wxPoint(5, 5));
    PressLeft();
    EXPECT_TRUE(recorder.Saw("TwTitleLabel::OnLeftDown():top_window_ != NULL failed"));
    EXPECT_FALSE(label->HasCapture());
    ReleaseLeft();
    label->Destroy();
}

// Hyperlink ----------------------------------------------------------------

class TwHyperlinkTest : public HostFrameTest {
  protected:
    // Swaps the global opener for one that records addresses, and counts every button, hyperlink
    // or left-click command that reaches the panel, since a link click must raise none of them.
    void SetUp() override {
        HostFrameTest::SetUp();
        previous =
            TwHyperlinkCtrl::SetUrlOpener([this](const wxString& url) { opened.push_back(url); });
        panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++commands; });
        panel->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { ++commands; });
        panel->Bind(wxEVT_COMMAND_LEFT_CLICK, [this](wxCommandEvent&) { ++commands; });
    }
    // Puts back the opener saved in SetUp, so later tests get the one that was in force before.
    void TearDown() override {
        HostFrameTest::TearDown();
        TwHyperlinkCtrl::SetUrlOpener(previous);
    }

    // The address carries a query with an ampersand and a space, which must reach the opener
    // unaltered; the background bitmap is set so painting does not report a missing picture.
    TwHyperlinkCtrl* MakeLink() {
        auto* link = new TwHyperlinkCtrl;
        EXPECT_TRUE(link->Create(panel, wxID_ANY, "Visit the support page",
                                 "http://127.0.0.1:9/support?a=1&b=two words", wxPoint(40, 50)));
        link->SetBackgroundBitmap(NewSolid(400, 60, wxColour(250, 250, 250)));
        return link;
    }

    TwHyperlinkCtrl::UrlOpener previous;
    std::vector<wxString> opened;
    int commands = 0;
};

TEST_F(TwHyperlinkTest, ClickOpensTheAddressAndSendsNoCommand) {
    TwHyperlinkCtrl* link = MakeLink();
    ShowFrame();
    ClickAt(link, wxPoint(5, 5));
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ("http://127.0.0.1:9/support?a=1&b=two words", opened[0]);
    Drain();
    EXPECT_EQ(0, commands);
}

TEST_F(TwHyperlinkTest, PointerOverTheLinkShowsAHandAndLeavingRestoresTheDefault) {
    TwHyperlinkCtrl* link = MakeLink();
    ShowFrame();
    // No cursor of the link's own means the default one is shown.
    EXPECT_FALSE(link->GetCursor().IsOk());
    MovePointerTo(link, wxPoint(5, 5));
    EXPECT_TRUE(testsupport::WaitFor([&] { return link->GetCursor().IsOk(); }));
    MovePointerTo(panel, wxPoint(300, 250));
    EXPECT_TRUE(testsupport::WaitFor([&] { return !link->GetCursor().IsOk(); }));
}

TEST_F(TwHyperlinkTest, LinkIsUnderlinedBlueAndSizedToItsLabelInEachFont) {
    TwHyperlinkCtrl* link = MakeLink();
    EXPECT_TRUE(link->GetFont().GetUnderlined());
    EXPECT_EQ(*wxBLUE, link->GetForegroundColour());
    // The link sizes itself to its label in its current font; a larger font grows it without
    // moving it.
    EXPECT_EQ(ExtentIn(link, "Visit the support page", link->GetFont()), link->GetSize());

    const wxSize before = link->GetSize();
    link->SetFont(link->GetFont().Scaled(2.0));
    EXPECT_EQ(ExtentIn(link, "Visit the support page", link->GetFont()), link->GetSize());
    EXPECT_GT(link->GetSize().x, before.x);
    EXPECT_EQ(wxPoint(40, 50), link->GetPosition());

    ShowFrame();
    // The text reads in blue over the background picture.
    const wxImage shot = GrabScreen(wxRect(link->ClientToScreen(wxPoint(0, 0)), link->GetSize()));
    bool blue = false;
    for (int y = 0; y < shot.GetHeight() && !blue; ++y) {
        for (int x = 0; x < shot.GetWidth() && !blue; ++x) {
            blue = shot.GetBlue(x, y) > 200 && shot.GetRed(x, y) < 60 && shot.GetGreen(x, y) < 60;
        }
    }
    EXPECT_TRUE(blue);
    // The corner pixel shows the light background bitmap under the text.
    EXPECT_TRUE(Near(WindowPixel(link, wxPoint(0, 0)), wxColour(250, 250, 250)));
}

// Without SetBackgroundBitmap, painting reports the missing picture.
TEST_F(TwHyperlinkTest, LinkWithoutBackgroundPictureReportsIt) {
    auto* link = new TwHyperlinkCtrl;
    ASSERT_TRUE(link->Create(panel, wxID_ANY, "link", "http://127.0.0.1:9/", wxPoint(40, 50)));
    AssertRecorder recorder;
    ShowFrame();
    EXPECT_TRUE(testsupport::WaitFor([&] { return recorder.Saw("background image should set."); }));
    link->Destroy();
}

// The real opener: xdg-open, found on the search path, gets the address as its
// one and only argument, untouched by any shell.
TEST(TwHyperlinkOpenerTest, XdgOpenReceivesTheAddressAsItsSingleArgument) {
    // CreateTempFileName makes a unique file; removing it frees the name so a directory can be
    // made there.
    wxString folder = wxFileName::CreateTempFileName("xdg-open-fake");
    wxRemoveFile(folder);
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    const wxString record = folder + "/args";
    {
        std::ofstream script((folder + "/xdg-open").utf8_string());
        // The fake program writes its argument count and first argument to a temporary file and
        // then renames it, so the test never reads a half-written record.
        script << "#!/bin/sh\n"
               << "{ echo \"$#\"; printf '%s' \"$1\"; } > '" << record.utf8_string() << ".tmp'\n"
               << "mv '" << record.utf8_string() << ".tmp' '" << record.utf8_string() << "'\n";
    }
    chmod((folder + "/xdg-open").utf8_str(), 0755);
    wxString path;
    wxGetEnv("PATH", &path);
    // Putting the folder first makes this fake program the one found by name.
    wxSetEnv("PATH", folder + ":" + path);

    // Spaces, quotes, a semicolon, a dollar sign and backticks: any shell on the way would split
    // or expand them, and the record would differ.
    const wxString address = "http://127.0.0.1:9/a b?q=\"x\"&r='y';echo $HOME `id`";
    TwHyperlinkCtrl::OpenWithXdgOpen(address);
    // The script may run after OpenWithXdgOpen returns, hence the polling for up to ten seconds;
    // PATH is restored before the assertion, so a failure leaves it unchanged.
    const bool arrived = testsupport::WaitFor([&] { return wxFileExists(record); }, 10000);
    wxSetEnv("PATH", path);
    ASSERT_TRUE(arrived);
    std::ifstream in(record.utf8_string());
    std::stringstream content;
    content << in.rdbuf();
    // The expected record is the count 1, a newline, then the address byte for byte.
    EXPECT_EQ("1\n" + address.utf8_string(), content.str());
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

}  // namespace
