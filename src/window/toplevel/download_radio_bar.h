#pragma once
// The view switch bar of the main frame (id 2004): a "downloading" tab,
// selected, and a "library" tab that exists but stays hidden, in one toggle
// group. A press on an unselected tab is announced to the top window with
// wxEVT_SELECT_CONVERT_OUTPUTTYPE.
#include <wx/bitmap.h>
#include <wx/panel.h>

class PvButton;
class PvButtonManager;

class DownloadRadioBar : public wxPanel {
  public:
    DownloadRadioBar();
    ~DownloadRadioBar() override;

    // Takes ownership; set before Create, which sizes the bar to it.
    wxBitmap* SetBackground(wxBitmap* background);
    wxBitmap* GetBackground() const { return background; }

    bool Create(wxWindow* parent, int id, const wxPoint& pos, long style);

    void ButtonEnable();
    void ButtonDisable();

    PvButton* GetDownloadingButton() const { return downloadingButton; }
    PvButton* GetLibraryButton() const { return libraryButton; }
    PvButtonManager* GetButtonGroup() const { return group; }

  private:
    void OnPaint(wxPaintEvent& event);
    void OnDownloadClick(wxCommandEvent& event);
    void OnLibraryClick(wxCommandEvent& event);

    PvButtonManager* group = nullptr;       // owned
    wxBitmap* background = nullptr;         // owned
    PvButton* downloadingButton = nullptr;  // child window, id 320
    PvButton* libraryButton = nullptr;      // child window, id 321, hidden

    wxDECLARE_EVENT_TABLE();
};
