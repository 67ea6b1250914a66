/*
 * Implements a decoration button that keeps its pictures in an indexed array of slots and delivers
 * clicks as a wxEVT_BUTTON command. Painting layers one state picture over the normal picture, as
 * the mouse handlers set `state`; after a click the state is kReleased, which shows the normal
 * picture alone until the pointer leaves or enters again. The slots take over the pictures they
 * hold: the destructor first nulls repeated pointers with UniquePArray, so that each distinct
 * picture is deleted once.
 */
#include "src/window/base/tw_decoration_button.h"

#include <wx/dcclient.h>

// Clears every later repeat of a non-null pointer, keeping the first occurrence, and returns
// `count` unchanged. Example: {A, B, A, null, B} becomes {A, B, null, null, null}.
int UniquePArray(void* array, int count) {
    if (count <= 0 || array == nullptr) return count;
    void** entries = static_cast<void**>(array);
    for (int i = 1; i < count; ++i) {
        for (int j = 0; j < i; ++j) {
            // Null entries are never matched, so they stay null.
            if (entries[j] != nullptr && entries[j] == entries[i]) {
                entries[i] = nullptr;
                break;
            }
        }
    }
    return count;
}

wxIMPLEMENT_DYNAMIC_CLASS(TWDecorationButton, wxControl);

// Init must run before anything else touches the slots or the state.
TWDecorationButton::TWDecorationButton() { Init(); }

TWDecorationButton::TWDecorationButton(wxBitmap* normal, wxWindow* parent, int id,
                                       const wxPoint& pos, long style,
                                       const wxValidator& validator) {
    // Slots start out null, so only the normal picture is set before Create sizes the window from
    // it.
    Init();
    images[kSlotNormal] = normal;
    Create(parent, id, pos, style, validator);
}

TWDecorationButton::~TWDecorationButton() {
    // Without this, a picture placed in two slots would be deleted twice.
    UniquePArray(images, kSlotCount);
    for (wxBitmap* image : images) delete image;
}

void TWDecorationButton::Init() {
    state = kNormal;
    // Every slot starts null, so the destructor may delete them all safely.
    for (wxBitmap*& image : images) image = nullptr;
}

bool TWDecorationButton::Create(wxWindow* parent, int id, const wxPoint& pos, long style,
                                const wxValidator& validator) {
    const wxBitmap* normal = images[kSlotNormal];
    wxASSERT_MSG(normal != NULL, "twDecorationButton::Create():normal != NULL failed");
    // Debug builds assert; all builds then refuse creation without a usable normal picture.
    if (normal == nullptr) return false;
    wxASSERT_MSG(normal->IsOk(), "twDecorationButton::Create():normal->IsOk() failed");
    if (!normal->IsOk()) return false;
    return wxControl::Create(parent, id, pos, normal->GetSize(), style, validator, "control");
}

void TWDecorationButton::SetBackground(int index, wxBitmap* image) {
    // An index that HasSlot rejects is ignored, and reading it gives null. A picture that is
    // replaced is not deleted here.
    if (HasSlot(index)) images[index] = image;
}

wxBitmap* TWDecorationButton::GetBackground(int index) const {
    return HasSlot(index) ? images[index] : nullptr;
}

// Fills four slots at once; the focus and disabled slots keep what they had.
void TWDecorationButton::SetBackground(wxBitmap* normal, wxBitmap* current, wxBitmap* pressed,
                                       wxBitmap* released) {
    images[kSlotNormal] = normal;
    images[kSlotCurrent] = current;
    images[kSlotPressed] = pressed;
    images[kSlotReleased] = released;
}

bool TWDecorationButton::Enable(bool enable) {
    // Returns true whatever wxControl::Enable reports.
    wxControl::Enable(enable);
    Update();
    Refresh(true);
    return true;
}

wxSize TWDecorationButton::DoGetBestSize() const {
    // The best size is the normal picture's size; without a usable one the current size is kept.
    const wxBitmap* normal = images[kSlotNormal];
    wxASSERT_MSG(normal != NULL, "twDecorationButton::DoGetBestSize():normal != NULL failed");
    if (normal == nullptr) return GetSize();
    wxASSERT_MSG(normal->IsOk(), "twDecorationButton::DoGetBestSize():normal->IsOk() failed");
    if (!normal->IsOk()) return GetSize();
    return normal->GetSize();
}

void TWDecorationButton::RepaintNow() {
    // Refresh marks the window for repaint; Update paints it before returning.
    Refresh(true);
    Update();
}

void TWDecorationButton::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxBitmap* normal = images[kSlotNormal];
    wxASSERT_MSG(normal != NULL, "twDecorationButton::OnPaint():normal != NULL failed");
    if (normal == nullptr) return;
    wxASSERT_MSG(normal->IsOk(), "twDecorationButton::OnPaint():normal->IsOk() failed");
    if (!normal->IsOk()) return;
    // Every state picture below is drawn over this one with its mask.
    dc.DrawBitmap(*normal, 0, 0, true);

    // Only the button's own enabled flag counts here, not its parents'.
    if (!IsThisEnabled()) {
        const wxBitmap* disabled = images[kSlotDisabled];
        if (disabled != nullptr) {
            wxASSERT_MSG(disabled->IsOk(), "twDecorationButton::OnPaint():disabled->IsOk() failed");
            if (disabled->IsOk()) dc.DrawBitmap(*disabled, 0, 0, true);
        }
        return;
    }
    switch (state) {
        case kHover: {
            const wxBitmap* current = images[kSlotCurrent];
            if (current != nullptr) {
                wxASSERT_MSG(current->IsOk(),
                             "twDecorationButton::OnPaint():current->IsOk() failed");
                if (current->IsOk()) dc.DrawBitmap(*current, 0, 0, true);
            }
            break;
        }
        case kPressed: {
            const wxBitmap* pressed = images[kSlotPressed];
            if (pressed != nullptr) {
                wxASSERT_MSG(pressed->IsOk(),
                             "twDecorationButton::OnPaint():pressed->IsOk() failed");
                if (pressed->IsOk()) dc.DrawBitmap(*pressed, 0, 0, true);
            }
            break;
        }
        case kNormal: {
            const wxBitmap* focus = images[kSlotFocus];
            // The focus picture is shown only in the normal state, never over hover, pressed or
            // released.
            if (focus != nullptr && HasFocus()) {
                wxASSERT_MSG(focus->IsOk(), "twDecorationButton::OnPaint():focus->IsOk() failed");
                if (focus->IsOk()) dc.DrawBitmap(*focus, 0, 0, true);
            }
            break;
        }
        default:  // released: the normal picture alone
            break;
    }
}

void TWDecorationButton::OnFocusChanged(wxFocusEvent&) { RepaintNow(); }

void TWDecorationButton::OnEnterWindow(wxMouseEvent&) {
    // Entering shows hover even while pressed, and also ends the released look.
    state = kHover;
    RepaintNow();
}

void TWDecorationButton::OnLeaveWindow(wxMouseEvent&) {
    // Leaving drops a pending press, so a later release sends no click.
    state = kNormal;
    RepaintNow();
}

void TWDecorationButton::OnLeftDown(wxMouseEvent&) {
    // The press is only shown here; the click waits for the release.
    state = kPressed;
    RepaintNow();
}

void TWDecorationButton::OnLeftUp(wxMouseEvent& event) {
    // A release that does not end a pending press does nothing, not even a repaint.
    if (state != kPressed) return;
    // A release away from the button (handed to it because the press was
    // its own) is no click; the pointer is no longer over the button.
    if (!GetClientRect().Contains(event.GetPosition())) {
        state = kNormal;
        RepaintNow();
        return;
    }
    // The state is set before the command goes out, so a handler that reads it sees kReleased.
    state = kReleased;
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    // The command is processed synchronously through this button's own handler chain before the
    // repaint.
    GetEventHandler()->ProcessEvent(click);
    RepaintNow();
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(TWDecorationButton, wxControl)
    EVT_PAINT(TWDecorationButton::OnPaint)
    EVT_SET_FOCUS(TWDecorationButton::OnFocusChanged)
    EVT_KILL_FOCUS(TWDecorationButton::OnFocusChanged)
    EVT_ENTER_WINDOW(TWDecorationButton::OnEnterWindow)
    EVT_LEAVE_WINDOW(TWDecorationButton::OnLeaveWindow)
    EVT_LEFT_DOWN(TWDecorationButton::OnLeftDown)
    EVT_LEFT_UP(TWDecorationButton::OnLeftUp)
wxEND_EVENT_TABLE()
