#include "src/window/base/pv_grid_cell_renderer.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/settings.h>

void PvGridCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect,
                              int row, int col, bool isSelected) {
    wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);

    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.SetPen(*wxGREY_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const int left = rect.x + 5;
    const int top = rect.y + rect.height / 4 + 5;
    const int height = rect.height / 2 - 10;
    dc.DrawRoundedRectangle(left, top, rect.width - 10, height, 2.5);

    dc.SetBrush(wxBrush(wxColour(252, 156, 0), wxBRUSHSTYLE_SOLID));
    if (percent != 0) {
        dc.DrawRoundedRectangle(left, top, percent * (rect.width - 10) / 100, height, 2.0);
    }

    dc.SetTextForeground(*wxBLACK);
    // The string renderer leaves the mode solid, which would box the texts in
    // the cell's colour over the bar.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawLabel(wxString::Format("%d%%", percent), rect, wxALIGN_CENTRE_HORIZONTAL | wxALIGN_TOP);
    dc.DrawLabel(m_drawProcess, rect, wxALIGN_CENTRE_HORIZONTAL | wxALIGN_BOTTOM);
}
