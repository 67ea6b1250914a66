#include "src/window/toplevel/kb_about_dialog.h"

#include <wx/app.h>
#include <wx/hyperlink.h>
// The generic control's header needs the common one first.
#include <wx/generic/hyperlink.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <algorithm>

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

wxString KbAboutDialog::RightsText() {
    return wxString::Format(L"Copyright \u00A9 %s %s. All rights reserved.",
                            wxString(StringUtil::GetCompileYear()), GetCorporation());
}

void KbAboutDialog::DoCreate() {
    const int width = GetSize().GetWidth();
    const wxFont large = TwelvePointFont();
    // Sized by the text in the control's own font: the toolkit may still
    // report the size for the font a control was created with.
    const auto fit = [](wxWindow* line, const wxString& text) {
        line->SetSize(line->GetTextExtent(text));
    };
    // Lines 1 to 3 are centred by their width in the dialog's own font, also
    // where they are drawn larger. A line that this would push past the right
    // edge (this toolkit's 12-point font is much wider than its dialog font)
    // is centred by its own width instead, so that no line is cut.
    const auto place = [&](wxWindow* line, const wxString& text, int y) {
        int x = (width - GetTextExtent(text).x) / 2;
        const int drawn = line->GetSize().GetWidth();
        if (x + drawn > width) x = std::max(0, (width - drawn) / 2);
        line->Move(x, y);
    };

    const wxString title = GetDialogTitle() + " ";
    auto* titleLine =
        new wxStaticText(this, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    place(titleLine, title, 150);
    const int h1 = titleLine->GetSize().GetHeight();

    const wxString version = "Version: " + GetProductVersion();
    auto* versionLine = new wxStaticText(this, wxID_ANY, version, wxDefaultPosition, wxDefaultSize,
                                         0, "staticText");
    versionLine->SetFont(large);
    fit(versionLine, version);
    place(versionLine, version, h1 + 160);
    const int h2 = versionLine->GetSize().GetHeight();

    const wxString support = kOption != nullptr ? kOption->supportUrl : wxString();
    auto* link = new wxGenericHyperlinkCtrl(this, wxID_ANY, support, support, wxDefaultPosition,
                                            wxDefaultSize, wxHL_DEFAULT_STYLE, "hyperlink");
    link->SetFont(large);
    fit(link, support);
    const int linkY = h1 + h2 + 170;
    place(link, support, linkY);
    // The page opens through the program's one way to the browser.
    link->Bind(wxEVT_HYPERLINK, [](wxHyperlinkEvent& event) { OpenWebPage(event.GetURL()); });
    const int h3 = link->GetSize().GetHeight();

    const wxString rights = RightsText();
    auto* rightsLine =
        new wxStaticText(this, wxID_ANY, rights, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    rightsLine->SetFont(large);
    fit(rightsLine, rights);
    rightsLine->Move(std::max(0, (width - rightsLine->GetSize().GetWidth()) / 2), linkY + h3 + 10);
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

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(KbAboutDialog, KbInfoDialog)
    EVT_BUTTON(wxID_OK, KbInfoDialog::OnCloseClick)
wxEND_EVENT_TABLE()
