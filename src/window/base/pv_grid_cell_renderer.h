#pragma once
// The Process column's renderer: a progress bar with its percentage at the
// top of the cell and a status text at the bottom.

#include <wx/colour.h>
#include <wx/grid.h>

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
