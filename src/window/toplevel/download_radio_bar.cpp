/*
 * Implements a panel that paints its own background and holds two picture tabs, "downloading" at
 * the top and "library" 2 pixels below it, grouped in a PvButtonManager. SetBackground must come
 * before Create, because the panel size and each tab's background slice come from that picture. A
 * tab click sends wxEVT_SELECT_CONVERT_OUTPUTTYPE, carrying the tab's id, to the application's top
 * window. The library tab is created and grouped but then hidden.
 */
#include "src/window/toplevel/download_radio_bar.h"

#include <wx/app.h>
#include <wx/dcclient.h>

#include <memory>

#include "src/foundation/custom_events.h"
#include "src/foundation/image_util.h"
#include "src/window/base/pv_button.h"

namespace {

// Each id is used both as the tab's window id and as the id of the event sent to the top window.
enum TabId { kDownloadingId = 320, kLibraryId = 321 };

PvButton* MakeTab(wxWindow* parent, int id, const wxString& stem, const wxPoint& pos,
                  wxBitmap* barBackground) {
    const wxString base = "image/radiobar/" + stem;
    // The unique_ptrs delete the loaded pictures when MakeTab returns; the tab is handed the
    // dereferenced bitmaps.
    std::unique_ptr<wxBitmap> normal(
        ImageUtil::GetBitmapResourceP(base + "-normal.png", wxBITMAP_TYPE_PNG));
    std::unique_ptr<wxBitmap> selected(
        ImageUtil::GetBitmapResourceP(base + "-pressed.png", wxBITMAP_TYPE_PNG));
    // A missing or invalid normal picture gives a 0 by 0 tab.
    const wxSize size = normal && normal->IsOk() ? normal->GetSize() : wxSize(0, 0);
    auto* tab = new PvButton(parent, id, normal ? *normal : wxNullBitmap,
                             selected ? *selected : wxNullBitmap, pos, size, wxBORDER_NONE);
    if (barBackground != nullptr) {
        // Each tab gets the slice of the bar background under its own rectangle, for example the
        // top-left 80 by 30 for a tab at (0, 0) that is 80 by 30.
        tab->SetBackgroundImage(ImageUtil::GetBackgroundImageFromPosition(*barBackground, pos.x,
                                                                          pos.y, size.x, size.y));
    }
    return tab;
}

void AnnounceChoice(int id) {
    // With no application object or no top window, the choice goes nowhere.
    wxWindow* top = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    if (top == nullptr) return;
    wxCommandEvent event(wxEVT_SELECT_CONVERT_OUTPUTTYPE, id);
    // ProcessEvent handles the event at once, before the click handler returns.
    top->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

DownloadRadioBar::DownloadRadioBar() = default;

DownloadRadioBar::~DownloadRadioBar() {
    // The group is made only in Create; for a bar never created it is null, and deleting null does
    // nothing.
    delete group;
    delete background;
}

wxBitmap* DownloadRadioBar::SetBackground(wxBitmap* bg) {
    // The pointer is stored without deleting one held before; the destructor deletes whichever is
    // held last.
    background = bg;
    return background;
}

bool DownloadRadioBar::Create(wxWindow* parent, int id, const wxPoint& pos, long style) {
    // Without a valid background the panel gets the default size.
    const wxSize size =
        background != nullptr && background->IsOk() ? background->GetSize() : wxDefaultSize;
    if (!wxPanel::Create(parent, id, pos, size, style, "panel")) return false;
    group = new PvButtonManager;

    downloadingButton = MakeTab(this, kDownloadingId, "downloading", wxPoint(0, 0), background);
    // The downloading tab starts selected.
    downloadingButton->SetValue(true);
    // The library tab sits 2 pixels under the first: a 30-pixel-high downloading tab puts it at
    // (0, 32).
    libraryButton = MakeTab(this, kLibraryId, "library",
                            wxPoint(0, downloadingButton->GetSize().y + 2), background);

    group->AddButton(downloadingButton);
    group->AddButton(libraryButton);
    group->Pack();
    // The program has one view only.
    libraryButton->Hide();
    return true;
}

void DownloadRadioBar::ButtonEnable() {
    if (downloadingButton != nullptr) downloadingButton->Enable(true);
    if (libraryButton != nullptr) libraryButton->Enable(true);
}

void DownloadRadioBar::ButtonDisable() {
    if (downloadingButton != nullptr) downloadingButton->Enable(false);
    if (libraryButton != nullptr) libraryButton->Enable(false);
}

void DownloadRadioBar::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // The background is drawn at the origin with its mask applied, under the tabs.
    if (background != nullptr && background->IsOk()) dc.DrawBitmap(*background, 0, 0, true);
}

// Both click handlers only pass their tab's id on to the top window.
void DownloadRadioBar::OnDownloadClick(wxCommandEvent&) { AnnounceChoice(kDownloadingId); }

void DownloadRadioBar::OnLibraryClick(wxCommandEvent&) { AnnounceChoice(kLibraryId); }

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(DownloadRadioBar, wxPanel)
    EVT_PAINT(DownloadRadioBar::OnPaint)
    EVT_PV_BUTTON_CLICK(kDownloadingId, DownloadRadioBar::OnDownloadClick)
    EVT_PV_BUTTON_CLICK(kLibraryId, DownloadRadioBar::OnLibraryClick)
wxEND_EVENT_TABLE()
