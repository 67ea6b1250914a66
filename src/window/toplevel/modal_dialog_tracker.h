#pragma once
// Keeps count of the modal dialogs that are open (New Task, System Settings,
// the update dialog, message boxes, the folder chooser), innermost last, so
// that the program can end them before it closes its main frame: a frame
// destroyed under a running modal loop leaves that loop's code working on
// freed windows.
#include <wx/modalhook.h>

#include <vector>

class wxDialog;

class ModalDialogTracker : public wxModalDialogHook {
  public:
    // Registers itself with the toolkit; unregisters on destruction.
    ModalDialogTracker();
    ~ModalDialogTracker() override;
    ModalDialogTracker(const ModalDialogTracker&) = delete;
    ModalDialogTracker& operator=(const ModalDialogTracker&) = delete;

    bool AnyOpen() const { return !open.empty(); }
    // The dialog whose modal loop runs innermost, or null.
    wxDialog* Innermost() const { return open.empty() ? nullptr : open.back(); }
    // Every open one, innermost last.
    const std::vector<wxDialog*>& Open() const { return open; }
    // Asks the innermost dialog to end its modal loop, as its Cancel or a
    // close box would; a dialog that refuses (the update dialog while it
    // checks) is ended all the same. Only the innermost one: an outer loop
    // can end only once the inner ones have returned. Its ShowModal returns
    // once control is back in its loop.
    void EndInnermost();

  protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

  private:
    // Borrowed: each dialog lives for as long as its ShowModal runs. A
    // dialog may be listed twice when its ShowModal calls the base one. (A
    // hook registered before this one that answers dialogs without showing
    // them, as the toolkit's test hooks do, would leave its dialogs listed.)
    std::vector<wxDialog*> open;
};
