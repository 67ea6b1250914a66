/*
 * Clone copies the whole event, so record pointer, row, column and state survive the toolkit's
 * copying.
 */
#include "src/jobs/kb_grid_cell_render_command_event.h"

KbGridCellRenderCommandEvent::KbGridCellRenderCommandEvent(int eventType, int id)
    : wxCommandEvent(eventType, id) {}

KbGridCellRenderCommandEvent::~KbGridCellRenderCommandEvent() = default;

wxEvent* KbGridCellRenderCommandEvent::Clone() const {
    return new KbGridCellRenderCommandEvent(*this);
}
