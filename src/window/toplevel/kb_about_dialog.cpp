#include "src/window/toplevel/kb_about_dialog.h"

#include <wx/app.h>
#include <wx/hyperlink.h>
// The generic control's header needs the common one first.
#include <wx/generic/hyperlink.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include "src/foundation/app_util.h"
#include "src/foundation/domain_option.h"
#include "src/foundation/image_util.h"
#include "src/window/toplevel/web_page_opener.h"

namespace {

wxFont TwelvePointFont() {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(12);
    return font;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(KbAboutDialog, KbInfoDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(KbAboutDialog, KbInfoDialog)
    EVT_BUTTON(wxID_OK, KbInfoDialog::OnCloseClick)
wxEND_EVENT_TABLE()
    // clang-format on

    wxString KbAboutDialog::RightsText() {
    return wxString::Format(L"Copyright \u00A9 %s %s. All rights reserved.",
                            wxString(StringUtil::GetCompileYear()), GetCorporation());
}

void KbAboutDialog::DoCreate() {
    const int width = GetSize().GetWidth();
    // Lines 1 to 3 are centred by their width in the dialog's own font, even
    // where they are drawn larger; only the rights line by its own font.
    const auto centred = [&](const wxString& text) { return (width - GetTextExtent(text).x) / 2; };
    const wxFont large = TwelvePointFont();

    const wxString title = GetDialogTitle() + " ";
    auto* titleLine =
        new wxStaticText(this, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    titleLine->Move(centred(title), 150);
    const int h1 = titleLine->GetSize().GetHeight();

    const wxString version = "Version: " + GetProductVersion();
    auto* versionLine = new wxStaticText(this, wxID_ANY, version, wxDefaultPosition, wxDefaultSize,
                                         0, "staticText");
    versionLine->SetFont(large);
    versionLine->SetSize(versionLine->GetBestSize());
    versionLine->Move(centred(version), h1 + 160);
    const int h2 = versionLine->GetSize().GetHeight();

    const wxString support = kOption != nullptr ? kOption->supportUrl : wxString();
    auto* link = new wxGenericHyperlinkCtrl(this, wxID_ANY, support, support, wxDefaultPosition,
                                            wxDefaultSize, wxHL_DEFAULT_STYLE, "hyperlink");
    link->SetFont(large);
    link->SetSize(link->GetBestSize());
    const int linkY = h1 + h2 + 170;
    link->Move(centred(support), linkY);
    // The page opens through the program's one way to the browser.
    link->Bind(wxEVT_HYPERLINK, [](wxHyperlinkEvent& event) { OpenWebPage(event.GetURL()); });
    const int h3 = link->GetSize().GetHeight();

    const wxString rights = RightsText();
    auto* rightsLine =
        new wxStaticText(this, wxID_ANY, rights, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    rightsLine->SetFont(large);
    rightsLine->SetSize(rightsLine->GetBestSize());
    rightsLine->Move((width - rightsLine->GetTextExtent(rights).x) / 2, linkY + h3 + 10);
}

void ShowAboutBox() {
    wxTheApp->SuspendProcessingOfPendingEvents();
    {
        KbAboutDialog dialog;
        if (dialog.Create(
                nullptr, wxID_ANY, "About",
                ImageUtil::GetBitmapResourceP("image/base/dialog_bg.png", wxBITMAP_TYPE_PNG),
                wxDefaultPosition, wxSize(460, 300), wxDEFAULT_DIALOG_STYLE, "dialog")) {
            dialog.CentreOnScreen(wxBOTH);
            dialog.ShowModal();
        }
    }
    wxTheApp->ResumeProcessingOfPendingEvents();
}
