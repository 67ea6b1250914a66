#include "src/window/toplevel/setting_dialog.h"

#include <wx/animate.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "src/foundation/app_util.h"
#include "src/foundation/custom_events.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/file_util.h"
#include "src/foundation/image_util.h"
#include "src/foundation/name_filter.h"
#include "src/foundation/xml_bytes.h"
#include "src/jobs/job_states.h"
#include "src/jobs/link_lookup_job.h"
#include "src/jobs/rvo_get_video_info_command_event.h"
#include "src/window/base/kb_bitmap_button.h"
#include "src/window/base/my_static_text.h"
#include "src/window/base/text_edit_menu.h"
#include "src/window/toplevel/dialog_keys.h"

namespace {

enum ControlId {
    kTextId = 1001,
    kGetVideoId = 1003,
    kFolderId = 1004,
    kDownloadId = 1005,
    kCancelId = 1006,
};

// A skinned dialog button: normal, pressed and hover pictures; no disabled one.
KbBitmapButton* MakeButton(wxWindow* parent, int id, const wxString& stem, const wxPoint& pos) {
    const wxString base = "image/base/" + stem;
    wxBitmap* normal = ImageUtil::GetBitmapResourceP(base + "-normal.png", wxBITMAP_TYPE_PNG);
    const wxSize size = normal != nullptr ? normal->GetSize() : wxSize(0, 0);
    auto* button = new KbBitmapButton(parent, id, pos, size, wxBORDER_NONE);
    button->set_normal_bitmap(normal)
        ->set_down_bitmap(ImageUtil::GetBitmapResourceP(base + "-pressed.png", wxBITMAP_TYPE_PNG))
        ->set_enter_bitmap(ImageUtil::GetBitmapResourceP(base + "-current.png", wxBITMAP_TYPE_PNG));
    return button;
}

int ImageWidth(const wxString& name) {
    const wxBitmap image = ImageUtil::GetBitmapResource(name, wxBITMAP_TYPE_PNG);
    return image.IsOk() ? image.GetWidth() : 0;
}

// Text that becomes part of the output file's name: no path separators or
// other characters a file name cannot hold, and none that the task list's
// file cannot store (the restored task must name the same file).
wxString SafeFileNamePart(wxString text) { return XmlSafeText(FilterInValidChar(text)); }

void Inform(const wxString& text, const wxString& caption, wxWindow* parent = nullptr) {
    wxMessageBox(text, caption, wxOK | wxICON_INFORMATION, parent);
}

}  // namespace

const char* const SettingDialog::kSiteMarker = "www.youtube.com";

SettingDialog::SettingDialog() {
    task = VideoInfo();
    // A lookup started from this dialog must not stop at once because an
    // earlier dialog was closed.
    kLoadBreakForClose.store(false);
}

SettingDialog::~SettingDialog() {
    // The labels borrow their background pieces, which go with this object's
    // members: the labels go first.
    DestroyChildren();
    // Nothing would ever name these pictures again. The dialog closes only
    // after its lookup has ended, so no picture is still being written.
    for (const wxString& preview : previews) {
        if (preview != previewTaken) FileUtil::RemoveTempPreview(preview);
    }
}

bool SettingDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name) {
    if (!wxDialog::Create(parent, id, title, pos, size, style, name)) return false;
    BuildControls();
    TakeKeyboardWhenShown(this);
    return true;
}

void SettingDialog::BuildControls() {
    const int width = GetSize().x;
    // The labels paint over pieces of the dialog's plain colour.
    wxBitmap canvas(450, 300);
    {
        wxMemoryDC dc(canvas);
        dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
        dc.Clear();
        dc.SelectObject(wxNullBitmap);
    }
    const wxFont guiFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    wxFont bold = guiFont;
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    wxFont normal = guiFont;
    normal.SetWeight(wxFONTWEIGHT_NORMAL);

    auto label = [&](const wxString& text, const wxFont& font, const wxPoint& pos, wxSize size) {
        // The layout's widths suit a small system font; a label is never cut
        // short of its text, and what follows it moves along.
        int textWidth = 0;
        GetTextExtent(text, &textWidth, nullptr, nullptr, nullptr, &font);
        size.x = std::max(size.x, textWidth + 2);
        auto* control =
            new MyStaticText(this, wxID_ANY, text, font, nullptr, pos, size, wxBORDER_NONE);
        labelPieces.emplace_back(
            ImageUtil::GetBackgroundImageFromPositionP(canvas, pos.x, pos.y, size.x, size.y));
        control->SetBackgroundBitmap(labelPieces.back().get());
        return control;
    };

    MyStaticText* urlLabel = label("Video URL", bold, wxPoint(20, 5), wxSize(110, 20));
    const wxRect url = urlLabel->GetRect();
    addressField = new wxTextCtrl(this, kTextId, wxEmptyString,
                                  wxPoint(20, url.GetBottom() + 1 + 5), wxSize(300, 20), 0);
    const wxRect address = addressField->GetRect();
    getVideoButton =
        MakeButton(this, kGetVideoId, "getvideo", wxPoint(address.width + 25, address.y));

    MyStaticText* hint = label(
        "Copy and paste video URL into field above,\nand click GetVideo button to get video "
        "information.",
        normal, wxPoint(20, address.GetBottom() + 1 + 5), wxSize(380, 40));

    animation = new wxAnimationCtrl(this, wxID_ANY, wxNullAnimation,
                                    wxPoint(40, hint->GetPosition().y + 60), wxDefaultSize,
                                    wxAC_DEFAULT_STYLE | wxBORDER_NONE);
    {
        wxLogNull quiet;  // a missing animation is only a missing animation
        if (animation->LoadFile(AppUtil::getInstallDirectory() + "/Themes/animate.gif",
                                wxANIMATION_TYPE_ANY)) {
            animation->SetSize(animation->GetAnimation().GetSize());
            animation->Hide();
        }
    }
    const wxRect anim = animation->GetRect();

    // The two labels share one width, so the name field and the choice below
    // it keep one left edge.
    int pairWidth = 80;
    for (const char* text : {"Video Name:", "Video Quality:"}) {
        int textWidth = 0;
        GetTextExtent(text, &textWidth, nullptr, nullptr, nullptr, &normal);
        pairWidth = std::max(pairWidth, textWidth + 2);
    }
    MyStaticText* nameLabel = label(
        "Video Name:", normal, wxPoint(anim.GetRight() + 1 + 20, anim.y), wxSize(pairWidth, 20));
    const wxRect nameRect = nameLabel->GetRect();
    nameField =
        new wxTextCtrl(this, kTextId, wxEmptyString,
                       wxPoint(nameRect.GetRight() + 1 + 5, nameRect.y), wxSize(150, 20), 0);
    MyStaticText* qualityLabel = label("Video Quality:", normal,
                                       wxPoint(nameRect.x, nameRect.y + 22), wxSize(pairWidth, 20));
    const wxRect quality = qualityLabel->GetRect();
    // As wide as the name field above it: the choice does not grow with the
    // labels it gets later, and a narrow one would cut them short.
    formatChoice = new wxChoice(this, wxID_ANY, wxPoint(quality.GetRight() + 1 + 5, quality.y),
                                wxSize(nameField->GetSize().x, -1));

    MyStaticText* folderLabel =
        label("Output Folder", bold, wxPoint(20, quality.y + 40), wxSize(110, 20));
    folderField = new wxTextCtrl(
        this, kTextId, kConfig != nullptr ? kConfig->GetLastOutputDir() : wxString(),
        wxPoint(20, folderLabel->GetPosition().y + 25), wxSize(300, 20), wxTE_READONLY);
    const wxRect folder = folderField->GetRect();
    MakeButton(this, kFolderId, "folder", wxPoint(folder.GetRight() + 1 + 5, folder.y));

    // The cancel button is placed by the download button's width, so the two
    // keep their gap whatever the cancel picture's width.
    const int d = ImageWidth("image/base/download-normal.png");
    downloadButton =
        MakeButton(this, kDownloadId, "download", wxPoint(width - 2 * d - 60, folder.y + 40));
    MakeButton(this, kCancelId, "cancel", wxPoint(width - d - 40, folder.y + 40));

    Centre(wxBOTH);
}

void SettingDialog::OnButtonGetVideo(wxCommandEvent&) {
    // One lookup per dialog: the stop flag, the end mark and the address the
    // thread reads have room for one.
    if (lookupRunning || kThreadFinished[1].load(std::memory_order_acquire) == 0) return;
    const wxString address = addressField->GetValue();
    if (!address.Contains(kSiteMarker)) {
        Inform("Please make sure the network is connected and the URL is available!", ::GetTitle());
        return;
    }
    lookupAddress = address;
    lookupRunning = true;
    StartLinkLookup(&lookupAddress);
}

void SettingDialog::GetVideoInfo(RvoGetVideoInfoCommandEvent& event) {
    switch (event.status) {
        case 0:
            getVideoButton->Disable();
            downloadButton->Disable();
            nameField->ChangeValue(wxEmptyString);
            formatChoice->Clear();
            links.Clear();
            extensions.Clear();
            animation->Show();
            animation->Play();
            break;
        case 1:
            if (event.title.empty()) {
                Inform(
                    "Please make sure the network is connected and the URL is available, try "
                    "again!",
                    GetDialogTitle(), this);
            }
            nameField->ChangeValue(event.title);
            task.Image = event.imagePath;
            if (!event.imagePath.empty()) previews.push_back(event.imagePath);
            links = event.urls;
            extensions = event.extensions;
            if (!event.formats.empty()) formatChoice->Append(event.formats);
            if (formatChoice->GetCount() > 0) formatChoice->SetSelection(0);
            break;
        case 2:
            getVideoButton->Enable(true);
            downloadButton->Enable(true);
            animation->Stop();
            lookupRunning = false;
            break;
        default:
            break;
    }
}

void SettingDialog::OnSelectFolder(wxCommandEvent&) {
    wxDirDialog chooser(this, "Select a output folder", folderField->GetValue(), 0);
    if (chooser.ShowModal() == wxID_OK) ApplyOutputFolder(chooser.GetPath());
}

void SettingDialog::ApplyOutputFolder(wxString folder) {
    folder.Replace("\\", "/");
    if (!folder.empty() && wxDirExists(folder) && wxFileName::IsDirWritable(folder)) {
        folderField->ChangeValue(folder);
        if (kConfig != nullptr) {
            // Written at once: a program that is killed never reaches the
            // write-back at exit.
            kConfig->SetLastOutputDir(folder)->WriteDirToFile();
        }
        return;
    }
    Inform("The folder is unwritable, please choose another one!", GetDialogTitle());
}

void SettingDialog::OnButtonDownload(wxCommandEvent&) {
    // The dialog must outlive a running lookup, which holds its address.
    if (lookupRunning) return;
    task.Website = addressField->GetValue();
    if (task.Website.empty()) {
        Inform("Please enter video URL!", GetDialogTitle());
        return;
    }
    // A typed name goes through the same filter as a title from a page, so
    // the file stays inside the chosen folder whatever the name says; one of
    // only blanks and dots counts as no name, as it does in the lookup.
    const wxString name = SafeFileNamePart(nameField->GetValue());
    const int selected = formatChoice->GetSelection();
    if (IsBlankName(name) || links.empty() || selected < 0 ||
        selected >= static_cast<int>(links.size())) {
        Inform("Please make sure the URL is available and click GetVideo button!",
               GetDialogTitle());
        return;
    }
    if (folderField->GetValue().empty()) {
        Inform("Please choose a output folder!", GetDialogTitle());
        return;
    }
    task.Output = folderField->GetValue();
    task.Name = name;
    task.Url = links[selected];
    // The format label and the extension come from the page and end up in
    // the file name as well.
    task.Suffix = SafeFileNamePart(
        selected < static_cast<int>(extensions.size()) ? extensions[selected] : wxString());
    task.Type = SafeFileNamePart(formatChoice->GetString(selected));
    previewTaken = task.Image;
    Notify(&task);
    EndModal(kDownloadId);
}

void SettingDialog::CloseAfterLookup() {
    kLoadBreakForClose.store(true);
    // The lookup stops at its next progress report; until its end mark the
    // thread may still use this dialog's address and queue to it.
    while (kThreadFinished[1].load(std::memory_order_acquire) == 0) wxMilliSleep(10);
    EndModal(0);
}

void SettingDialog::OnCloseWindow(wxCloseEvent&) { CloseAfterLookup(); }

void SettingDialog::OnButtonClose(wxCommandEvent&) { CloseAfterLookup(); }

void SettingDialog::OnCharHook(wxKeyEvent& event) {
    // Escape is Cancel, and Return after an address asks for its video. The
    // toolkit's own handling of both presses only its own buttons, and the
    // dialog's buttons are skinned ones.
    if (IsEscapeKey(event)) {
        CloseAfterLookup();
        return;
    }
    if (IsConfirmKey(event) && KeyTarget(event) == addressField) {
        if (getVideoButton->IsEnabled()) PressButton(getVideoButton);
        return;
    }
    event.Skip();
}

void SettingDialog::OnContextMenu(wxContextMenuEvent& event) {
    TextEditMenu menu(TextEditMenu::TargetOf(event));
    menu.Popup(this);
}

typedef void (wxEvtHandler::*RvoGetVideoInfoCommandEventFunction)(RvoGetVideoInfoCommandEvent&);

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(SettingDialog, wxDialog)
    wx__DECLARE_EVT1(wxEVT_REFRESH_VIDEOINFO, wxID_ANY, wxEVENT_HANDLER_CAST(RvoGetVideoInfoCommandEventFunction, SettingDialog::GetVideoInfo))
    EVT_CLOSE(SettingDialog::OnCloseWindow)
    EVT_BUTTON(kCancelId, SettingDialog::OnButtonClose)
    EVT_BUTTON(kDownloadId, SettingDialog::OnButtonDownload)
    EVT_BUTTON(kGetVideoId, SettingDialog::OnButtonGetVideo)
    EVT_BUTTON(kFolderId, SettingDialog::OnSelectFolder)
    EVT_CONTEXT_MENU(SettingDialog::OnContextMenu)
    EVT_CHAR_HOOK(SettingDialog::OnCharHook)
wxEND_EVENT_TABLE()
