#pragma once
// A renderer that draws one picture centred in its cell (the status icon and
// the preview picture of the task grid).

#include <wx/bitmap.h>
#include <wx/grid.h>

class RvoPreviewImageGridCellRenderer : public wxGridCellStringRenderer {
  public:
    RvoPreviewImageGridCellRenderer() = default;
    explicit RvoPreviewImageGridCellRenderer(wxBitmap* bitmap) : m_bitmap(bitmap) {}

    // Borrowed: the window that sets it keeps the picture alive while any
    // cell uses this renderer.
    void SetVideoBitmap(wxBitmap* bitmap) { m_bitmap = bitmap; }

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;

  private:
    wxBitmap* m_bitmap = nullptr;  // not owned
};
