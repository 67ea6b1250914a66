/*
 * Gives SelectWindow's virtual list operations their default bodies: each query answers zero or an
 * empty string, and each action does nothing until a derived window overrides it. The event table
 * routes every wxEVT_REFRESH_CELL to the virtual OnRefreshCell, so a derived override receives it
 * with no table entry of its own.
 */
#include "src/window/toplevel/select_window.h"

#include "src/foundation/custom_events.h"
#include "src/jobs/kb_grid_cell_render_command_event.h"
#include "src/window/base/gm_grid.h"

wxIMPLEMENT_DYNAMIC_CLASS(SelectWindow, PvPieceWindow);

SelectWindow::SelectWindow() = default;

bool SelectWindow::Create(wxBitmap* background, wxWindow* parent, int id, const wxPoint& pos,
                          const wxSize& size, long style) {
    if (!PvPieceWindow::Create(parent, background, id, pos, size, style, "panel")) return false;
    // Reset on every Create, not only at construction.
    drawProgressColumn = 0;
    menuDisabled = false;
    return true;
}

void SelectWindow::AddFiles(const wxString&) {}

int SelectWindow::GetItemCount() { return 0; }

wxString SelectWindow::GetSourcePath(int) { return wxString(); }

int SelectWindow::GetSelections(wxArrayInt&) { return 0; }

wxString SelectWindow::GetString(int, int) { return wxString(); }

void SelectWindow::OnRefreshCell(KbGridCellRenderCommandEvent&) {}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(SelectWindow, PvPieceWindow)
    wx__DECLARE_EVT1(wxEVT_REFRESH_CELL, wxID_ANY, KbGridCellRenderCommandEventHandler(SelectWindow::OnRefreshCell))
wxEND_EVENT_TABLE()
