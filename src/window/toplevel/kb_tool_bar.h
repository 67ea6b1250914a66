#pragma once
// The toolbar strip of the main frame (id 2003): five skinned push buttons,
// New, Download, Pause, Delete and Clear All, over a piece of the frame's
// background. Each press becomes a task command of the task window (2006).
#include <wx/bitmap.h>
#include <wx/panel.h>

class KbBitmapButton;

class KbToolBar : public wxPanel {
  public:
    KbToolBar();
    KbToolBar(const wxBitmap& background, wxWindow* parent, wxWindowID id,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxTAB_TRAVERSAL | wxBORDER_NONE, const wxString& name = "panel");
    ~KbToolBar() override;

    // Keeps a shared copy of `background`, creates the panel and the five
    // buttons from x = 199, each overlapping its left neighbour by one pixel.
    bool Create(const wxBitmap& background, wxWindow* parent, wxWindowID id,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxTAB_TRAVERSAL | wxBORDER_NONE, const wxString& name = "panel");
    // Gives each button the piece of the toolbar's background under it.
    void CreateButtonBackground();

    void ButtonEnable();
    void ButtonDisable();
    void SetNewButtonPosition(int x, int y);
    void SetDownloadButtonPosition(int x, int y);
    void SetPauseButtonPosition(int x, int y);
    void SetDeleteButtonPosition(int x, int y);
    void SetClearAllButtonPosition(int x, int y);
    KbToolBar* SetBg(const wxBitmap& background);

    KbBitmapButton* GetNewButton() const { return newButton; }
    KbBitmapButton* GetDownloadButton() const { return downloadButton; }
    KbBitmapButton* GetPauseButton() const { return pauseButton; }
    KbBitmapButton* GetDeleteButton() const { return deleteButton; }
    KbBitmapButton* GetClearAllButton() const { return clearAllButton; }

  protected:
    wxSize DoGetBestSize() const override;

  private:
    void OnButtonNew(wxCommandEvent& event);
    void OnButtonDownload(wxCommandEvent& event);
    void OnButtonPause(wxCommandEvent& event);
    void OnButtonDelete(wxCommandEvent& event);
    void OnButtonClear(wxCommandEvent& event);
    void OnErase(wxEraseEvent& event);

    KbBitmapButton* newButton = nullptr;  // child windows, destroyed with the toolbar
    KbBitmapButton* downloadButton = nullptr;
    KbBitmapButton* pauseButton = nullptr;
    KbBitmapButton* deleteButton = nullptr;
    KbBitmapButton* clearAllButton = nullptr;
    wxBitmap background;

    wxDECLARE_DYNAMIC_CLASS(KbToolBar);
    wxDECLARE_EVENT_TABLE();
};
