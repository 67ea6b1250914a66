#include "src/window/base/pv_grid_cell_renderer.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/settings.h>

// The grid's own ellipsis (its ellipsizing cells use the same), so that all
// cut texts of a row look alike.
const char* const kCellTextEllipsis = "...";

CellTextPlacement PlaceCellText(const wxString& text, const wxRect& cell, int alignment,
                                const std::function<int(const wxString&)>& width) {
    const int room = cell.width - 2 * kCellTextMargin;
    if (width(text) <= room) return {text, cell, alignment};

    // The longest start of the text that fits with the ellipsis behind it;
    // a longer start is never narrower.
    const auto withEllipsis = [&text](size_t length) {
        wxString head = text.Left(length);
        head.Trim(true);
        return head + kCellTextEllipsis;
    };
    size_t fits = 0;
    size_t tooLong = text.length();
    while (tooLong - fits > 1) {
        const size_t middle = fits + (tooLong - fits) / 2;
        if (width(withEllipsis(middle)) <= room) {
            fits = middle;
        } else {
            tooLong = middle;
        }
    }
    wxString shown = withEllipsis(fits);
    // A cell too narrow even for the ellipsis shows nothing rather than a
    // part of it.
    if (width(shown) > room) shown.clear();
    const int horizontal = wxALIGN_CENTRE_HORIZONTAL | wxALIGN_RIGHT;
    return {shown, wxRect(cell).Deflate(kCellTextMargin, 0),
            (alignment & ~horizontal) | wxALIGN_LEFT};
}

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
    const auto width = [&dc](const wxString& text) { return dc.GetTextExtent(text).x; };
    for (const CellTextPlacement& line :
         {PlaceCellText(wxString::Format("%d%%", percent), rect,
                        wxALIGN_CENTRE_HORIZONTAL | wxALIGN_TOP, width),
          PlaceCellText(m_drawProcess, rect, wxALIGN_CENTRE_HORIZONTAL | wxALIGN_BOTTOM, width)}) {
        dc.DrawLabel(line.text, line.rect, line.alignment);
    }
}
