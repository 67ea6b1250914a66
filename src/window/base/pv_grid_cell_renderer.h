#pragma once
// The Process column's renderer: a progress bar with its percentage at the
// top of the cell and a status text at the bottom.

#include <wx/colour.h>
#include <wx/grid.h>

#include <functional>

// Where one line of a cell's text is drawn, and what of it. A text that
// fits between the cell's margins is drawn whole, in the cell as asked. A
// wider one would lose both ends when centred ("64.0KB" read for 864 KB):
// it is cut at its end, ends in kCellTextEllipsis, and starts at the left
// margin, so its beginning always shows.
struct CellTextPlacement {
    wxString text;
    wxRect rect;    // the rectangle to draw `text` in
    int alignment;  // wxALIGN_* flags within `rect`
};

constexpr int kCellTextMargin = 5;  // the bar's own inset
extern const char* const kCellTextEllipsis;

// `width` measures a text as the device context draws it.
CellTextPlacement PlaceCellText(const wxString& text, const wxRect& cell, int alignment,
                                const std::function<int(const wxString&)>& width);

class PvGridCellRenderer : public wxGridCellStringRenderer {
  public:
    PvGridCellRenderer() = default;

    // The bar's length in hundredths of its full width and the number shown.
    // Written directly by the task window; not clamped, so more than 100
    // draws past the outline.
    int percent = 0;

    void SetDrawProcess(const wxString& text) { m_drawProcess = text; }
    wxString GetDrawProcess() const { return m_drawProcess; }
    // Stored only: the bar's fill colour is fixed.
    void SetBrushColor(const wxColour& colour) { m_brushColour = colour; }

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;

  private:
    wxString m_drawProcess;
    wxColour m_brushColour;
};
