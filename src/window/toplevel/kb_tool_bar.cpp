/*
 * Builds a strip of five bitmap buttons set left to right, each one pixel over its neighbour and
 * centred vertically on the background picture, and turns each press into a menu command handled
 * by the window with id 2006. The bar keeps a shared copy of its background and paints it in the
 * erase handler. CreateButtonBackground cuts each button's piece from that picture at the
 * positions the buttons have at that moment, so it comes after Create has placed them.
 */
#include "src/window/toplevel/kb_tool_bar.h"

#include <wx/dc.h>

#include "src/foundation/image_util.h"
#include "src/window/base/kb_bitmap_button.h"

wxIMPLEMENT_DYNAMIC_CLASS(KbToolBar, wxPanel);

namespace {

constexpr int kTaskWindowId = 2006;
constexpr int kFirstButtonX = 199;

// These ids are also the keys of the event table at the end, so a new button needs an entry there
// too.
enum ButtonId { kNewId = 100, kDownloadId = 101, kPauseId = 102, kDeleteId = 103, kClearId = 104 };

// The four looks of one toolbar button; a disabled button looks pressed.
struct ButtonImages {
    wxBitmap* normal;
    wxBitmap* pressed;
    wxBitmap* hover;
    wxBitmap* disabled;
};

// Three files per stem: -normal, -pressed and -current; when the pressed file gives null the
// disabled look is null as well.
ButtonImages LoadImages(const wxString& stem) {
    const wxString base = "image/toolbar/" + stem;
    wxBitmap* pressed = ImageUtil::GetBitmapResourceP(base + "-pressed.png", wxBITMAP_TYPE_PNG);
    // The disabled look is a bitmap of its own (the button frees each one),
    // sharing the pressed picture's pixels instead of reading it again.
    return {ImageUtil::GetBitmapResourceP(base + "-normal.png", wxBITMAP_TYPE_PNG), pressed,
            ImageUtil::GetBitmapResourceP(base + "-current.png", wxBITMAP_TYPE_PNG),
            pressed != nullptr ? new wxBitmap(*pressed) : nullptr};
}

// A null or unloaded bitmap counts as 0 x 0, so a missing normal picture gives a button of no
// size.
wxSize SizeOf(const wxBitmap* bitmap) {
    return bitmap != nullptr && bitmap->IsOk() ? bitmap->GetSize() : wxSize(0, 0);
}

KbBitmapButton* MakeButton(wxWindow* parent, int id, const wxPoint& pos,
                           const ButtonImages& images) {
    auto* button = new KbBitmapButton(parent, id, pos, SizeOf(images.normal), wxBORDER_NONE,
                                      wxDefaultValidator);
    button->set_normal_bitmap(images.normal)
        ->set_down_bitmap(images.pressed)
        ->set_enter_bitmap(images.hover)
        ->set_disable_bitmap(images.disabled);
    return button;
}

// Nothing happens when no window 2006 exists; otherwise that window's handler runs the command at
// once, with the window as event object, before the button handler returns.
void SendCommand(int command) {
    wxWindow* taskWindow = wxWindow::FindWindowById(kTaskWindowId);
    if (taskWindow == nullptr) return;
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, command);
    event.SetEventObject(taskWindow);
    taskWindow->GetEventHandler()->ProcessEvent(event);
}

// The rectangle is cut in toolbar coordinates, which match the button's position because the
// buttons are the toolbar's children.
void GiveBackground(KbBitmapButton* button, wxBitmap& background) {
    if (button == nullptr) return;
    const wxPoint pos = button->GetPosition();
    const wxSize size = button->GetSize();
    button->set_background(
        ImageUtil::GetBackgroundImageFromPosition(background, pos.x, pos.y, size.x, size.y));
}

}  // namespace

KbToolBar::KbToolBar() = default;

KbToolBar::KbToolBar(const wxBitmap& background, wxWindow* parent, wxWindowID id,
                     const wxPoint& pos, const wxSize& size, long style, const wxString& name) {
    Create(background, parent, id, pos, size, style, name);
}

KbToolBar::~KbToolBar() = default;

bool KbToolBar::Create(const wxBitmap& bg, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                       const wxSize& size, long style, const wxString& name) {
    background = bg;
    if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;

    const ButtonImages newImages = LoadImages("new-task");
    // With a 40-high background and a 30-high button, y is 10 and the row sits at 5; a button
    // taller than the background gives a negative y.
    const int y = (background.IsOk() ? background.GetHeight() : 0) - SizeOf(newImages.normal).y;
    const wxPoint first(kFirstButtonX, y / 2);
    newButton = MakeButton(this, kNewId, first, newImages);

    KbBitmapButton* previous = newButton;
    auto next = [&](int buttonId, const wxString& stem) {
        // Starts one pixel left of the previous button's right edge: a 50-wide button at 199 puts
        // the next one at 248.
        const wxPoint at(previous->GetPosition().x + previous->GetSize().x - 1, first.y);
        previous = MakeButton(this, buttonId, at, LoadImages(stem));
        return previous;
    };
    downloadButton = next(kDownloadId, "download");
    pauseButton = next(kPauseId, "pause");
    deleteButton = next(kDeleteId, "delete");
    clearAllButton = next(kClearId, "clear-all");
    return true;
}

void KbToolBar::CreateButtonBackground() {
    for (KbBitmapButton* button :
         {newButton, downloadButton, pauseButton, deleteButton, clearAllButton}) {
        GiveBackground(button, background);
    }
}

// The best size is the current size, so a sizer keeps the size the bar was given instead of
// fitting it to the buttons.
wxSize KbToolBar::DoGetBestSize() const { return GetSize(); }

void KbToolBar::ButtonEnable() {
    for (KbBitmapButton* button :
         {newButton, downloadButton, pauseButton, deleteButton, clearAllButton}) {
        if (button != nullptr) button->Enable(true);
    }
}

void KbToolBar::ButtonDisable() {
    for (KbBitmapButton* button :
         {newButton, downloadButton, pauseButton, deleteButton, clearAllButton}) {
        if (button != nullptr) button->Disable();
    }
}

void KbToolBar::SetNewButtonPosition(int x, int y) { newButton->Move(x, y); }
void KbToolBar::SetDownloadButtonPosition(int x, int y) { downloadButton->Move(x, y); }
void KbToolBar::SetPauseButtonPosition(int x, int y) { pauseButton->Move(x, y); }
void KbToolBar::SetDeleteButtonPosition(int x, int y) { deleteButton->Move(x, y); }
void KbToolBar::SetClearAllButtonPosition(int x, int y) { clearAllButton->Move(x, y); }

// Only the stored picture changes; the buttons keep the pieces cut earlier until
// CreateButtonBackground runs again.
KbToolBar* KbToolBar::SetBg(const wxBitmap& bg) {
    background = bg;
    return this;
}

void KbToolBar::OnButtonNew(wxCommandEvent&) { SendCommand(2013); }
void KbToolBar::OnButtonDownload(wxCommandEvent&) { SendCommand(2014); }
void KbToolBar::OnButtonPause(wxCommandEvent&) { SendCommand(2015); }
void KbToolBar::OnButtonDelete(wxCommandEvent&) { SendCommand(2016); }
void KbToolBar::OnButtonClear(wxCommandEvent&) { SendCommand(2018); }

void KbToolBar::OnErase(wxEraseEvent& event) {
    // Not skipped: the toolkit's own fill would show through between paints.
    wxDC* dc = event.GetDC();
    // An unloaded background draws nothing, and the event is still not skipped.
    if (dc != nullptr && background.IsOk()) dc->DrawBitmap(background, 0, 0, true);
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(KbToolBar, wxPanel)
    EVT_BUTTON(kNewId, KbToolBar::OnButtonNew)
    EVT_BUTTON(kDownloadId, KbToolBar::OnButtonDownload)
    EVT_BUTTON(kDeleteId, KbToolBar::OnButtonDelete)
    EVT_BUTTON(kClearId, KbToolBar::OnButtonClear)
    EVT_BUTTON(kPauseId, KbToolBar::OnButtonPause)
    EVT_ERASE_BACKGROUND(KbToolBar::OnErase)
wxEND_EVENT_TABLE()
