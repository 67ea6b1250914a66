/*
 * A panel that owns one background picture and draws it, with its mask, at its top-left corner on
 * each paint; the destructor frees whatever picture it holds at the end.
 */
#include "src/window/base/pv_piece_window.h"

#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(PvPieceWindow, wxPanel);

namespace {

void DrawPiece(wxDC& dc, const wxBitmap* picture) {
    if (picture && picture->IsOk()) dc.DrawBitmap(*picture, 0, 0, true);
}

}  // namespace

PvPieceWindow::PvPieceWindow() = default;

PvPieceWindow::PvPieceWindow(wxWindow* parent, wxBitmap* background, wxWindowID id,
                             const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name) {
    Create(parent, background, id, pos, size, style, name);
}

PvPieceWindow::~PvPieceWindow() { delete m_background; }

bool PvPieceWindow::Create(wxWindow* parent, wxBitmap* background, wxWindowID id,
                           const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name) {
    if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;
    // A null picture leaves the one set before Create in place, and the panel keeps owning it.
    if (background) m_background = background;
    return true;
}

void PvPieceWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DrawPiece(dc, m_background);
}

void PvPieceWindow::OnErase(wxEraseEvent& event) {
    // Draws only on a DC that the event carries; with none, nothing is painted here.
    if (wxDC* dc = event.GetDC()) DrawPiece(*dc, m_background);
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(PvPieceWindow, wxPanel)
    EVT_PAINT(PvPieceWindow::OnPaint)
wxEND_EVENT_TABLE()
