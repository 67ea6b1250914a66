/*
 * Implements a picture-drawn push button. Painting always lays the normal picture down first, then
 * adds one more picture for the disabled, hover, pressed or focused case. The mouse handlers move
 * `state` between normal, hover and pressed and repaint at once. A release inside the button that
 * ends a press begun on it sends a wxEVT_BUTTON command with the button's id. The erase handler
 * copies the piece of the borrowed parent background that lies under the button.
 */
#include "src/window/base/tw_button.h"

#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(TwButton, wxControl);

TwButton::TwButton() = default;

TwButton::TwButton(wxBitmap* background, wxBitmap* normal, wxBitmap* current, wxBitmap* pressed,
                   wxWindow* parent, int id, const wxPoint& pos, wxBitmap* focus,
                   wxBitmap* disabled)
    : background(background),
      normal(normal),
      current(current),
      pressed(pressed),
      focus(focus),
      disabled(disabled) {
    // Create sizes the window to the normal picture, so that picture must be set before this call.
    Create(parent, id, pos);
}

// The borrowed background is not deleted here.
TwButton::~TwButton() {
    delete normal;
    delete current;
    delete pressed;
    delete focus;
    delete disabled;
}

bool TwButton::Create(wxWindow* parent, int id, const wxPoint& pos) {
    wxASSERT_MSG(normal != NULL, "TwButton::Create():normal != NULL failed");
    // Debug builds assert; all builds then refuse creation without a usable normal picture.
    if (normal == nullptr) return false;
    wxASSERT_MSG(normal->IsOk(), "TwButton::Create():normal->IsOk() failed");
    if (!normal->IsOk()) return false;
    return wxControl::Create(parent, id, pos, normal->GetSize(), wxBORDER_NONE, wxDefaultValidator,
                             "control");
}

// The best size is the normal picture's size; without a usable one the current size is kept.
wxSize TwButton::DoGetBestSize() const {
    wxASSERT_MSG(normal != NULL, "TwButton::DoGetBestSize():normal != NULL failed");
    if (normal == nullptr) return GetSize();
    wxASSERT_MSG(normal->IsOk(), "TwButton::DoGetBestSize():normal->IsOk() failed");
    if (!normal->IsOk()) return GetSize();
    return normal->GetSize();
}

bool TwButton::Enable(bool enable) {
    // Returns what wxControl::Enable reports, whether or not the state changed, and repaints
    // either way.
    const bool changed = wxControl::Enable(enable);
    Update();
    Refresh(true);
    return changed;
}

// Refresh only marks the window for repaint; Update then paints it before returning.
void TwButton::RepaintNow() {
    Refresh(true);
    Update();
}

void TwButton::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    wxASSERT_MSG(normal != NULL, "TwButton::OnPaint():normal != NULL failed");
    if (normal == nullptr) return;
    wxASSERT_MSG(normal->IsOk(), "TwButton::OnPaint():normal->IsOk() failed");
    if (!normal->IsOk()) return;
    // The normal picture is drawn first, and each state picture below is drawn over it with its
    // mask.
    dc.DrawBitmap(*normal, 0, 0, true);

    // Only the button's own flag counts: a button inside a disabled parent keeps
    // its enabled looks.
    if (!IsThisEnabled()) {
        if (disabled != nullptr) {
            wxASSERT_MSG(disabled->IsOk(), "TwButton::OnPaint():disabled->IsOk() failed");
            if (disabled->IsOk()) dc.DrawBitmap(*disabled, 0, 0, true);
        }
        return;
    }
    // A missing state picture leaves only the normal picture on screen.
    switch (state) {
        case kHover:
            if (current != nullptr) {
                wxASSERT_MSG(current->IsOk(), "TwButton::OnPaint():current->IsOk() failed");
                if (current->IsOk()) dc.DrawBitmap(*current, 0, 0, true);
            }
            break;
        case kPressed:
            if (pressed != nullptr) {
                wxASSERT_MSG(pressed->IsOk(), "TwButton::OnPaint():pressed->IsOk() failed");
                if (pressed->IsOk()) dc.DrawBitmap(*pressed, 0, 0, true);
            }
            break;
        default:
            // The focus picture is shown only in the normal state, never over hover or pressed.
            if (focus != nullptr && HasFocus()) {
                wxASSERT_MSG(focus->IsOk(), "TwButton::OnPaint():focus->IsOk() failed");
                if (focus->IsOk()) dc.DrawBitmap(*focus, 0, 0, true);
            }
            break;
    }
}

void TwButton::OnEraseBackground(wxEraseEvent& event) {
    if (background == nullptr) {
        event.Skip();
        return;
    }
    wxDC* dc = event.GetDC();
    // When the event brings no DC, a client DC is made for this call and deleted at the end.
    wxClientDC* own = dc == nullptr ? new wxClientDC(this) : nullptr;
    if (own != nullptr) dc = own;

    const int width = background->GetWidth();
    const int height = background->GetHeight();
    // The position is in the parent's coordinates, so the background is taken to start at the
    // parent's origin.
    const wxRect rect(GetPosition(), GetSize());
    wxASSERT_MSG((rect.x < width) && (rect.x >= 0),
                 "TwButton::OnPaint():(rect.x < width) && (rect.x >= 0) failed");
    wxASSERT_MSG((rect.y < height) && (rect.y >= 0),
                 "TwButton::OnPaint():(rect.y < height) && (rect.y >= 0) failed");
    // A button that does not start inside the background paints the part of it
    // that overlaps the background, at its place; the rest stays as it was.
    const wxRect piece = rect.Intersect(wxRect(0, 0, width, height));
    if (!piece.IsEmpty()) {
        // The piece is drawn without its mask and shifted into the button's coordinates. Example:
        // a 20x20 button at (-5, 10) over a 100x100 background gives the piece (0, 10, 15, 20),
        // drawn at (5, 0).
        dc->DrawBitmap(background->GetSubBitmap(piece), piece.x - rect.x, piece.y - rect.y, false);
    }
    delete own;
}

void TwButton::OnFocusChanged(wxFocusEvent&) { RepaintNow(); }

// Entering always shows hover, even while the button is pressed down.
void TwButton::OnEnterWindow(wxMouseEvent&) {
    state = kHover;
    RepaintNow();
}

// Leaving drops a press, so re-entering and releasing gives hover, not pressed, and sends no
// click.
void TwButton::OnLeaveWindow(wxMouseEvent&) {
    state = kNormal;
    RepaintNow();
}

// The press is only shown here; the click waits for the release.
void TwButton::OnLeftDown(wxMouseEvent&) {
    state = kPressed;
    RepaintNow();
}

void TwButton::OnLeftUp(wxMouseEvent& event) {
    // The toolkit hands a release to the window that had the press, wherever
    // the pointer is by then: a release outside is no click, and the button
    // no longer lies under the pointer.
    if (!GetClientRect().Contains(event.GetPosition())) {
        state = kNormal;
        RepaintNow();
        return;
    }
    // Only a press that is still pending counts. A press, a leave, a re-enter and then a release
    // sees hover here and sends nothing.
    if (state == kPressed) {
        wxCommandEvent click(wxEVT_BUTTON, GetId());
        click.SetEventObject(this);
        GetEventHandler()->ProcessEvent(click);
    }
    // The pointer is over the button after a release inside, hence hover.
    state = kHover;
    RepaintNow();
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(TwButton, wxControl)
    EVT_PAINT(TwButton::OnPaint)
    EVT_ERASE_BACKGROUND(TwButton::OnEraseBackground)
    EVT_SET_FOCUS(TwButton::OnFocusChanged)
    EVT_KILL_FOCUS(TwButton::OnFocusChanged)
    EVT_ENTER_WINDOW(TwButton::OnEnterWindow)
    EVT_LEAVE_WINDOW(TwButton::OnLeaveWindow)
    EVT_LEFT_DOWN(TwButton::OnLeftDown)
    EVT_LEFT_UP(TwButton::OnLeftUp)
wxEND_EVENT_TABLE()
