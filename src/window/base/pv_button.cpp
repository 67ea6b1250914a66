/*
 * Picture toggle buttons that behave like radio buttons through a shared group. Each PvButton
 * paints its background piece when erased and its normal or selected picture when painted. A press
 * on an unselected button sends wxEVT_PV_BUTTON_CLICK and, unless a handler vetoes it, asks its
 * group to select it. PvButtonManager keeps the buttons by index along with the active index. It
 * flips values with InternalSetValue, so buttons and group never call back into each other.
 */
#include "src/window/base/pv_button.h"

#include <wx/dcclient.h>

wxDEFINE_EVENT(wxEVT_PV_BUTTON_CLICK, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(PvButton, wxControl);

PvButton::PvButton() = default;

PvButton::PvButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal,
                   const wxBitmap& selected, const wxPoint& pos, const wxSize& size, long style,
                   const wxValidator& validator) {
    Create(parent, id, normal, selected, pos, size, style, validator);
}

bool PvButton::Create(wxWindow* parent, wxWindowID id, const wxBitmap& normal,
                      const wxBitmap& selected, const wxPoint& pos, const wxSize& size, long style,
                      const wxValidator& validator) {
    // The erase handler paints the background piece.
    SetBackgroundStyle(wxBG_STYLE_ERASE);
    if (!wxControl::Create(parent, id, pos, size, style, validator, "control")) return false;
    m_normal = normal;
    m_selected = selected;
    m_value = false;
    m_index = -1;
    return true;
}

void PvButton::SetBackgroundImage(const wxBitmap& background) { m_background = background; }

void PvButton::SetValue(bool value) {
    m_value = value;
    // Without a group or an index, the value is only stored and nothing is repainted.
    if (!m_group || m_index < 0) return;
    if (value) {
        m_group->AcceptStatusChange(m_index);
    } else {
        m_group->ReleaseStatus(m_index);
        // The group now has no active button, so the next selection deselects nothing.
        Refresh(true);
    }
}

wxBitmap PvButton::GetCurrentStatusImage() const { return m_value ? m_selected : m_normal; }

void PvButton::OnErase(wxEraseEvent& event) {
    if (!m_background.IsOk()) return;
    wxDC* dc = event.GetDC();
    if (dc) {
        dc->DrawBitmap(m_background, 0, 0, true);
    } else {
        // When the erase event carries no DC, the piece is drawn through a client DC instead.
        wxClientDC client(this);
        client.DrawBitmap(m_background, 0, 0, true);
    }
}

void PvButton::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxBitmap& picture = m_value ? m_selected : m_normal;
    if (picture.IsOk()) dc.DrawBitmap(picture, 0, 0, true);
}

void PvButton::OnLeftDown(wxMouseEvent&) {
    // A press on the selected button does nothing, so a click never deselects.
    if (m_value) return;
    wxCommandEvent click(wxEVT_PV_BUTTON_CLICK, GetId());
    click.SetInt(1);
    GetEventHandler()->ProcessEvent(click);
    // ProcessEvent returns only after the handlers have run, so a veto to 0 is seen here; a button
    // in no group stays as it was.
    if (click.GetInt() != 0 && m_group) m_group->AcceptStatusChange(m_index);
}

PvButtonManager* PvButtonManager::AddButton(PvButton* button) {
    m_buttons.push_back(button);
    // The index is the count before appending, which is the button's place in m_buttons: the third
    // button added gets 2.
    button->SetButtonIndex(m_count);
    button->SetButtonManager(this);
    ++m_count;
    return this;
}

void PvButtonManager::Pack() {
    for (int i = 0; i < m_count; ++i) {
        // Picks up a value that SetValue stored before the button joined, when the button had no
        // group to tell.
        if (m_buttons[i]->GetValue()) {
            m_active = i;
            return;
        }
    }
}

void PvButtonManager::AcceptStatusChange(int index) {
    if (index < 0 || index >= m_count) return;
    if (m_active >= 0) {
        PvButton* old = m_buttons[m_active];
        // InternalSetValue rather than SetValue, which would call back into the group.
        old->InternalSetValue(false);
        m_active = index;
        old->Refresh(true);
    }
    PvButton* chosen = m_buttons[index];
    chosen->InternalSetValue(true);
    m_active = index;
    chosen->Refresh(true);
}

void PvButtonManager::ReleaseStatus(int index) {
    if (index == m_active) m_active = -1;
}

PvButton* PvButtonManager::GetActivedButton() const { return GetButton(m_active); }

PvButton* PvButtonManager::GetButton(int i) const {
    if (i < 0 || i >= m_count) return nullptr;
    return m_buttons[i];
}

PvButton* PvButtonManager::GetFirstButton() const { return GetButton(0); }

PvButton* PvButtonManager::GetLastButton() const { return GetButton(m_count - 1); }

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(PvButton, wxControl)
    EVT_ERASE_BACKGROUND(PvButton::OnErase)
    EVT_PAINT(PvButton::OnPaint)
    EVT_LEFT_DOWN(PvButton::OnLeftDown)
wxEND_EVENT_TABLE()
