// The About box: its lines and their centring, the picture it paints, the
// support link through the browser seam, the 5100 command, and queued events
// held back while it is open.
#include "src/window/toplevel/kb_about_dialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
// The generic control's header needs the common one first.
#include <wx/generic/hyperlink.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>

#include "src/foundation/app_util.h"
#include "src/foundation/image_util.h"
#include "tests/support/gui_wait.h"
#include "tests/window/toplevel/dialogs_test_support.h"

namespace {

using dialogtest::FindShown;
using dialogtest::ModalScript;
using dialogtest::ModalShown;
using dialogtest::OpenedPages;

// One control of the box as read while it is shown: the link's URL stands in for its text, and the
// rectangle is in the dialog's client coordinates.
struct Line {
    wxString text;
    wxRect rect;
    wxFont font;
};

// The box's controls in creation order.
std::vector<Line> Lines(KbAboutDialog* d, wxGenericHyperlinkCtrl** link) {
    std::vector<Line> lines;
    for (wxWindow* child : d->GetChildren()) {
        // The link is tested first, and only links and static texts are collected; `*link` is
        // written only when a link is found, so the caller's null stays when there is none.
        if (auto* l = dynamic_cast<wxGenericHyperlinkCtrl*>(child)) {
            *link = l;
            lines.push_back({l->GetURL(), l->GetRect(), l->GetFont()});
        } else if (auto* t = dynamic_cast<wxStaticText*>(child)) {
            lines.push_back({t->GetLabel(), t->GetRect(), t->GetFont()});
        }
    }
    return lines;
}

// Copies a screen rectangle into an image by blitting from a screen DC into a memory DC of the
// same size.
wxImage Grab(const wxRect& screen) {
    wxBitmap shot(screen.GetSize());
    wxMemoryDC mem(shot);
    wxScreenDC sdc;
    mem.Blit(0, 0, screen.width, screen.height, &sdc, screen.x, screen.y);
    // The bitmap is released from the memory DC before it is converted, so the conversion reads
    // the finished pixels.
    mem.SelectObject(wxNullBitmap);
    return shot.ConvertToImage();
}

// All the box's tests share the dialog fixture, whose modal scripts run their steps while the
// box's modal loop runs.
class AboutBox : public dialogtest::DialogTest {};

TEST_F(AboutBox, ShowsCentredLinesUnderThePicture) {
    std::vector<Line> lines;
    wxRect box;
    wxSize client;
    wxString title;
    int width = 0;
    wxFont dialogFont;
    wxPoint picture;
    wxImage shown;
    ModalScript script;
    // Every reading happens inside the modal run, because ShowAboutBox returns only once the box
    // has closed.
    script.Then(ModalShown<KbAboutDialog>).Then([&] {
        auto* d = FindShown<KbAboutDialog>();
        wxGenericHyperlinkCtrl* link = nullptr;
        lines = Lines(d, &link);
        box = d->GetScreenRect();
        title = d->GetTitle();
        width = d->GetSize().GetWidth();
        dialogFont = d->GetFont();
        picture = d->GetBackgroundPosition();
        // Update paints at once, and Settle gives the paint time to reach the screen before the
        // grab.
        d->Update();
        testsupport::Settle(100);
        // The grabbed area is the picture's 448 x 136 at its painted origin, which is (6, 6) in
        // client coordinates by the check further down.
        shown = Grab(wxRect(d->ClientToScreen(picture), wxSize(448, 136)));
        d->Close();  // the close box
        return true;
    });
    script.Start();
    ShowAboutBox();
    ASSERT_TRUE(script.Finished());

    EXPECT_EQ(title, "About");
    EXPECT_EQ(box.GetSize(), wxSize(460, 300));
    const wxRect screen = wxDisplay(0u).GetGeometry();
    // Centred to within a pixel: on a 1920 pixel wide screen x is (1920 - 460) / 2 = 730.
    EXPECT_NEAR(box.x, (screen.width - 460) / 2, 1);
    EXPECT_NEAR(box.y, (screen.height - 300) / 2, 1);
    EXPECT_EQ(picture, wxPoint((460 - 448) / 2, 6));

    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "Calverin Clip Grabber ");
    EXPECT_EQ(lines[1].text, "Version: 2.1.12");
    EXPECT_EQ(lines[2].text, kSupportPage);
    EXPECT_EQ(lines[3].text, KbAboutDialog::RightsText());
    EXPECT_NE(lines[3].text.Find(StringUtil::GetCompileYear()), wxNOT_FOUND);
    EXPECT_NE(lines[3].text.Find("Calverin"), wxNOT_FOUND);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(lines[i].font.GetPointSize(), 12) << i;

    // Lines 1 to 3 are centred by their width in the dialog's own font, the
    // rights line by its own; the title's trailing blank counts.
    wxBitmap scratch(10, 10);
    wxMemoryDC dc(scratch);
    const auto measured = [&](const wxString& text, const wxFont& font) {
        dc.SetFont(font);
        return dc.GetTextExtent(text).x;
    };
    // A line that would run past the right edge is centred by its own width.
    for (int i = 0; i < 3; ++i) {
        // For example, with width 460, a text 200 wide in the dialog font and 210 wide as drawn
        // gives 130; since 130 + 210 = 340 fits, x must be 130.
        const int byDialogFont = (width - measured(lines[i].text, dialogFont)) / 2;
        const int drawn = measured(lines[i].text, lines[i].font);
        if (i > 0) {  // the title keeps the size it was created with
            EXPECT_EQ(lines[i].rect.width, drawn) << i;
        }
        if (byDialogFont + drawn <= width) {
            EXPECT_EQ(lines[i].rect.x, byDialogFont) << i;
        } else {
            // When it would not fit, the line is centred by its drawn width and never starts left
            // of 0.
            EXPECT_EQ(lines[i].rect.x, std::max(0, (width - drawn) / 2)) << i;
        }
    }
    EXPECT_EQ(lines[3].rect.x, (width - measured(lines[3].text, lines[3].font)) / 2);
    EXPECT_EQ(lines[3].rect.width, measured(lines[3].text, lines[3].font));
    for (const Line& line : lines) {
        EXPECT_GE(line.rect.x, 0) << line.text;
        EXPECT_LE(line.rect.GetRight(), width - 1) << line.text;
    }
    // The trailing blank of the title makes it measure wider than the same words without it.
    EXPECT_LT(measured("Calverin Clip Grabber", dialogFont), measured(lines[0].text, dialogFont));

    const int h1 = lines[0].rect.height, h2 = lines[1].rect.height, h3 = lines[2].rect.height;
    // Lines stack from y 150 down, each 10 pixels below the bottom of the one above.
    EXPECT_EQ(lines[0].rect.y, 150);
    EXPECT_EQ(lines[1].rect.y, h1 + 160);
    EXPECT_EQ(lines[2].rect.y, h1 + h2 + 170);
    EXPECT_EQ(lines[3].rect.y, lines[2].rect.y + h3 + 10);

    // The picture itself reached the screen where the dialog paints it.
    const wxImage expected =
        ImageUtil::GetBitmapResource("image/base/dialog_bg.png", wxBITMAP_TYPE_PNG)
            .ConvertToImage();
    ASSERT_TRUE(expected.IsOk());
    int matching = 0, total = 0;
    // The samples fall on a 6 by 11 grid, 66 points at most, so more than 50 must be opaque in the
    // picture.
    for (int y = 10; y < 136; y += 25) {
        for (int x = 10; x < 448; x += 40) {
            // The picture's rounded corners let the dialog show through.
            if (expected.HasAlpha() && expected.GetAlpha(x, y) < 255) continue;
            ++total;
            // A point matches when each channel differs by less than 8, which allows for small
            // colour changes on the way to the screen.
            const bool same = std::abs(shown.GetRed(x, y) - expected.GetRed(x, y)) < 8 &&
                              std::abs(shown.GetGreen(x, y) - expected.GetGreen(x, y)) < 8 &&
                              std::abs(shown.GetBlue(x, y) - expected.GetBlue(x, y)) < 8;
            matching += same ? 1 : 0;
        }
    }
    EXPECT_GT(total, 50);
    EXPECT_EQ(matching, total);
}

TEST_F(AboutBox, SupportLinkOpensThroughBrowserSeam) {
    ModalScript script;
    wxGenericHyperlinkCtrl* link = nullptr;
    script
        .Then([&] {
            auto* d = FindShown<KbAboutDialog>();
            // Waits until the box is modal, so that the click lands in a running dialog.
            if (d == nullptr || !d->IsModal()) return false;
            Lines(d, &link);
            return link != nullptr;
        })
        .Then([&] {
            wxUIActionSimulator sim;
            sim.MouseMove(link->GetScreenRect().GetPosition() + link->GetSize() / 2);
            // Lets the pointer arrive over the link before the button goes down.
            testsupport::Settle(50);
            sim.MouseClick();
            return true;
        })
        .Then([&] { return !OpenedPages().empty(); })
        .Then([&] {
            FindShown<KbAboutDialog>()->Close();
            return true;
        });
    script.Start();
    ShowAboutBox();
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(OpenedPages(), std::vector<wxString>{kSupportPage});
}

// The same command ends a modal run with 5100 as its result, but for a box shown modeless it
// schedules the box's destruction instead.
TEST_F(AboutBox, Command5100EndsModalRunOrDestroysModelessBox) {
    KbAboutDialog modal;
    ASSERT_TRUE(
        modal.Create(nullptr, wxID_ANY, "About", nullptr, wxDefaultPosition, wxSize(460, 300)));
    ModalScript script;
    script.Then([&] { return modal.IsModal(); }).Then([&] {
        wxCommandEvent command(wxEVT_BUTTON, 5100);
        modal.ProcessWindowEvent(command);
        return true;
    });
    script.Start();
    EXPECT_EQ(modal.ShowModal(), 5100);

    auto* modeless = new KbAboutDialog;
    ASSERT_TRUE(
        modeless->Create(nullptr, wxID_ANY, "About", nullptr, wxDefaultPosition, wxSize(460, 300)));
    modeless->Show();
    wxCommandEvent command(wxEVT_BUTTON, 5100);
    modeless->ProcessWindowEvent(command);
    // Settle then lets the idle-time deletion run before the test ends.
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(modeless));
    testsupport::Settle(20);
}

TEST_F(AboutBox, EscapeClosesItAsTheCloseBoxDoes) {
    bool closedByEscape = false;
    ModalScript script;
    script.Then(ModalShown<KbAboutDialog>).Then([&] {
        // The helper's result is kept and checked after the modal run has returned.
        closedByEscape = dialogtest::EscapeEndsModal(FindShown<KbAboutDialog>(), wxPoint(40, 40));
        return true;
    });
    script.Start();
    ShowAboutBox();
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(closedByEscape);
}

TEST_F(AboutBox, QueuedEventsWaitUntilItCloses) {
    auto* receiver = new wxFrame(nullptr, wxID_ANY, "receiver");
    int handled = 0;
    receiver->Bind(wxEVT_COMMAND_MENU_SELECTED, [&](wxCommandEvent&) { ++handled; });

    int queuedAt = 0;
    int handledWhileOpen = -1;
    ModalScript script;
    script.Then(ModalShown<KbAboutDialog>)
        .Then([&] {
            // What a worker does with a grid refresh.
            wxQueueEvent(receiver, new wxCommandEvent(wxEVT_COMMAND_MENU_SELECTED, 1));
            queuedAt = script.Ticks();
            return true;
        })
        .Then([&] {
            // Gives the loop ten script ticks after queueing, so a handler that was going to run
            // during the modal run would have run by now.
            if (script.Ticks() < queuedAt + 10) return false;
            handledWhileOpen = handled;
            FindShown<KbAboutDialog>()->Close();
            return true;
        });
    script.Start();
    ShowAboutBox();
    EXPECT_TRUE(script.Finished());
    // Nothing ran while the box was open, and the event is handled exactly once after it closes.
    EXPECT_EQ(handledWhileOpen, 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return handled == 1; }));
    // Destroy defers the frame's deletion, and Settle lets that deletion happen.
    receiver->Destroy();
    testsupport::Settle(20);
}

}  // namespace

namespace {

TEST(DialogClasses, AreCreatableByClassName) {
    for (const char* name : {"KbInfoDialog", "KbAboutDialog", "RvoProgressDialog"}) {
        // Each class must be registered for dynamic creation and be a dialog.
        wxObject* made = wxCreateDynamicObject(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_NE(wxDynamicCast(made, wxDialog), nullptr) << name;
        // Only objects that are KbInfoDialogs have their background position checked, and it
        // starts at the origin before any Create.
        if (auto* info = wxDynamicCast(made, KbInfoDialog)) {
            EXPECT_EQ(info->GetBackgroundPosition(), wxPoint(0, 0)) << name;
        }
        // The objects were never created as windows, so a plain delete frees them.
        delete made;
    }
}

}  // namespace
