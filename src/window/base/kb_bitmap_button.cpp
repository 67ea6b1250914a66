#include "src/window/base/kb_bitmap_button.h"

#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/pen.h>
#include <wx/toplevel.h>

wxIMPLEMENT_DYNAMIC_CLASS(KbBitmapButton, wxControl);

namespace {

void DrawPicture(wxDC& dc, const wxBitmap* picture) {
    if (picture && picture->IsOk()) dc.DrawBitmap(*picture, 0, 0, true);
}

// The keyboard's mark on the focused button: an accent ring on its edge with
// a light line inside it, which shows on dark and light pictures alike.
void DrawFocusRing(wxPaintDC& dc, const wxSize& size) {
    wxGCDC ring(dc);
    ring.SetBrush(*wxTRANSPARENT_BRUSH);
    ring.SetPen(wxPen(wxColour(0x1A, 0x4F, 0xB8), 2));
    ring.DrawRoundedRectangle(1, 1, size.x - 2, size.y - 2, 5);
    ring.SetPen(wxPen(wxColour(255, 255, 255, 220), 1));
    ring.DrawRoundedRectangle(3, 3, size.x - 6, size.y - 6, 3);
}

}  // namespace

KbBitmapButton::KbBitmapButton() = default;

KbBitmapButton::KbBitmapButton(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style, const wxValidator& validator) {
    Create(parent, id, pos, size, style, validator);
}

KbBitmapButton::~KbBitmapButton() {
    WatchWindowKeys(false);
    delete m_normal;
    delete m_enter;
    delete m_down;
    delete m_disable;
}

bool KbBitmapButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                            long style, const wxValidator& validator) {
    m_normal = m_down = m_enter = m_disable = nullptr;
    if (!wxControl::Create(parent, id, pos, size, style, validator, "control")) return false;
    m_hasBackground = false;
    m_state = kNormal;
    WatchWindowKeys(true);
    return true;
}

void KbBitmapButton::WatchWindowKeys(bool watch) {
    if (m_keyWindow != nullptr) {
        m_keyWindow->Unbind(wxEVT_CHAR_HOOK, &KbBitmapButton::OnWindowKey, this);
        m_keyWindow = nullptr;
    }
    if (!watch) return;
    m_keyWindow = wxGetTopLevelParent(this);
    if (m_keyWindow != nullptr && m_keyWindow != this) {
        m_keyWindow->Bind(wxEVT_CHAR_HOOK, &KbBitmapButton::OnWindowKey, this);
    } else {
        m_keyWindow = nullptr;
    }
}

void KbBitmapButton::OnWindowKey(wxKeyEvent& event) {
    event.Skip();
    if (m_keyboardInUse) return;
    m_keyboardInUse = true;
    if (HasFocus()) Refresh(true);
}

KbBitmapButton* KbBitmapButton::set_normal_bitmap(wxBitmap* bitmap) {
    m_normal = bitmap;
    // A disabled button must not look pressable: without a disabled picture
    // of its own it shows a greyed copy of the normal one, made here once.
    m_greyed = wxNullBitmap;
    if (m_disable == nullptr && bitmap != nullptr && bitmap->IsOk()) {
        m_greyed = wxBitmap(bitmap->ConvertToImage().ConvertToDisabled());
    }
    return this;
}

KbBitmapButton* KbBitmapButton::set_down_bitmap(wxBitmap* bitmap) {
    m_down = bitmap;
    return this;
}

KbBitmapButton* KbBitmapButton::set_enter_bitmap(wxBitmap* bitmap) {
    m_enter = bitmap;
    return this;
}

KbBitmapButton* KbBitmapButton::set_disable_bitmap(wxBitmap* bitmap) {
    m_disable = bitmap;
    if (bitmap != nullptr) m_greyed = wxNullBitmap;
    return this;
}

KbBitmapButton* KbBitmapButton::set_background(const wxBitmap& background) {
    m_background = background;
    m_hasBackground = true;
    return this;
}

bool KbBitmapButton::SetBackgroundColour(const wxColour& colour) {
    m_hasBackground = false;
    return wxControl::SetBackgroundColour(colour);
}

bool KbBitmapButton::Enable(bool enable) {
    m_state = enable ? kNormal : kDisabled;
    Refresh(false);
    Update();
    return wxControl::Enable(enable);
}

bool KbBitmapButton::Disable() { return Enable(false); }

wxSize KbBitmapButton::DoGetBestSize() const { return GetSize(); }

void KbBitmapButton::DrawBackground(wxDC& dc) {
    if (m_hasBackground) {
        DrawPicture(dc, &m_background);
        return;
    }
    const wxColour colour = GetBackgroundColour();
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    const wxSize size = GetSize();
    dc.DrawRectangle(0, 0, size.x, size.y);
}

void KbBitmapButton::DrawExistBitmap(wxDC& dc, wxBitmap* first, wxBitmap* second) {
    DrawPicture(dc, first ? first : second);
}

void KbBitmapButton::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DrawBackground(dc);
    switch (LookToDraw()) {
        case kEntered:
            if (m_enter) {
                DrawPicture(dc, m_enter);
            } else {
                // Without a hover picture the button shows where the pointer
                // is by a thin outline around the whole control. It goes on
                // the paint context itself: a second context opened during a
                // paint is not shown reliably on every GTK back end.
                dc.SetPen(*wxRED_PEN);
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                const wxSize size = GetBestSize();
                dc.DrawRectangle(0, 0, size.x, size.y);
            }
            break;
        case kPressed:
            DrawExistBitmap(dc, m_down, m_normal);
            break;
        case kDisabled:
            DrawExistBitmap(dc, m_disable, m_greyed.IsOk() ? &m_greyed : m_normal);
            break;
        default:
            DrawPicture(dc, m_normal);
            break;
    }
    if (ShowsKeyboardFocus()) DrawFocusRing(dc, GetSize());
}

bool KbBitmapButton::ShowsKeyboardFocus() const {
    return m_keyboardInUse && HasFocus() && m_state != kDisabled;
}

int KbBitmapButton::LookToDraw() const {
    // A button the keyboard reaches must show that it is the one Return or
    // Space will press; the hover look says "this one" without a picture of
    // its own. A press and the disabled look win over it.
    if (m_state == kPressed || m_state == kDisabled || m_state == kEntered) return m_state;
    return ShowsKeyboardFocus() ? kEntered : m_state;
}

void KbBitmapButton::OnFocusChange(wxFocusEvent& event) {
    Refresh(true);
    event.Skip();
}

void KbBitmapButton::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const bool press = key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE;
    if (!press || event.HasAnyModifiers() || !IsEnabled()) {
        event.Skip();
        return;
    }
    SendClick();
}

void KbBitmapButton::SetStateAndRepaint(int state, bool eraseBackground) {
    m_state = state;
    Refresh(eraseBackground);
    Update();
}

// A disabled button keeps its look and sends nothing. GTK delivers no mouse
// input to a disabled control anyway; the tests below keep it so where a
// toolkit does.
void KbBitmapButton::OnEnter(wxMouseEvent&) {
    if (!IsEnabled()) return;
    SetStateAndRepaint(kEntered, true);
}

void KbBitmapButton::OnLeave(wxMouseEvent&) {
    if (!IsEnabled()) return;
    SetStateAndRepaint(kLeft, true);
}

void KbBitmapButton::OnDown(wxMouseEvent&) {
    if (!IsEnabled()) return;
    SetStateAndRepaint(kPressed, true);
}

void KbBitmapButton::OnDClick(wxMouseEvent&) {
    if (!IsEnabled()) return;
    SetStateAndRepaint(kPressed, false);
}

void KbBitmapButton::OnUp(wxMouseEvent&) {
    // No mouse capture: a release after the pointer left (state 4) or left
    // and came back (state 1) is no click.
    if (!IsEnabled() || m_state != kPressed) return;
    SetStateAndRepaint(kReleased, true);
    SendClick();
}

void KbBitmapButton::SendClick() {
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(KbBitmapButton, wxControl)
    EVT_PAINT(KbBitmapButton::OnPaint)
    EVT_ENTER_WINDOW(KbBitmapButton::OnEnter)
    EVT_LEAVE_WINDOW(KbBitmapButton::OnLeave)
    EVT_LEFT_DOWN(KbBitmapButton::OnDown)
    EVT_LEFT_DCLICK(KbBitmapButton::OnDClick)
    EVT_LEFT_UP(KbBitmapButton::OnUp)
    EVT_SET_FOCUS(KbBitmapButton::OnFocusChange)
    EVT_KILL_FOCUS(KbBitmapButton::OnFocusChange)
    EVT_KEY_DOWN(KbBitmapButton::OnKeyDown)
wxEND_EVENT_TABLE()
