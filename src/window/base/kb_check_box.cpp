/*
 * A check box drawn as one of two owned pictures followed by its text. Create resets the state,
 * the setters and Pack configure it, and the paint handler picks the picture from the checked
 * flag. A left press or double click arms the box, and a release over it flips the flag, repaints
 * and posts wxEVT_KB_CHECKBOX with 1 for checked or 0 for unchecked. Check changes the flag and
 * repaints without posting anything.
 */
#include "src/window/base/kb_check_box.h"

#include <wx/dcclient.h>

#include <algorithm>

wxDEFINE_EVENT(wxEVT_KB_CHECKBOX, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(KbCheckBox, wxControl);

KbCheckBox::KbCheckBox() = default;

KbCheckBox::KbCheckBox(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator) {
    Create(parent, id, text, pos, size, style, validator);
}

KbCheckBox::~KbCheckBox() {
    delete unchecked_image;
    delete checked_image;
}

bool KbCheckBox::Create(wxWindow* parent, wxWindowID id, const wxString& newText,
                        const wxPoint& pos, const wxSize& size, long style,
                        const wxValidator& validator) {
    if (!wxControl::Create(parent, id, pos, size, style, validator, "control")) return false;
    // The erase background style makes the toolkit send erase events, which OnEraseBackground
    // answers by drawing the background piece.
    SetBackgroundStyle(wxBG_STYLE_ERASE);
    text = newText;
    unchecked_image = nullptr;
    checked_image = nullptr;
    checked = false;
    pressed = false;
    text_width = 0;
    text_height = 0;
    gap = 6;
    return true;
}

KbCheckBox* KbCheckBox::SetCheckNormalBitmap(wxBitmap* bitmap) {
    unchecked_image = bitmap;
    return this;
}

KbCheckBox* KbCheckBox::SetCheckCheckedBitmap(wxBitmap* bitmap) {
    checked_image = bitmap;
    return this;
}

KbCheckBox* KbCheckBox::SetBackgroundBitmap(const wxBitmap& bitmap) {
    background = bitmap;
    return this;
}

KbCheckBox* KbCheckBox::SetText(const wxString& newText) {
    text = newText;
    return this;
}

KbCheckBox* KbCheckBox::Pack() {
    // The text is measured in the control's current font. Worked example: a 16x16 picture, gap 6
    // and a 50x14 text give a 72x16 control.
    GetTextExtent(text, &text_width, &text_height);
    wxCHECK_MSG(unchecked_image != nullptr, this, "the unchecked picture must be set first");
    SetSize(unchecked_image->GetWidth() + gap + text_width,
            std::max(unchecked_image->GetHeight(), text_height));
    return this;
}

KbCheckBox* KbCheckBox::Check(bool check) {
    checked = check;
    Refresh(true);
    return this;
}

void KbCheckBox::OnEraseBackground(wxEraseEvent& event) {
    // With no background piece nothing is drawn, yet the erase still counts as handled because the
    // event is not skipped.
    if (!background.IsOk()) return;
    if (event.GetDC() != nullptr) {
        event.GetDC()->DrawBitmap(background, 0, 0, true);
    } else {
        wxClientDC dc(this);
        dc.DrawBitmap(background, 0, 0, true);
    }
}

void KbCheckBox::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxBitmap* image = checked ? checked_image : unchecked_image;
    int x = 6;
    if (image != nullptr && image->IsOk()) {
        dc.DrawBitmap(*image, 0, 0, true);
        x += image->GetWidth();
    }
    // The text is centred vertically: a 16 pixel tall control and a 12 pixel tall text give d 4
    // and y 2.
    const int d = GetSize().y - text_height;
    const int y = d > 0 ? d / 2 : -(d / 2);
    dc.SetFont(GetFont());
    dc.DrawText(text, x, y);
}

void KbCheckBox::OnDown(wxMouseEvent&) { pressed = true; }

void KbCheckBox::OnDbClick(wxMouseEvent&) { pressed = true; }

void KbCheckBox::OnUp(wxMouseEvent& event) {
    // The pointer may have left the box before the release (which is still
    // delivered here): that is not a click on the box.
    if (!GetClientRect().Contains(event.GetPosition())) return;
    // A release with no press before it, such as one after a press outside the box, changes
    // nothing.
    if (!pressed) return;
    pressed = false;
    checked = !checked;
    Refresh(true);
    // wxQueueEvent takes ownership of the heap event and delivers it after this handler returns.
    auto* changed = new wxCommandEvent(wxEVT_KB_CHECKBOX, GetId());
    changed->SetInt(checked ? 1 : 0);
    wxQueueEvent(GetEventHandler(), changed);
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(KbCheckBox, wxControl)
    EVT_PAINT(KbCheckBox::OnPaint)
    EVT_ERASE_BACKGROUND(KbCheckBox::OnEraseBackground)
    EVT_LEFT_DOWN(KbCheckBox::OnDown)
    EVT_LEFT_DCLICK(KbCheckBox::OnDbClick)
    EVT_LEFT_UP(KbCheckBox::OnUp)
wxEND_EVENT_TABLE()
