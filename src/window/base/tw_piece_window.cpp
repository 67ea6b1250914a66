/*
 * Implements a panel that owns one background bitmap, takes its size from it in Create and paints
 * it, mask applied, at its top-left corner. A null or invalid picture makes Create fail.
 */
#include "src/window/base/tw_piece_window.h"

#include <wx/dcclient.h>

TWPieceWindow::TWPieceWindow(wxBitmap* background) : background(background) {}

TWPieceWindow::TWPieceWindow(wxBitmap* background, wxWindow* parent, int id, const wxPoint& pos,
                             long style)
    : background(background) {
    Create(parent, id, pos, style);
}

TWPieceWindow::~TWPieceWindow() { delete background; }

void TWPieceWindow::SetBackgroundBitmap(wxBitmap* newBackground) {
    // Handing in the picture already held keeps it rather than deleting it.
    if (newBackground != background) delete background;
    background = newBackground;
}

bool TWPieceWindow::Create(wxWindow* parent, int id, const wxPoint& pos, long style) {
    wxASSERT_MSG(background != NULL, "twPieceWindow::Create():background != NULL failed");
    if (background == nullptr) return false;
    wxASSERT_MSG(background->IsOk(), "twPieceWindow::Create():background->IsOk() failed");
    if (!background->IsOk()) return false;
    // The panel takes the picture's size, so a 120 by 40 picture gives a 120 by 40 panel.
    return wxPanel::Create(parent, id, pos, background->GetSize(), style, "panel");
}

void TWPieceWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // The picture may have been replaced by null or an invalid one after Create.
    if (background != nullptr && background->IsOk()) dc.DrawBitmap(*background, 0, 0, true);
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(TWPieceWindow, wxPanel)
    EVT_PAINT(TWPieceWindow::OnPaint)
wxEND_EVENT_TABLE()
