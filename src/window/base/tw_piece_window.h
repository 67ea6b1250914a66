#pragma once
// A panel exactly as large as its background picture, which it paints at its
// top-left corner.
#include <wx/bitmap.h>
#include <wx/panel.h>

class TWPieceWindow : public wxPanel {
  public:
    // Takes ownership of `background`; give one before `Create`.
    explicit TWPieceWindow(wxBitmap* background = nullptr);
    TWPieceWindow(wxBitmap* background, wxWindow* parent, int id,
                  const wxPoint& pos = wxDefaultPosition, long style = wxTAB_TRAVERSAL);
    ~TWPieceWindow() override;

    // Takes ownership; a picture it replaces is deleted. No repaint.
    void SetBackgroundBitmap(wxBitmap* background);
    wxBitmap* GetBackgroundBitmap() const { return background; }

    bool Create(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                long style = wxTAB_TRAVERSAL);
    void DoSetShape(const wxBitmap&) {}

  private:
    void OnPaint(wxPaintEvent& event);

    wxBitmap* background = nullptr;  // owned

    wxDECLARE_EVENT_TABLE();
};
