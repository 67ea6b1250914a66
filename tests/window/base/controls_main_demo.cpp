// A window that shows every control of the main window in its states, for
// review. Run it under a virtual display with the path of the picture to
// write; it shows the window, takes the screenshot and quits:
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/controls_main_demo docs/controls-main.png
//
// The pointer states (hover, pressed) are set with synthetic mouse events
// sent to the buttons, so that all of them show at once.

#include <wx/app.h>
#include <wx/crt.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <memory>
#include <vector>

#include "src/window/base/gm_grid.h"
#include "src/window/base/kb_bitmap_button.h"
#include "src/window/base/my_static_text.h"
#include "src/window/base/pv_button.h"
#include "src/window/base/pv_grid_cell_renderer.h"
#include "src/window/base/pv_piece_window.h"
#include "src/window/base/rvo_preview_image_grid_cell_renderer.h"

namespace {

// The frame's size, which is also the area the screenshot crops from the root window's top-left
// corner.
constexpr int kWidth = 900;
constexpr int kHeight = 580;

// A vertical gradient: the skin the controls sit on.
wxBitmap Skin(int width, int height) {
    wxImage image(width, height);
    for (int y = 0; y < height; ++y) {
        // t runs from 0 at the top to 254 at the bottom row (579*255/580). That takes the colour
        // from (44,62,88) down to (75,104,138).
        const int t = y * 255 / height;
        image.SetRGB(wxRect(0, y, width, 1), 44 + t / 8, 62 + t / 6, 88 + t / 5);
    }
    return wxBitmap(image);
}

// Returns a new 24-bit bitmap that the caller owns: a filled rectangle with a darker border and
// the caption centred in bold.
wxBitmap* ButtonPicture(const wxSize& size, const wxColour& fill, const wxColour& text,
                        const wxString& caption) {
    auto* picture = new wxBitmap(size.x, size.y, 24);
    wxMemoryDC dc(*picture);
    dc.SetPen(wxPen(fill.ChangeLightness(60), 1));
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
    dc.SetTextForeground(text);
    dc.DrawLabel(caption, wxRect(size), wxALIGN_CENTRE);
    // Releases the bitmap from the memory DC before it is handed on.
    dc.SelectObject(wxNullBitmap);
    return picture;
}

wxBitmap* Icon(const wxColour& colour, const wxString& mark) {
    // The white background feeds the mask built at the end. That mask makes the corners
    // transparent, and the white mark too, leaving the coloured disc.
    auto* icon = new wxBitmap(20, 20, 24);
    wxMemoryDC dc(*icon);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(colour.ChangeLightness(70), 1));
    dc.SetBrush(wxBrush(colour));
    dc.DrawCircle(10, 10, 9);
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
    dc.DrawLabel(mark, wxRect(0, 0, 20, 20), wxALIGN_CENTRE);
    dc.SelectObject(wxNullBitmap);
    icon->SetMask(new wxMask(*icon, *wxWHITE));
    return icon;
}

wxBitmap* Preview(const wxColour& sky, const wxColour& ground) {
    // A 60x45 picture: the top 28 rows take the sky colour and the remaining 17 the ground colour.
    wxImage image(60, 45);
    image.SetRGB(wxRect(0, 0, 60, 28), sky.Red(), sky.Green(), sky.Blue());
    image.SetRGB(wxRect(0, 28, 60, 17), ground.Red(), ground.Green(), ground.Blue());
    return new wxBitmap(image);
}

class DemoFrame : public wxFrame {
  public:
    DemoFrame()
        : wxFrame(nullptr, wxID_ANY, "controls", wxPoint(0, 0), wxSize(kWidth, kHeight),
                  wxBORDER_NONE) {
        m_skin = Skin(kWidth, kHeight);
        // Every control is a child of this back window. Each label and button is given the piece
        // of m_skin under its own rectangle.
        m_back = new PvPieceWindow(this, new wxBitmap(m_skin), 2005, wxPoint(0, 0),
                                   wxSize(kWidth, kHeight));
        // With this style the toolkit does not erase the window before a paint.
        m_back->SetBackgroundStyle(wxBG_STYLE_PAINT);

        wxFont title = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
        title.SetPointSize(title.GetPointSize() + 3);
        Label("Main window controls: push buttons, toggle group, labels, task grid",
              wxPoint(16, 10), title, wxColour(255, 255, 255));

        PushButtons();
        ToggleGroup();
        Grid();
        Label("MyStaticText: text on a piece of the skin, no box; this one drags the window",
              wxPoint(16, kHeight - 28), Font(), wxColour(200, 220, 255), this);
    }

    ~DemoFrame() override {
        for (wxBitmap* piece : m_labelPieces) delete piece;
    }

    // Holds the icons and previews whose raw pointers the grid's renderers keep, for as long as
    // the frame lives.
    std::vector<std::unique_ptr<wxBitmap>> gridPictures;

  private:
    wxFont Font() { return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT); }

    // Labels paint over the piece of the skin under them.
    MyStaticText* Label(const wxString& text, const wxPoint& at, const wxFont& font,
                        const wxColour& colour, wxWindow* moveTarget = nullptr) {
        // The 10x10 size is replaced by whatever DoResize sets. The skin piece is cut only after
        // that call, so it matches the label's final size.
        auto* label = new MyStaticText(m_back, wxID_ANY, text, font, moveTarget, at, wxSize(10, 10),
                                       wxBORDER_NONE);
        label->SetForegroundColour(colour);
        label->DoResize();
        auto* piece = new wxBitmap(m_skin.GetSubBitmap(wxRect(at, label->GetSize())));
        m_labelPieces.push_back(piece);
        label->SetBackgroundBitmap(piece);
        return label;
    }

    // One button of the row; `narrow` leaves the right third of the button
    // to what is under the picture.
    KbBitmapButton* Button(int column, const wxString& caption, const wxString& caption2,
                           bool enterPicture, bool disablePicture, bool narrow = false) {
        const wxSize size(100, 34);
        // With `narrow`, the picture covers 66 of the button's 100 pixels, leaving the right 34
        // uncovered.
        const wxSize pictureSize(narrow ? 66 : 100, 34);
        // Columns are 110 pixels apart: column 7 spans x 786 to 886, inside the 900-wide frame.
        const wxPoint at(16 + column * 110, 66);
        auto* button = new KbBitmapButton(m_back, 100 + column, at, size, wxBORDER_NONE);
        button
            ->set_normal_bitmap(ButtonPicture(pictureSize, wxColour(70, 110, 170), *wxWHITE, "New"))
            ->set_down_bitmap(
                ButtonPicture(pictureSize, wxColour(40, 70, 120), wxColour(200, 200, 200), "New"));
        if (enterPicture) {
            button->set_enter_bitmap(
                ButtonPicture(pictureSize, wxColour(110, 160, 230), *wxWHITE, "New"));
        }
        if (disablePicture) {
            button->set_disable_bitmap(ButtonPicture(pictureSize, wxColour(130, 130, 130),
                                                     wxColour(190, 190, 190), "New"));
        }
        button->set_background(m_skin.GetSubBitmap(wxRect(at, size)));
        Label(caption, at + wxPoint(0, 40), Font(), wxColour(230, 230, 230));
        if (!caption2.empty())
            Label(caption2, at + wxPoint(0, 56), Font(), wxColour(230, 230, 230));
        return button;
    }

    // Delivers a bare mouse event straight to the window's handler without moving the pointer, so
    // several buttons can show pointer states at once.
    static void Send(wxWindow* window, wxEventType type) {
        wxMouseEvent event(type);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }

    void PushButtons() {
        Label("KbBitmapButton", wxPoint(16, 42), Font().Bold(), wxColour(255, 210, 120));
        Button(0, "normal", "", true, true);
        // Columns 1 and 2 both get an enter event; only column 1 has an enter picture set.
        Send(Button(1, "hover", "", true, true), wxEVT_ENTER_WINDOW);
        Send(Button(2, "hover without", "hover picture", false, true), wxEVT_ENTER_WINDOW);
        // Only a left-down is sent, never a left-up.
        Send(Button(3, "pressed", "", true, true), wxEVT_LEFT_DOWN);
        Button(4, "disabled", "", true, true)->Disable();
        Button(5, "disabled without", "disable picture", true, false)->Disable();
        Button(6, "background", "piece", true, true, true);
        // This button is narrow like column 6 and also gets an orange background colour.
        KbBitmapButton* filled = Button(7, "colour fill", "", true, true, true);
        filled->SetBackgroundColour(wxColour(255, 170, 60));
    }

    void ToggleGroup() {
        Label("PvButton group (one selected; the press is vetoable)", wxPoint(16, 144),
              Font().Bold(), wxColour(255, 210, 120));
        m_group = std::make_unique<PvButtonManager>();
        const wxString captions[] = {"Downloading", "Library", "History"};
        for (int i = 0; i < 3; ++i) {
            const wxSize size(120, 30);
            // The buttons are 120 wide and 124 apart, starting at x 16, 140 and 264.
            const wxPoint at(16 + i * 124, 168);
            // Each picture is passed by dereference and deleted right after the button is made.
            wxBitmap* normal =
                ButtonPicture(size, wxColour(60, 80, 110), wxColour(200, 210, 230), captions[i]);
            wxBitmap* selected =
                ButtonPicture(size, wxColour(250, 250, 250), wxColour(40, 60, 90), captions[i]);
            auto* button =
                new PvButton(m_back, 320 + i, *normal, *selected, at, size, wxBORDER_NONE);
            delete normal;
            delete selected;
            button->SetBackgroundImage(m_skin.GetSubBitmap(wxRect(at, size)));
            // Only the first button is marked selected, before any button joins the group.
            if (i == 0) button->SetValue(true);
            m_group->AddButton(button);
        }
        m_group->Pack();
    }

    void Grid() {
        Label("GmGrid with RvoPreviewImageGridCellRenderer and PvGridCellRenderer",
              wxPoint(16, 214), Font().Bold(), wxColour(255, 210, 120));
        // The grid is 868 pixels wide (900 less two 16-pixel margins). The four column widths
        // 60+80+300+426 add up to 866.
        auto* grid = new GmGrid(m_back, 2012, wxPoint(16, 238), wxSize(kWidth - 32, 290),
                                wxWANTS_CHARS, "grid");
        grid->CreateGrid(5, 4, wxGrid::wxGridSelectRows);
        grid->SetRowLabelSize(0);
        grid->SetColLabelSize(24);
        const wxString titles[] = {"Status", "Preview", "Name", "Process"};
        const int widths[] = {60, 80, 300, 426};
        for (int c = 0; c < 4; ++c) {
            grid->SetColLabelValue(c, titles[c]);
            grid->SetColSize(c, widths[c]);
        }
        // Five 52-pixel rows plus the 24-pixel label row take 284 of the grid's 290 pixels.
        grid->SetDefaultRowSize(52, true);

        struct Row {
            const char* name;
            wxColour icon;
            const char* mark;
            int percent;
            const char* text;
        };
        // The last row's 150 gives a percent beyond 100.
        const Row rows[] = {
            {"Analyzing a new task", wxColour(120, 120, 120), "?", 0, "Analyzing..."},
            {"Mountain lake (720p)", wxColour(40, 150, 60), ">", 42, "2.1MB/5.0MB 310KB/s 00:09"},
            {"City at night (1080p)", wxColour(40, 110, 200), "v", 100, "Finished"},
            {"Paused clip", wxColour(230, 160, 30), "=", 63, "Pause"},
            {"Percent past the end", wxColour(200, 50, 50), "!", 150, "Fail"},
        };
        const wxColour skies[] = {wxColour(150, 150, 150), wxColour(120, 180, 240),
                                  wxColour(20, 30, 70), wxColour(240, 200, 150),
                                  wxColour(180, 120, 200)};
        for (int r = 0; r < 5; ++r) {
            // Each picture is pushed before its renderer takes back().get(). Vector growth moves
            // only the unique_ptrs, so the renderers' pointers stay valid.
            gridPictures.emplace_back(Icon(rows[r].icon, rows[r].mark));
            grid->SetCellRenderer(r, 0,
                                  new RvoPreviewImageGridCellRenderer(gridPictures.back().get()));
            gridPictures.emplace_back(Preview(skies[r], wxColour(60, 120, 50)));
            grid->SetCellRenderer(r, 1,
                                  new RvoPreviewImageGridCellRenderer(gridPictures.back().get()));
            grid->SetCellValue(r, 2, rows[r].name);
            grid->SetCellAlignment(r, 2, wxALIGN_LEFT, wxALIGN_CENTRE);
            // The progress renderer receives the row's percent and text directly; the cell value
            // itself is a single space.
            auto* progress = new PvGridCellRenderer;
            progress->percent = rows[r].percent;
            progress->SetDrawProcess(rows[r].text);
            grid->SetCellRenderer(r, 3, progress);
            grid->SetCellValue(r, 3, " ");
            for (int c = 0; c < 4; ++c) grid->SetReadOnly(r, c);
        }
        // Passing true adds row 3 to the selection instead of replacing row 2.
        grid->SelectRow(2);
        grid->SelectRow(3, true);
        m_grid = grid;
    }

  public:
    // Public so that DemoApp can bind to the grid window's paints.
    GmGrid* m_grid = nullptr;

  private:
    wxBitmap m_skin;
    PvPieceWindow* m_back = nullptr;
    std::unique_ptr<PvButtonManager> m_group;
    std::vector<wxBitmap*> m_labelPieces;  // owned: the labels only borrow them
};

class DemoApp : public wxApp {
  public:
    bool OnInit() override {
        // Without an output path the app prints its usage, and returning false ends it before any
        // window opens.
        if (argc < 2) {
            wxPrintf("usage: %s OUTPUT.png\n", argv[0]);
            return false;
        }
        m_output = argv[1];
        wxInitAllImageHandlers();
        auto* frame = new DemoFrame;
        frame->Show();
        // Screenshot once the grid (painted last) has been drawn.
        frame->m_grid->GetGridWindow()->Bind(wxEVT_PAINT, [this, frame](wxPaintEvent& event) {
            event.Skip();
            if (m_shot) return;
            m_shot = true;
            CallAfter([this, frame] { Shoot(frame); });
        });
        return true;
    }

  private:
    void Shoot(wxFrame* frame) {
        // Update paints anything still pending, and wxYield lets the remaining events run before
        // the screen is grabbed.
        frame->Update();
        wxYield();
        // With kWidth 900 and kHeight 580 the crop is 900x580+0+0, the frame's rectangle, since
        // the frame sits at the root window's origin.
        const wxCharBuffer crop = wxString::Format("%dx%d+0+0", kWidth, kHeight).utf8_str();
        const wxCharBuffer output = m_output.utf8_str();
        // Runs the external import command on the root window and waits for it. A non-zero exit
        // status prints a message, and the frame is destroyed either way.
        const char* command[] = {"import",    "-window",     "root", "-crop",
                                 crop.data(), output.data(), nullptr};
        if (wxExecute(const_cast<char**>(command), wxEXEC_SYNC) != 0) {
            wxPrintf("import failed\n");
        }
        // Destroying the only top-level frame lets the application end.
        frame->Destroy();
    }

    wxString m_output;
    bool m_shot = false;
};

}  // namespace

// Supplies main, which creates DemoApp, calls OnInit and runs the event loop.
wxIMPLEMENT_APP(DemoApp);
