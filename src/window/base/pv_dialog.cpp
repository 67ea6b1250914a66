#include "src/window/base/pv_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <algorithm>

wxIMPLEMENT_CLASS(PvDialog, wxDialog);

namespace {

// The toolkit keeps a text's old size when its font changes: size it to its
// text in the new font so that none of it is cut off.
void FitToText(wxStaticText* text) {
    int w = 0;
    int h = 0;
    text->GetTextExtent(text->GetLabel(), &w, &h);
    text->SetSize(w, h);
}

// Where a mode's explanation starts: its usual indent after the bold mode name,
// or just past the name where the name is wider than that (a point is larger
// on some screens than the indents were laid out for).
int ExplanationX(const wxStaticText* name, int x1, int indent) {
    return std::max(x1 + indent, name->GetPosition().x + name->GetSize().x + 6);
}

}  // namespace

PvDialog::PvDialog() = default;

PvDialog::PvDialog(wxWindow* parent, int id, const wxString& value, const wxArrayString& choices,
                   const wxString& title, const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, value, choices, title, pos, size, style);
}

bool PvDialog::Create(wxWindow* parent, int id, const wxString& value, const wxArrayString& choices,
                      const wxString& title, const wxPoint& pos, const wxSize& size, long style) {
    if (!wxDialog::Create(parent, id, title, pos, size, style, "dialog")) return false;

    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(tip_font_point_size);

    auto* intro = new wxStaticText(
        panel, wxID_ANY, "To convert PDF to ePub,please select conversion mode: ", wxPoint(10, 20),
        wxSize(200, 20), 0, "staticText");
    intro->SetFont(font);
    FitToText(intro);
    const wxPoint p1 = intro->GetPosition();
    const wxSize s1 = intro->GetSize();
    const int x1 = p1.x;
    const int y1 = p1.y;
    const int h1 = s1.y;

    // The first mode stands in the box from the start; with no modes at all the
    // box stays empty.
    const wxString first = choices.IsEmpty() ? wxString() : choices[0];
    mode_choice =
        new wxComboBox(panel, kModeChoiceId, first, wxPoint(x1 + s1.x + 3, y1 - 5), wxSize(110, 28),
                       choices, wxCB_DROPDOWN | wxCB_READONLY, wxDefaultValidator, "comboBox");
    mode_choice->SetValue(value.IsEmpty() ? first : value);
    // Wider where the longest mode would not fit the usual width.
    if (mode_choice->GetBestSize().x > 110) mode_choice->SetSize(mode_choice->GetBestSize().x, 28);

    auto addText = [&](const wxString& text, int x, int y) {
        auto* line =
            new wxStaticText(panel, wxID_ANY, text, wxPoint(x, y), wxDefaultSize, 0, "staticText");
        line->SetFont(font);
        FitToText(line);
        return line;
    };

    font.SetWeight(wxFONTWEIGHT_BOLD);
    wxStaticText* textMode = addText("Text Mode:", x1, y1 + h1 + 15);
    wxStaticText* imageMode = addText("Image Mode:", x1, y1 + h1 + 75);

    font.SetWeight(wxFONTWEIGHT_NORMAL);
    const wxString widest = "All contents of PDF will be converted except for images in PDF.";
    const int widestX = ExplanationX(textMode, x1, 70);
    wxStaticText* widestLine = addText(widest, widestX, y1 + h1 + 15);
    int t = 0;
    widestLine->GetTextExtent(widest, &t, nullptr);
    // With the usual indent (x = 80) this is t + 110.
    const wxSize dialogSize = GetSize();
    SetSize(std::max(dialogSize.x, widestX + t + 30), dialogSize.y);

    addText("Besides, you can copy contents of output ePub files.", x1, y1 + h1 + 35);
    addText("Convert PDF to ePub without any changes, but the output",
            ExplanationX(imageMode, x1, 80), y1 + h1 + 75);
    addText("ePub files' contents can't be copied.", x1, y1 + h1 + 95);

    check_box =
        new wxCheckBox(panel, kCheckBoxId, "Do not show this message again",
                       wxPoint(x1, y1 + h1 + 135), wxDefaultSize, 0, wxDefaultValidator, "check");
    ok_button = new wxButton(panel, kOkId, "OK", wxPoint(362, y1 + h1 + 155), wxDefaultSize, 0,
                             wxDefaultValidator, "button");

    CentreOnScreen(wxBOTH);
    return true;
}

wxString PvDialog::GetComboboxValue() const {
    return mode_choice != nullptr ? mode_choice->GetValue() : wxString();
}

bool PvDialog::GetCheckboxValue() const { return check_box != nullptr && check_box->GetValue(); }

void PvDialog::OnClickOk(wxCommandEvent&) { EndModal(kOkId); }

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(PvDialog, wxDialog)
    EVT_BUTTON(PvDialog::kOkId, PvDialog::OnClickOk)
wxEND_EVENT_TABLE()
