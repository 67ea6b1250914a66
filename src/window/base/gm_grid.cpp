#include "src/window/base/gm_grid.h"

wxIMPLEMENT_CLASS(GmGrid, wxGrid);

GmGrid::GmGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
               const wxString& name) {
    Create(parent, id, pos, size, style, name);
}

bool GmGrid::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                    long style, const wxString& name) {
    if (!wxGrid::Create(parent, id, pos, size, style, name)) return false;
    // Bound on the cell window itself, ahead of the grid's own handling of
    // the press, which goes on afterwards.
    GetGridWindow()->Bind(wxEVT_LEFT_DOWN, &GmGrid::OnMouseLeft, this);
    return true;
}

void GmGrid::OnMouseLeft(wxMouseEvent& event) {
    // The row is looked up in the grid's own (unscrolled) coordinates, so a
    // press on the empty area below the last row clears the selection also
    // when the grid is scrolled.
    const wxPoint logical = CalcUnscrolledPosition(event.GetPosition());
    if (YToRow(logical.y, false) == wxNOT_FOUND) ClearSelection();
    event.Skip();
}

void GmGrid::OnClearChoice(wxGridEvent& event) {
    if (!event.CmdDown()) {
        event.Skip();
        return;
    }
    // Consumed: the grid's own click handling would move the cursor and
    // replace the selection.
    const int row = event.GetRow();
    if (IsInSelection(row, 0)) {
        DeselectRow(row);
        Refresh(true);
    } else {
        SelectRow(row, true);
    }
}

wxArrayInt GmGrid::GetSelectedRows() const {
    wxArrayInt rows = wxGrid::GetSelectedRows();
    const wxGridCellCoordsArray topLeft = GetSelectionBlockTopLeft();
    const wxGridCellCoordsArray bottomRight = GetSelectionBlockBottomRight();
    if (topLeft.empty() || bottomRight.empty()) return rows;

    // The toolkit keeps whole rows, whole columns and single cells as blocks
    // too. Whole rows are in `rows` already; columns and cells add no row.
    const int lastRow = GetNumberRows() - 1;
    const int lastCol = GetNumberCols() - 1;
    const size_t blocks = std::min(topLeft.size(), bottomRight.size());
    for (size_t i = 0; i < blocks; ++i) {
        const wxGridCellCoords& tl = topLeft[i];
        const wxGridCellCoords& br = bottomRight[i];
        const bool wholeRows = tl.GetCol() == 0 && br.GetCol() == lastCol;
        const bool wholeCols = tl.GetRow() == 0 && br.GetRow() == lastRow;
        const bool singleCell = tl == br;
        if (wholeRows || wholeCols || singleCell) continue;
        for (int row = tl.GetRow(); row <= br.GetRow(); ++row) rows.push_back(row);
    }
    return rows;
}

void GmGrid::RefreshAppointCell(int row, int col) {
    if (row < 0 || row >= GetNumberRows() || col < 0 || col >= GetNumberCols()) return;
    wxRect rect = CellToRect(row, col);
    if (rect.width <= 0 || rect.height <= 0) return;
    rect.SetPosition(CalcScrolledPosition(rect.GetPosition()));
    GetGridWindow()->Refresh(true, &rect);
}

wxGridCellRenderer* GmGrid::GetCellRenderer(int row, int col) const {
    wxGridCellRenderer* renderer = wxGrid::GetCellRenderer(row, col);
    // Give back the reference the lookup added, unless it is the only one.
    if (renderer && renderer->GetRefCount() > 1) renderer->DecRef();
    return renderer;
}

wxGridCellEditor* GmGrid::GetCellEditor(int row, int col) const {
    wxGridCellEditor* editor = wxGrid::GetCellEditor(row, col);
    if (editor && editor->GetRefCount() > 1) editor->DecRef();
    return editor;
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(GmGrid, wxGrid)
    EVT_GRID_CELL_LEFT_CLICK(GmGrid::OnClearChoice)
wxEND_EVENT_TABLE()
