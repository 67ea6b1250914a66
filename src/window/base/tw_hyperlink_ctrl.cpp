/*
 * Implements an underlined blue text control that is exactly as large as its label, draws its
 * owned background picture when erased and hands its address to an opener on a left press. Create
 * sets the colour and font, sizes the control and binds the erase handler; the event table wires
 * painting, the press and the cursor changes. The opener is one function shared by every control
 * in the process, and when it is empty a click falls back to OpenWithXdgOpen.
 */
#include "src/window/base/tw_hyperlink_ctrl.h"

#include <wx/dcclient.h>
#include <wx/utils.h>

#include <utility>

#include "src/foundation/app_util.h"

namespace {

// A function-local static, built on first use and shared by all controls; it starts empty, meaning
// no opener is set.
TwHyperlinkCtrl::UrlOpener& CurrentOpener() {
    static TwHyperlinkCtrl::UrlOpener opener;
    return opener;
}

}  // namespace

TwHyperlinkCtrl::UrlOpener TwHyperlinkCtrl::SetUrlOpener(UrlOpener opener) {
    // std::exchange stores the new opener and returns the old one, so a caller can put the
    // previous opener back afterwards.
    return std::exchange(CurrentOpener(), std::move(opener));
}

void TwHyperlinkCtrl::OpenWithXdgOpen(const wxString& url) { AppUtil::OpenWithSystem(url); }

wxIMPLEMENT_DYNAMIC_CLASS(TwHyperlinkCtrl, wxControl);

TwHyperlinkCtrl::TwHyperlinkCtrl() = default;

// The control owns the picture; deleting null does nothing.
TwHyperlinkCtrl::~TwHyperlinkCtrl() { delete background_; }

bool TwHyperlinkCtrl::Create(wxWindow* parent, int id, const wxString& label, const wxString& url,
                             const wxPoint& pos) {
    if (!wxControl::Create(parent, id, pos, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator,
                           "control")) {
        return false;
    }
    label_ = label;
    url_ = url;
    SetForegroundColour(*wxBLUE);
    // This is the class's own SetFont override, so the control is also resized to the label in the
    // underlined font.
    SetFont(GetFont().Underlined());
    Resize();
    Bind(wxEVT_ERASE_BACKGROUND, &TwHyperlinkCtrl::OnEraseBackground, this);
    return true;
}

void TwHyperlinkCtrl::SetBackgroundBitmap(wxBitmap* background) {
    // Without this check, handing in the picture already held would delete it and keep a dangling
    // pointer.
    if (background != background_) delete background_;
    background_ = background;
}

bool TwHyperlinkCtrl::SetFont(const wxFont& font) {
    const bool changed = wxControl::SetFont(font);
    Resize();
    return changed;
}

void TwHyperlinkCtrl::Resize() {
    // Before Create there is no native window to measure text on or to size.
    if (GetHandle() == nullptr) return;
    int w = 0;
    int h = 0;
    GetTextExtent(label_, &w, &h);
    // There is no padding: a label measuring 60 by 15 pixels makes a 60 by 15 control.
    SetSize(w, h);
}

void TwHyperlinkCtrl::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    // Links read in the control's (blue) foreground colour.
    dc.SetTextForeground(GetForegroundColour());
    // A transparent text background leaves the picture drawn by the erase handler visible between
    // the letters.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(label_, 0, 0);
}

void TwHyperlinkCtrl::OnEraseBackground(wxEraseEvent& event) {
    wxASSERT_MSG(background_, "background image should set.");
    // Release builds drop the assertion; skipping the event lets the default erase run instead.
    if (background_ == nullptr) {
        event.Skip();
        return;
    }
    // The erase event may carry no DC, and then the picture is drawn through a client DC of the
    // control.
    if (event.GetDC() != nullptr) {
        event.GetDC()->DrawBitmap(*background_, 0, 0, false);
    } else {
        wxClientDC dc(this);
        dc.DrawBitmap(*background_, 0, 0, false);
    }
}

void TwHyperlinkCtrl::OnEnterWindow(wxMouseEvent&) { SetCursor(wxCursor(wxCURSOR_HAND)); }

void TwHyperlinkCtrl::OnLeaveWindow(wxMouseEvent&) { SetCursor(wxNullCursor); }

void TwHyperlinkCtrl::OnLeftDown(wxMouseEvent&) {
    // The shared opener is read at click time, so a replacement also applies to controls created
    // earlier.
    const UrlOpener& opener = CurrentOpener();
    if (opener) {
        opener(url_);
    } else {
        OpenWithXdgOpen(url_);
    }
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(TwHyperlinkCtrl, wxControl)
    EVT_PAINT(TwHyperlinkCtrl::OnPaint)
    EVT_LEFT_DOWN(TwHyperlinkCtrl::OnLeftDown)
    EVT_LEAVE_WINDOW(TwHyperlinkCtrl::OnLeaveWindow)
    EVT_ENTER_WINDOW(TwHyperlinkCtrl::OnEnterWindow)
wxEND_EVENT_TABLE()
