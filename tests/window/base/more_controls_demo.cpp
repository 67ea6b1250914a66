// A review picture of the rest of the control set: a skinned window with the
// five-image and decoration buttons in their states, the picture check box and
// radio group, the static and title labels and the hyperlink; beside it a
// shaped dialog, a mask-shaped frame, the message dialog and the conversion
// mode dialog. Run it under a virtual display with the picture to write and the
// stage folder (for the skin's information icon):
//
//   xvfb-run -a -s "-screen 0 1040x760x24" build/tests/more_controls_demo OUT STAGE
//
// with OUT = docs/controls-more.png and STAGE = build/stage.
//
// Pointer states (hover, pressed, released) are set with synthetic mouse
// events sent to the buttons, so that all of them show at once.
#include <wx/app.h>
#include <wx/crt.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/fs_arc.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <chrono>
#include <string>

#include "src/window/base/gm_message_dialog.h"
#include "src/window/base/kb_check_box.h"
#include "src/window/base/kb_radio_button.h"
#include "src/window/base/pv_dialog.h"
#include "src/window/base/pv_round_dialog.h"
#include "src/window/base/tw_button.h"
#include "src/window/base/tw_dazzle_frame.h"
#include "src/window/base/tw_decoration_button.h"
#include "src/window/base/tw_hyperlink_ctrl.h"
#include "src/window/base/tw_piece_window.h"
#include "src/window/base/tw_round_dialog.h"
#include "src/window/base/tw_static_label.h"
#include "src/window/base/tw_title_label.h"

namespace {

// The same size as the virtual screen the demo runs on; the desk frame covers all of it.
constexpr int kScreenWidth = 1040;
constexpr int kScreenHeight = 760;
const wxColour kDesk(58, 64, 74);
// Pixels left in this colour lie outside the shaped frame's mask.
const wxColour kMaskColour(255, 0, 255);

// A vertical gradient: the skin the controls sit on.
wxBitmap Skin(int width, int height, const wxColour& top, const wxColour& bottom) {
    wxImage image(width, height);
    for (int y = 0; y < height; ++y) {
        // Linear blend by row. With top red 44, bottom red 20 and height 450, row 225 gives 44 +
        // (-24 * 225) / 449, which is 32 after truncation. std::max(1, ...) keeps a one-row skin
        // from dividing by zero.
        const auto mix = [&](int a, int b) { return a + (b - a) * y / std::max(1, height - 1); };
        image.SetRGB(wxRect(0, y, width, 1), mix(top.Red(), bottom.Red()),
                     mix(top.Green(), bottom.Green()), mix(top.Blue(), bottom.Blue()));
    }
    return wxBitmap(image);
}

// How much of pixel (x, y) lies inside a shape, from 4 x 4 samples.
template <typename Inside>
unsigned char Coverage(int x, int y, Inside inside) {
    // Samples the centres of a 4x4 grid of sub-cells (offsets 0.125 to 0.875). hits * 255 / 16
    // maps 16 hits to 255 and 8 hits to 127.
    int hits = 0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) hits += inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) ? 1 : 0;
    }
    return static_cast<unsigned char>(hits * 255 / 16);
}

bool InRoundedRect(double x, double y, double w, double h, double r) {
    // Clamping moves the point into the inner rectangle shrunk by r on each side; the point is
    // inside when it lies within r of that clamped point. With w 96, h 30 and r 6, (0, 0) clamps
    // to (6, 6) at squared distance 72 > 36, so it is outside; (10, 15) clamps to itself and is
    // inside.
    const double cx = std::min(std::max(x, r), w - r);
    const double cy = std::min(std::max(y, r), h - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Gives `image` an alpha channel that keeps only what lies inside `inside`.
template <typename Inside>
wxBitmap Cut(wxImage image, Inside inside) {
    // The image arrives by value, so the caller's copy keeps no alpha channel.
    image.InitAlpha();
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) image.SetAlpha(x, y, Coverage(x, y, inside));
    }
    return wxBitmap(image);
}

// A rounded button face with a centred text.
wxBitmap* ButtonPicture(const wxString& text, const wxColour& fill, const wxColour& border,
                        const wxColour& ink, const wxSize& size = wxSize(96, 30)) {
    // The whole face is first filled with the border colour; the fill is drawn inset by 1 pixel
    // with corner radius 5, so a 1-pixel border shows. The outer corners are then cut with radius
    // 6. The result is on the heap, and the caller passes it to the button.
    wxBitmap face(size);
    {
        wxMemoryDC dc(face);
        dc.SetBackground(wxBrush(border));
        dc.Clear();
        dc.SetBrush(wxBrush(fill));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRoundedRectangle(1, 1, size.x - 2, size.y - 2, 5);
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        dc.SetTextForeground(ink);
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, (size.x - extent.x) / 2, (size.y - extent.y) / 2);
    }
    return new wxBitmap(Cut(face.ConvertToImage(), [&](double x, double y) {
        return InRoundedRect(x, y, size.x, size.y, 6);
    }));
}

// The check box's square and the radios' circle, empty or marked.
wxBitmap Marker(bool on, bool round) {
    const wxColour rim(230, 236, 245);
    const wxColour hollow(40, 52, 70);
    const wxColour mark(255, 176, 40);
    // On a 16x16 image a round marker is the circle of radius 7.5 - inset around (8, 8). A square
    // marker is a rounded square of side 15 - 2 * inset, shifted by inset + 0.5, with corner
    // radius max(0.5, 3 - inset).
    wxImage image(16, 16);
    const auto within = [&](double x, double y, double inset) {
        if (round) return (x - 8) * (x - 8) + (y - 8) * (y - 8) <= (7.5 - inset) * (7.5 - inset);
        return InRoundedRect(x - inset - 0.5, y - inset - 0.5, 15 - 2 * inset, 15 - 2 * inset,
                             std::max(0.5, 3 - inset));
    };
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inner = within(x + 0.5, y + 0.5, 1.2);
            const bool dot = on && within(x + 0.5, y + 0.5, 4);
            // Three layers: the dot within inset 4 when on, the hollow within inset 1.2, the rim
            // outside that. The alpha cut below uses inset 0, the outer outline.
            const wxColour c = dot ? mark : inner ? hollow : rim;
            image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
        }
    }
    return Cut(image, [&](double x, double y) { return within(x, y, 0); });
}

// The event is handled synchronously at client point (5, 5), inside the control, with the control
// as its object.
void Send(wxWindow* window, wxEventType type) {
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(5, 5));
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// The control's rect is in its parent's coordinates. The result is the part of the skin behind the
// control when that parent shows the skin from its own (0, 0), as face does.
wxBitmap Piece(const wxBitmap& skin, wxWindow* control) {
    return skin.GetSubBitmap(control->GetRect());
}

class DemoApp : public wxApp {
  public:
    bool OnInit() override {
        if (argc < 3) {
            wxPrintf("usage: more_controls_demo OUTPUT.png STAGE_FOLDER\n");
            return false;
        }
        output_ = argv[1];
        stage_ = argv[2];
        wxInitAllImageHandlers();
        // The archive handler lets BuildMessageDialog read an icon from inside a zip file.
        wxFileSystem::AddHandler(new wxArchiveFSHandler);

        // A plain desk behind everything, so that shaped outlines show.
        auto* desk = new wxFrame(nullptr, wxID_ANY, "desk", wxPoint(0, 0),
                                 wxSize(kScreenWidth, kScreenHeight), wxBORDER_NONE);
        desk->SetBackgroundColour(kDesk);
        // Shown first, the desk lies under the windows shown after it.
        desk->Show();
        Settle(300);

        BuildSkinnedWindow();
        BuildConversionDialog();
        BuildRoundDialog<PvRoundDialog>("PvRoundDialog", wxPoint(690, 20), wxColour(96, 56, 120),
                                        wxColour(40, 22, 58), wxColour(128, 84, 156));
        BuildMessageDialog();
        BuildRoundDialog<TwRoundDialog>("TwRoundDialog", wxPoint(690, 350), wxColour(30, 110, 112),
                                        wxColour(12, 50, 56), wxColour(44, 140, 140));
        BuildDazzleFrame();

        // The call runs after OnInit has returned and the event loop is running.
        CallAfter([this] { Shoot(); });
        return true;
    }

    int OnExit() override {
        // The radio manager is the only object built here that the app deletes itself.
        delete radios_;
        return wxApp::OnExit();
    }

  private:
    static void Settle(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            // Yielding every 10 ms until the time is up lets pending paints and moves run before
            // the next window is built or the screen is shot.
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
    }

    TwStaticLabel* Caption(const wxString& text, wxWindow* parent, const wxPoint& at) {
        // Labels receive &skin_, which they draw on; skin_ is a member and outlives them.
        return new TwStaticLabel(&skin_, text, parent, wxID_ANY, at,
                                 wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT),
                                 wxColour(200, 214, 232));
    }

    TwStaticLabel* Heading(const wxString& text, wxWindow* parent, const wxPoint& at) {
        return new TwStaticLabel(&skin_, text, parent, wxID_ANY, at,
                                 wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold(),
                                 *wxWHITE);
    }

    void BuildSkinnedWindow() {
        const wxSize size(640, 450);
        // skin_ is set before any label or button that points to it is made. The piece window gets
        // its own heap copy.
        skin_ = Skin(size.x, size.y, wxColour(44, 70, 104), wxColour(20, 34, 56));
        auto* frame =
            new wxFrame(nullptr, wxID_ANY, "skinned", wxPoint(20, 20), size, wxBORDER_NONE);
        auto* face = new TWPieceWindow(new wxBitmap(skin_), frame, wxID_ANY);

        auto* title = new TwTitleLabel(
            &skin_, "TWPieceWindow, dragged by this TwTitleLabel", face, wxID_ANY, wxPoint(16, 12),
            wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold().Scaled(1.25f), *wxWHITE,
            frame);
        (void)title;

        // Five-image buttons: normal, hover, pressed, disabled.
        Heading("TwButton", face, wxPoint(16, 52));
        const wxColour ink(236, 242, 250);
        const char* states[] = {"normal", "hover", "pressed", "disabled"};
        // Four copies of the same button at x 16, 128, 240 and 352: 96 wide with 16 pixels
        // between. Index 1 gets hover; index 2 gets hover then a press; index 3 is disabled.
        for (int i = 0; i < 4; ++i) {
            const wxPoint at(16 + i * 112, 76);
            auto* button = new TwButton(
                &skin_,
                ButtonPicture("Download", wxColour(52, 110, 190), wxColour(120, 170, 235), ink),
                ButtonPicture("Download", wxColour(78, 144, 230), wxColour(170, 210, 255), ink),
                ButtonPicture("Download", wxColour(30, 72, 130), wxColour(90, 130, 190), ink), face,
                wxID_ANY, at, nullptr,
                ButtonPicture("Download", wxColour(80, 88, 100), wxColour(110, 118, 130),
                              wxColour(150, 156, 166)));
            if (i >= 1 && i <= 2) Send(button, wxEVT_ENTER_WINDOW);
            if (i == 2) Send(button, wxEVT_LEFT_DOWN);
            if (i == 3) button->Enable(false);
            // The caption goes 34 pixels down, just under the 30-pixel-high button.
            Caption(states[i], face, at + wxPoint(0, 34));
        }

        // Decoration buttons: normal, hover, pressed, released.
        Heading("TWDecorationButton", face, wxPoint(16, 138));
        const char* decorationStates[] = {"normal", "hover", "pressed", "released"};
        for (int i = 0; i < 4; ++i) {
            const wxPoint at(16 + i * 112, 162);
            auto* button = new TWDecorationButton(
                ButtonPicture("Pause", wxColour(60, 150, 96), wxColour(130, 210, 160), ink), face,
                wxID_ANY, at);
            button->SetBackground(
                TWDecorationButton::kSlotCurrent,
                ButtonPicture("Pause", wxColour(84, 186, 124), wxColour(170, 240, 200), ink));
            button->SetBackground(
                TWDecorationButton::kSlotPressed,
                ButtonPicture("Pause", wxColour(36, 104, 64), wxColour(90, 160, 120), ink));
            // The states build up: index 1 gets enter, index 2 adds a press, index 3 adds a
            // release after the press.
            if (i >= 1) Send(button, wxEVT_ENTER_WINDOW);
            if (i >= 2) Send(button, wxEVT_LEFT_DOWN);
            if (i == 3) Send(button, wxEVT_LEFT_UP);
            Caption(decorationStates[i], face, at + wxPoint(0, 34));
        }

        // Picture check boxes.
        Heading("KbCheckBox", face, wxPoint(16, 226));
        const char* boxTexts[] = {"Keep the window on top", "Remember the output folder"};
        for (int i = 0; i < 2; ++i) {
            auto* box = new KbCheckBox(face, wxID_ANY, boxTexts[i], wxPoint(16, 250 + i * 26));
            box->SetForegroundColour(*wxWHITE);
            box->SetCheckNormalBitmap(new wxBitmap(Marker(false, false)))
                ->SetCheckCheckedBitmap(new wxBitmap(Marker(true, false)))
                ->Pack();
            // The background piece is cut after Pack, because Pack sets the size that Piece reads.
            box->SetBackgroundBitmap(Piece(skin_, box));
            // Only the second box is checked.
            box->Check(i == 1);
        }

        // A radio group with the second radio selected.
        Heading("KbRadioButton", face, wxPoint(330, 226));
        radios_ = new KbRadioManager;
        const char* modes[] = {"Best quality", "Smallest file", "Audio only"};
        for (int i = 0; i < 3; ++i) {
            auto* radio = new KbRadioButton(face, wxID_ANY, Marker(false, true), Marker(true, true),
                                            modes[i], wxPoint(330, 250 + i * 26));
            radio->SetTextColour(*wxWHITE);
            radio->SetBackgroundImage(Piece(skin_, radio));
            // The selection is set before AddRadio, and Pack runs once all three radios have
            // joined.
            if (i == 1) radio->SetValue(true);
            radios_->AddRadio(radio);
        }
        radios_->Pack();

        // Static label, title label and hyperlink.
        Heading("TwStaticLabel / TwHyperlinkCtrl", face, wxPoint(16, 344));
        new TwStaticLabel(&skin_, "A label drawn straight onto the skin, sized to its text", face,
                          wxID_ANY, wxPoint(16, 368),
                          wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Italic(),
                          wxColour(255, 214, 120));
        auto* link = new TwHyperlinkCtrl;
        // The link is created in two steps; its background is cut only after Create, when its rect
        // exists.
        link->Create(face, wxID_ANY, "Open the help page", "http://127.0.0.1/help",
                     wxPoint(16, 396));
        link->SetForegroundColour(wxColour(130, 190, 255));
        link->SetBackgroundBitmap(new wxBitmap(Piece(skin_, link)));
        // The caption starts 8 pixels past the link's right edge, because the link starts at x 16.
        Caption("(the link opens its address in the browser)", face,
                wxPoint(24 + link->GetSize().x, 396));

        frame->Show();
        Settle(200);
    }

    // One of the two shaped dialogs, with its face in the given colours.
    template <typename Dialog>
    void BuildRoundDialog(const wxString& name, const wxPoint& at, const wxColour& top,
                          const wxColour& bottom, const wxColour& band) {
        const wxSize size(300, 150);
        wxBitmap face = Skin(size.x, size.y, top, bottom);
        {
            // A lighter band: the part of the face that drags the dialog.
            wxMemoryDC dc(face);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(band));
            // The top 26 rows form the band.
            dc.DrawRectangle(0, 0, size.x, 26);
            dc.SetTextForeground(wxColour(232, 226, 240));
            dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
            dc.DrawText("A borderless dialog drawn from one", 14, 48);
            dc.DrawText("picture. Its title band and its title", 14, 68);
            dc.DrawText("drag it; the cross closes it.", 14, 88);
        }
        // Each cross is a 20x20 white X on the given colour, cut to the circle of radius 9 around
        // (10, 10). The three crosses differ only in their back colour.
        const auto cross = [](const wxColour& back) {
            wxBitmap face(20, 20);
            {
                wxMemoryDC dc(face);
                dc.SetBackground(wxBrush(back));
                dc.Clear();
                dc.SetPen(wxPen(*wxWHITE, 2));
                dc.DrawLine(6, 6, 14, 14);
                dc.DrawLine(14, 6, 6, 14);
            }
            return new wxBitmap(Cut(face.ConvertToImage(), [](double x, double y) {
                return (x - 10) * (x - 10) + (y - 10) * (y - 10) <= 81;
            }));
        };
        auto* dialog = new Dialog(new wxBitmap(face), cross(wxColour(170, 60, 80)),
                                  cross(wxColour(220, 80, 100)), cross(wxColour(120, 40, 60)),
                                  nullptr, wxID_ANY, name, at);
        dialog->Show();
        Settle(150);
    }

    void BuildDazzleFrame() {
        const wxSize size(200, 170);
        // The mask starts all in kMaskColour. The black ellipse spans rows 20 to 169; the circle
        // of radius 28 around (160, 30) reaches up to row 2 and out to column 188.
        wxImage mask(size.x, size.y);
        mask.SetRGB(wxRect(0, 0, size.x, size.y), kMaskColour.Red(), kMaskColour.Green(),
                    kMaskColour.Blue());
        wxBitmap shape(mask);
        {
            // A round face with an ear: pixels left in the mask colour are outside.
            wxMemoryDC dc(shape);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(*wxBLACK_BRUSH);
            dc.DrawEllipse(0, 20, 170, 150);
            dc.DrawCircle(160, 30, 28);
        }
        wxImage shapeImage = shape.ConvertToImage();
        // Every pixel still in the mask colour becomes transparent in the bitmap given to the
        // frame.
        shapeImage.SetMaskColour(kMaskColour.Red(), kMaskColour.Green(), kMaskColour.Blue());
        auto* frame = new TWDazzleFrame(new wxBitmap(shapeImage));
        frame->Create(nullptr, wxID_ANY, "shaped", wxPoint(750, 540));
        auto* inside = new TWPieceWindow(
            new wxBitmap(Skin(size.x, size.y, wxColour(236, 150, 40), wxColour(170, 70, 20))),
            frame, wxID_ANY);
        // Both labels draw on the piece window's own bitmap, not on skin_.
        auto* text = new TwStaticLabel(
            inside->GetBackgroundBitmap(), "TWDazzleFrame", inside, wxID_ANY, wxPoint(34, 80),
            wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold(), *wxWHITE);
        (void)text;
        new TwStaticLabel(inside->GetBackgroundBitmap(), "cut to its mask", inside, wxID_ANY,
                          wxPoint(40, 100), wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT),
                          wxColour(255, 240, 220));
        frame->Show();
        Settle(150);
    }

    void BuildMessageDialog() {
        wxBitmap* icon = nullptr;
        wxFileSystem files;
        const wxString archive =
            wxFileSystem::FileNameToURL(wxFileName(stage_ + "/Themes/default.zip"));
        // The icon stays null when the archive or the member cannot be opened or the PNG does not
        // load; the dialog is built in every case. Deleting the member closes it.
        if (wxFSFile* member = files.OpenFile(archive + "#zip:image/base/information.png")) {
            wxImage image(*member->GetStream(), wxBITMAP_TYPE_PNG);
            if (image.IsOk()) icon = new wxBitmap(image);
            delete member;
        }
        auto* dialog = new GmMessageDialog(nullptr, wxID_ANY, icon,
                                           "A file of this name is already there.\n"
                                           "Replace it with the new download?",
                                           "GmMessageDialog");
        dialog->SetOKCancelLabels("Replace", "Keep both");
        dialog->Move(690, 190);
        dialog->Show();
        Settle(150);
    }

    void BuildConversionDialog() {
        wxArrayString modes;
        modes.Add("Text Mode");
        modes.Add("Image Mode");
        auto* dialog = new PvDialog(nullptr, wxID_ANY, "Image Mode", modes, "PvDialog",
                                    wxDefaultPosition, wxSize(560, 250));
        dialog->Move(20, 490);
        dialog->Show();
        Settle(150);
    }

    void Shoot() {
        // Waits 800 ms so the last paints have reached the screen before the grab.
        Settle(800);
        const std::string out = output_.utf8_string();
        const char* command[] = {"import", "-window", "root", out.c_str(), nullptr};
        // The import command grabs the whole root window into the output file. wxExecute in sync
        // mode returns the command's exit code, and any nonzero code is reported.
        if (wxExecute(const_cast<char**>(command), wxEXEC_SYNC) != 0) {
            wxPrintf("import failed\n");
        }
        // Destroying every top-level window lets the app leave its main loop.
        for (wxWindow* window : wxTopLevelWindows) window->Destroy();
    }

    wxString output_;
    wxString stage_;
    wxBitmap skin_;  // lent to the labels and buttons of the skinned window
    KbRadioManager* radios_ = nullptr;
};

}  // namespace

// Supplies the program's entry point, which runs DemoApp.
wxIMPLEMENT_APP(DemoApp);
