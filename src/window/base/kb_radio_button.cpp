/*
 * Radio buttons that draw a normal or selected picture with a text beside it, and a group that
 * keeps one of them selected. AddRadio gives each radio its index and a pointer to its group.
 * Presses and SetValue(true) go through AcceptStatusChange, which deselects the previously
 * selected radio, selects the new one and repaints both, while SetValue(false) only tells the
 * group through ReleaseStatus. A press on an unselected radio also posts
 * wxEVT_KB_RADIO_BUTTON_SELECTED.
 */
#include "src/window/base/kb_radio_button.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

wxDEFINE_EVENT(wxEVT_KB_RADIO_BUTTON_SELECTED, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(KbRadioButton, wxControl);

KbRadioButton::KbRadioButton() = default;

KbRadioButton::KbRadioButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal,
                             const wxBitmap& selected, const wxString& text, const wxPoint& pos,
                             const wxSize& size, long style, const wxValidator& validator) {
    Create(parent, id, normal, selected, text, pos, size, style, validator);
}

bool KbRadioButton::Create(wxWindow* parent, wxWindowID id, const wxBitmap& normal,
                           const wxBitmap& selected, const wxString& newText, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator) {
    SetBackgroundStyle(wxBG_STYLE_ERASE);
    if (!wxControl::Create(parent, id, pos, size, style, validator, "control")) return false;
    normal_image = normal;
    selected_image = selected;
    text = newText;
    value = false;
    index = -1;
    gap = 6;
    text_colour = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    // The size comes from the text in the current font, so SetTextFont recomputes it after a font
    // change.
    CalcControlSize();
    return true;
}

wxSize KbRadioButton::GetTextSize() const {
    int w = 0;
    int h = 0;
    GetTextExtent(text, &w, &h);
    return wxSize(w, h);
}

void KbRadioButton::CalcControlSize() {
    const wxSize textSize = GetTextSize();
    // Only the selected picture is measured: a 13x13 selected picture, gap 6 and a 40x15 text give
    // a 59x15 control.
    const int pictureWidth = selected_image.IsOk() ? selected_image.GetWidth() : 0;
    const int pictureHeight = selected_image.IsOk() ? selected_image.GetHeight() : 0;
    SetSize(textSize.x + pictureWidth + gap, std::max(textSize.y, pictureHeight));
}

void KbRadioButton::SetTextFont(const wxFont& font) {
    SetFont(font);
    CalcControlSize();
}

void KbRadioButton::SetValue(bool newValue) {
    value = newValue;
    // Outside a group only the flag changes, with no repaint.
    if (index < 0 || group == nullptr) return;
    if (newValue) {
        group->AcceptStatusChange(index);
    } else {
        // The group must not deselect this radio again on the next change,
        // nor name it as its selected one.
        group->ReleaseStatus(index);
        Refresh(true);
    }
}

void KbRadioButton::OnErase(wxEraseEvent& event) {
    if (!background.IsOk()) return;
    if (event.GetDC() != nullptr) {
        event.GetDC()->DrawBitmap(background, 0, 0, true);
    } else {
        wxClientDC dc(this);
        dc.DrawBitmap(background, 0, 0, true);
    }
}

void KbRadioButton::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxBitmap& image = GetCurrentStatusImage();
    const int h = GetSize().y;
    int pictureWidth = 0;
    if (image.IsOk()) {
        pictureWidth = image.GetWidth();
        // The picture is centred vertically: in a 20 pixel tall control a 13 pixel picture is
        // drawn at y 3.
        dc.DrawBitmap(image, 0, (h - image.GetHeight()) / 2, true);
    }
    dc.SetFont(GetFont());
    const wxSize textSize = GetTextSize();
    dc.SetTextForeground(text_colour);
    dc.DrawText(text, pictureWidth + gap, (h - textSize.y) / 2);
}

void KbRadioButton::OnLeftDown(wxMouseEvent&) {
    // A press on the selected radio does nothing and posts no event.
    if (value) return;
    if (index >= 0 && group != nullptr) group->AcceptStatusChange(index);
    wxQueueEvent(GetEventHandler(), new wxCommandEvent(wxEVT_KB_RADIO_BUTTON_SELECTED, GetId()));
}

KbRadioManager* KbRadioManager::AddRadio(KbRadioButton* radio) {
    radios.push_back(radio);
    // The index is the count before this radio, so radios are numbered 0, 1, 2 in the order they
    // are added and count stays equal to the vector's size.
    radio->SetRadioIndex(count);
    radio->SetRadioManager(this);
    ++count;
    return this;
}

void KbRadioManager::Pack() {
    // If no radio is true, both indices keep their earlier values.
    for (int i = 0; i < count; ++i) {
        if (radios[i]->GetValue()) {
            active_index = i;
            last_selected_index = i;
            return;
        }
    }
}

void KbRadioManager::AcceptStatusChange(int index) {
    wxCHECK_RET(index >= 0 && index < count, "no such radio in the group");
    // Worked example: with radio 0 selected, a press on radio 2 sets radio 0 false and repaints
    // it, then sets radio 2 true, stores 2 in both indices and repaints it. When index equals the
    // previous one, the radio ends selected.
    if (last_selected_index >= 0) {
        KbRadioButton* previous = radios[last_selected_index];
        previous->InternalSetValue(false);
        previous->Refresh(true);
    }
    KbRadioButton* radio = radios[index];
    radio->InternalSetValue(true);
    last_selected_index = index;
    active_index = index;
    radio->Refresh(true);
}

void KbRadioManager::ReleaseStatus(int index) {
    // Either index may name the radio; each one that does is cleared, so the group then reports no
    // selected radio.
    if (index == active_index) active_index = -1;
    if (index == last_selected_index) last_selected_index = -1;
}

KbRadioButton* KbRadioManager::GetActivedRadio() const {
    return active_index >= 0 ? radios[active_index] : nullptr;
}

KbRadioButton* KbRadioManager::GetRadio(int i) const {
    return i >= 0 && i < count ? radios[i] : nullptr;
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(KbRadioButton, wxControl)
    EVT_ERASE_BACKGROUND(KbRadioButton::OnErase)
    EVT_PAINT(KbRadioButton::OnPaint)
    EVT_LEFT_DOWN(KbRadioButton::OnLeftDown)
wxEND_EVENT_TABLE()
