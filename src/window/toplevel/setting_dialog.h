#pragma once
// The New Task dialog (id 1007): the user pastes a video page address, the
// get-video button looks its formats up on a background thread, and the
// download button hands the chosen task to the observer (the task window)
// and closes the dialog with 1005.
#include <wx/arrstr.h>
#include <wx/dialog.h>

#include <memory>
#include <vector>

#include "src/foundation/video_info.h"
#include "src/window/base/rvo_subject.h"

class KbBitmapButton;
class RvoGetVideoInfoCommandEvent;
class wxAnimationCtrl;
class wxBitmap;
class wxChoice;
class wxTextCtrl;

class SettingDialog : public wxDialog, public RvoSubject {
  public:
    // Empties the task record and clears the lookup stop flag.
    SettingDialog();
    // Removes the preview pictures of its lookups that no task took.
    ~SettingDialog() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(450, 300),
                long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = "dialog");

    // The handlers; tests and the event table call them.
    void GetVideoInfo(RvoGetVideoInfoCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnButtonClose(wxCommandEvent& event);
    void OnButtonDownload(wxCommandEvent& event);
    void OnButtonGetVideo(wxCommandEvent& event);
    void OnSelectFolder(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnCharHook(wxKeyEvent& event);

    // Puts a folder chosen by the user into the folder field and the store,
    // which writes its settings to its file at once, or refuses it with a
    // message when it is missing or not writable.
    void ApplyOutputFolder(wxString folder);

    // True from a get-video press that started a lookup until its end report
    // has been handled.
    bool IsLookupRunning() const { return lookupRunning; }

    wxTextCtrl* GetAddressField() const { return addressField; }
    wxTextCtrl* GetNameField() const { return nameField; }
    wxTextCtrl* GetFolderField() const { return folderField; }
    wxChoice* GetFormatChoice() const { return formatChoice; }
    KbBitmapButton* GetGetVideoButton() const { return getVideoButton; }
    KbBitmapButton* GetDownloadButton() const { return downloadButton; }
    wxAnimationCtrl* GetAnimation() const { return animation; }
    const VideoInfo& GetTaskRecord() const { return task; }
    const wxArrayString& GetLinks() const { return links; }
    const wxArrayString& GetExtensions() const { return extensions; }

    // The part of an address that marks a page of the YouTube site.
    static const char* const kSiteMarker;

  private:
    void BuildControls();
    // Ends the modal loop once no lookup uses the dialog any more.
    void CloseAfterLookup();

    wxTextCtrl* addressField = nullptr;  // child windows, destroyed with the dialog
    wxTextCtrl* nameField = nullptr;
    wxTextCtrl* folderField = nullptr;
    wxChoice* formatChoice = nullptr;
    VideoInfo task;
    wxArrayString links;       // media links of the last result, parallel to the choice
    wxArrayString extensions;  // their extensions, with the dot
    KbBitmapButton* getVideoButton = nullptr;
    KbBitmapButton* downloadButton = nullptr;
    wxAnimationCtrl* animation = nullptr;
    // The preview pictures the lookups of this dialog saved, and the one a
    // confirmed task took; the others are removed with the dialog.
    std::vector<wxString> previews;
    wxString previewTaken;
    // Read by the lookup thread through a pointer: unchanged while it runs.
    wxString lookupAddress;
    bool lookupRunning = false;
    // Pieces of the plain dialog colour under the labels; the labels borrow
    // them, so they go only after the labels.
    std::vector<std::unique_ptr<wxBitmap>> labelPieces;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_NO_COPY_CLASS(SettingDialog);
};
