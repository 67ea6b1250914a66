#pragma once
// A panel that paints one background picture (the main frame's background
// panel; the task window derives from it).

#include <wx/bitmap.h>
#include <wx/panel.h>

class PvPieceWindow : public wxPanel {
  public:
    PvPieceWindow();
    // Takes `background` when the panel is created; when creation fails the
    // caller keeps it.
    PvPieceWindow(wxWindow* parent, wxBitmap* background, wxWindowID id = wxID_ANY,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxTAB_TRAVERSAL, const wxString& name = wxPanelNameStr);
    ~PvPieceWindow() override;

    // Takes a non-null `background` on success; a null one keeps the picture
    // that SetBackground gave before.
    bool Create(wxWindow* parent, wxBitmap* background, wxWindowID id = wxID_ANY,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxTAB_TRAVERSAL, const wxString& name = wxPanelNameStr);

    // Takes the picture without repainting. A picture it replaces goes back to
    // the caller, who frees it.
    void SetBackground(wxBitmap* background) { m_background = background; }
    wxBitmap* GetBackground() const { return m_background; }

    void OnPaint(wxPaintEvent& event);
    // Not bound: the panel paints its picture in OnPaint only.
    void OnErase(wxEraseEvent& event);

  private:
    wxBitmap* m_background = nullptr;  // owned

    wxDECLARE_DYNAMIC_CLASS(PvPieceWindow);
    wxDECLARE_EVENT_TABLE();
};
