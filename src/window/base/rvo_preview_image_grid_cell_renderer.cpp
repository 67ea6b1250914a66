#include "src/window/base/rvo_preview_image_grid_cell_renderer.h"

#include <wx/dc.h>

void RvoPreviewImageGridCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc,
                                           const wxRect& rect, int row, int col, bool isSelected) {
    wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
    if (!m_bitmap || !m_bitmap->IsOk()) return;
    // Integer halves truncate toward zero, also for a picture larger than
    // the cell.
    const int x = rect.x + (rect.width - m_bitmap->GetWidth()) / 2;
    const int y = rect.y + (rect.height - m_bitmap->GetHeight()) / 2;
    dc.DrawBitmap(*m_bitmap, x, y, true);
}
