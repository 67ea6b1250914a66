/*
 * Implements a borderless label sized exactly to its text, painted transparently over the slice of
 * the parent's background picture that lies under it. The font falls back to the default GUI font,
 * and the colour is applied only when valid. Every measurement goes through TextExtentOn, so
 * Create can measure on the parent before the label's own window exists. The setters re-measure,
 * resize and repaint at once.
 */
#include "src/window/base/tw_static_label.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

wxIMPLEMENT_DYNAMIC_CLASS(TwStaticLabel, wxControl);

TwStaticLabel::TwStaticLabel() = default;

TwStaticLabel::TwStaticLabel(wxBitmap* parent_background, const wxString& text, wxWindow* parent,
                             int id, const wxPoint& pos, const wxFont& font, const wxColour& colour)
    : parent_background(parent_background), text_(text), font_(font), colour_(colour) {
    // Only this constructor creates the window; one made with the default constructor needs Create
    // called on it.
    Create(parent, id, pos);
}

wxFont TwStaticLabel::DrawingFont() const {
    // A label made without a font measures and draws in the default GUI font.
    return font_.IsOk() ? font_ : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

wxSize TwStaticLabel::TextExtentOn(const wxWindow* measurer) const {
    int w = 0;
    int h = 0;
    const wxFont font = DrawingFont();
    // A null measurer yields a 0 by 0 size.
    if (measurer != nullptr) measurer->GetTextExtent(text_, &w, &h, nullptr, nullptr, &font);
    return wxSize(w, h);
}

// Once the window exists, the label measures on itself.
wxSize TwStaticLabel::TextExtent() const { return TextExtentOn(this); }

bool TwStaticLabel::Create(wxWindow* parent, int id, const wxPoint& pos) {
    // The label's own window does not exist yet: its parent measures for it.
    const wxSize size = TextExtentOn(parent);
    return wxControl::Create(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, "control");
}

// The best size is the text extent, so the label is never padded.
wxSize TwStaticLabel::DoGetBestSize() const { return TextExtent(); }

void TwStaticLabel::FitToTextNow() {
    SetSize(TextExtent());
    // Erasing too redraws the background piece under the new text; Update paints now instead of
    // waiting.
    Refresh(true);
    Update();
}

void TwStaticLabel::SetLabelFont(const wxFont& font) {
    font_ = font;
    FitToTextNow();
}

void TwStaticLabel::SetLabelContent(const wxString& text) {
    text_ = text;
    FitToTextNow();
}

void TwStaticLabel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetFont(DrawingFont());
    // An invalid colour leaves the DC's default text colour.
    if (colour_.IsOk()) dc.SetTextForeground(colour_);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(text_, 0, 0);
}

void TwStaticLabel::OnEraseBackground(wxEraseEvent& event) {
    wxASSERT_MSG(parent_background != NULL,
                 "TwStaticLabel::OnPaint():parent_background != NULL failed");
    if (parent_background == nullptr) {
        event.Skip();
        return;
    }
    wxDC* dc = event.GetDC();
    // A client DC is made only when the event carries no DC, and it is deleted at the end of the
    // handler.
    wxClientDC* own = dc == nullptr ? new wxClientDC(this) : nullptr;
    if (own != nullptr) dc = own;

    const int width = parent_background->GetWidth();
    const int height = parent_background->GetHeight();
    // The position is in the parent's client coordinates, which the code takes as coordinates in
    // the parent's background picture.
    const wxRect rect(GetPosition(), GetSize());
    wxASSERT_MSG((rect.x < width) && (rect.x >= 0),
                 "TwStaticLabel::OnPaint():(rect.x < width) && (rect.x >= 0) failed");
    wxASSERT_MSG((rect.y < height) && (rect.y >= 0),
                 "TwStaticLabel::OnPaint():(rect.y < height) && (rect.y >= 0) failed");
    // Only the part of the label that lies over the background gets a piece.
    const wxRect piece = rect.Intersect(wxRect(0, 0, width, height));
    if (!piece.IsEmpty()) {
        // For a 100 by 50 background and a 30 by 12 label at (90, 10), the piece is (90, 10, 10,
        // 12), drawn at (0, 0), and the label's right 20 columns get nothing; a label at x = -5
        // gets a piece starting at x = 0, drawn 5 pixels in.
        dc->DrawBitmap(parent_background->GetSubBitmap(piece), piece.x - rect.x, piece.y - rect.y,
                       false);
    }
    delete own;
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(TwStaticLabel, wxControl)
    EVT_PAINT(TwStaticLabel::OnPaint)
    EVT_ERASE_BACKGROUND(TwStaticLabel::OnEraseBackground)
wxEND_EVENT_TABLE()
