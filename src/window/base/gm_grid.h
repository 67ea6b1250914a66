#pragma once
// The task grid base: the toolkit's grid with a selection behaviour of its
// own. A click below the last row clears the selection, a click with the
// command modifier adds or removes one row, the selected rows include the rows
// of selection blocks, and one cell can be repainted by itself.

#include <wx/grid.h>

class GmGrid : public wxGrid {
  public:
    GmGrid() = default;
    GmGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
           const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS,
           const wxString& name = wxGridNameStr);

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS,
                const wxString& name = wxGridNameStr);

    // The toolkit's selected rows in its order, then the rows of every
    // selection block, ascending per block. Neither sorted nor free of
    // duplicates. Single cells and whole columns add nothing.
    wxArrayInt GetSelectedRows() const;

    // Repaints the one cell; a hidden cell or one outside the grid is left
    // alone.
    void RefreshAppointCell(int row, int col);

    // The cell's renderer/editor without a reference for the caller: use it
    // only while the grid holds it, and never DecRef it.
    wxGridCellRenderer* GetCellRenderer(int row, int col) const;
    wxGridCellEditor* GetCellEditor(int row, int col) const;

    void OnClearChoice(wxGridEvent& event);
    void OnMouseLeft(wxMouseEvent& event);

  private:
    wxDECLARE_CLASS(GmGrid);
    wxDECLARE_EVENT_TABLE();
};
