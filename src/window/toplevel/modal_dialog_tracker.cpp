#include "src/window/toplevel/modal_dialog_tracker.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include <algorithm>

namespace {

// A message box of the toolkit runs the platform's own dialog loop, which
// neither EndModal nor a close event reaches. It ends as its window's close
// box ends it: with the "deleted" answer, which the message box reports as
// Cancel.
void AnswerAsClosed(wxDialog* box) {
    GtkWidget* widget = box->GetHandle();
    if (widget != nullptr && GTK_IS_DIALOG(widget))
        gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
}

}  // namespace

ModalDialogTracker::ModalDialogTracker() { Register(); }

ModalDialogTracker::~ModalDialogTracker() { Unregister(); }

int ModalDialogTracker::Enter(wxDialog* dialog) {
    open.push_back(dialog);
    return wxID_NONE;
}

void ModalDialogTracker::Exit(wxDialog* dialog) {
    const auto last = std::find(open.rbegin(), open.rend(), dialog);
    if (last != open.rend()) open.erase(std::next(last).base());
}

void ModalDialogTracker::EndInnermost() {
    wxDialog* dialog = Innermost();
    if (dialog == nullptr) return;
    if (dialog->IsModal()) {
        // Its own way out first (New Task stops a running lookup on it);
        // then the loop ends whatever the dialog made of the request.
        dialog->Close();
        if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    } else if (wxDynamicCast(dialog, wxMessageDialog) != nullptr) {
        AnswerAsClosed(dialog);
    }
    // Otherwise it has ended already and its ShowModal is about to return.
}
