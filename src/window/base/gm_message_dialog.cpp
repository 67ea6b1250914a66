#include "src/window/base/gm_message_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "src/foundation/image_util.h"

wxIMPLEMENT_CLASS(GmMessageDialog, wxDialog);

GmMessageDialog::GmMessageDialog(wxWindow* parent, wxWindowID id, wxBitmap* icon,
                                 const wxString& message, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style)
    : icon(icon) {
    wxDialog::Create(parent, id, title, pos, size, style, "dialog");
    Create(message);
}

GmMessageDialog::~GmMessageDialog() { delete icon; }

void GmMessageDialog::Create(const wxString& message) {
    if (icon == nullptr)
        icon = ImageUtil::GetBitmapResourceP("image/base/information.png", wxBITMAP_TYPE_PNG);
    // Without a picture the place of the icon stays an empty static picture.
    auto* picture = new wxStaticBitmap(this, wxID_STATIC, icon != nullptr ? *icon : wxNullBitmap);
    auto* text = new wxStaticText(this, wxID_ANY, message);
    ok_button = new wxButton(this, kOkId, "ok");
    cancel_button = new wxButton(this, kCancelId, "cancel");
    // Escape (and the close box) answer as the second button does.
    SetEscapeId(kCancelId);
    auto* line =
        new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);

    auto* messageRow = new wxBoxSizer(wxHORIZONTAL);
    messageRow->Add(picture, 0, wxTOP | wxBOTTOM | wxLEFT, 20);
    // A horizontal row centres vertically only; the toolkit rejects horizontal
    // centring there.
    messageRow->Add(text, 0, wxALL | wxALIGN_CENTER_VERTICAL, 20);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(ok_button, 0, wxALL, 5);
    buttonRow->Add(cancel_button, 0, wxALL, 5);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(messageRow);
    main->Add(line, 0, wxEXPAND, 0);
    main->Add(buttonRow, 0, wxALIGN_RIGHT, 0);

    SetSizer(main);
    main->Fit(this);
    main->SetSizeHints(this);
    CentreOnScreen(wxBOTH);
}

void GmMessageDialog::SetOKCancelLabels(const wxString& okLabel, const wxString& cancelLabel) {
    if (ok_button != nullptr) ok_button->SetLabel(okLabel);
    if (cancel_button != nullptr) cancel_button->SetLabel(cancelLabel);
    // Longer texts must not be cut off: fit the dialog to the new buttons.
    if (GetSizer() != nullptr) {
        GetSizer()->SetSizeHints(this);
        CentreOnScreen(wxBOTH);
    }
}

void GmMessageDialog::OnButton1(wxCommandEvent&) { EndModal(kOkId); }

void GmMessageDialog::OnButton2(wxCommandEvent&) { EndModal(kCancelId); }

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(GmMessageDialog, wxDialog)
    EVT_BUTTON(GmMessageDialog::kOkId, GmMessageDialog::OnButton1)
    EVT_BUTTON(GmMessageDialog::kCancelId, GmMessageDialog::OnButton2)
wxEND_EVENT_TABLE()
