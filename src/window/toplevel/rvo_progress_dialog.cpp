/*
 * Runs the update check inside a modal dialog and shows its answer. ShowUpdateDialog creates the
 * dialog; Create starts the pulse timer, and the first idle event starts the check under the
 * receiver name "process". The result comes back as wxEVT_CHECK_FOR_UPDATE to UpdateStatus, which
 * sets the labels, stops the pulsing and sets done. Until done is set, Cancel, the close box and
 * Escape cannot end the dialog. AnnounceUpdate answers the silent start-up check with a yes/no
 * message box instead of this dialog.
 */
#include "src/window/toplevel/rvo_progress_dialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "src/foundation/app_util.h"
#include "src/foundation/custom_events.h"
#include "src/foundation/domain_option.h"
#include "src/jobs/update_check.h"
#include "src/window/toplevel/dialog_keys.h"
#include "src/window/toplevel/web_page_opener.h"

namespace {

// Cancel has its own id rather than wxID_CANCEL, which is why OnCharHook handles Escape itself;
// the event table routes both button ids.
constexpr int kCancelId = 10;
constexpr int kOkId = 11;
constexpr int kEndCode = 5100;  // what every way out ends with; no caller reads it
// The menu item ShowUpdateDialog disables while the dialog is up and AnnounceUpdate enables.
constexpr int kCheckForUpdateItem = 504;
// Ten pulses a second.
constexpr int kPulseMs = 100;

// The receiver name the check looks the dialog up by (window 1008); it must
// outlive the check.
const char kDialogTarget[] = "process";

// Empty when kOption is null.
wxString DownloadPage() { return kOption != nullptr ? kOption->downloadUrl : wxString(); }

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(RvoProgressDialog, wxDialog);

// Binding by the timer's id keeps other timers' events out of OnPulse.
RvoProgressDialog::RvoProgressDialog() : m_pulseTimer(this) {
    Bind(wxEVT_TIMER, &RvoProgressDialog::OnPulse, this, m_pulseTimer.GetId());
}

// Stopped so that no further tick is sent to a dialog being destroyed.
RvoProgressDialog::~RvoProgressDialog() { m_pulseTimer.Stop(); }

bool RvoProgressDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxPoint& pos, const wxSize& size, long, const wxString&) {
    wxASSERT_MSG(parent != nullptr, "Parent window is NULL,set to get relative offset ");
    // The style argument is ignored: the dialog always gets a caption, a system menu and a close
    // box.
    if (!wxDialog::Create(parent, id, title, pos, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
                          "dialog")) {
        return false;
    }
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");

    m_firstLabel = new wxStaticText(panel, wxID_ANY, "Connecting server", wxPoint(20, 15));
    // The layout follows the first label's height: with a 17 px label, the second label sits at y
    // 47 and the gauge at y 62.
    const int h = m_firstLabel->GetSize().GetHeight();
    m_secondLabel = new wxStaticText(panel, wxID_ANY, wxEmptyString, wxPoint(20, h + 30));
    m_secondLabel->Hide();

    m_gauge = new wxGauge(panel, wxID_ANY, 100, wxPoint(30, h + 45), wxSize(350, 16),
                          wxGA_HORIZONTAL, wxDefaultValidator, "gauge");
    // The first pulse switches the gauge to its indeterminate mode at once; the timer then keeps
    // it moving.
    m_gauge->Pulse();
    m_pulseTimer.Start(kPulseMs);

    const wxSize buttonSize(70, 26);
    // With the gauge at y 62 and 16 px high, the buttons sit at y 108; in a 410 px wide dialog,
    // Cancel is at x 320 and Ok at x 230.
    const int buttonY = m_gauge->GetPosition().y + m_gauge->GetSize().GetHeight() + 30;
    const int cancelX = GetSize().GetWidth() - 90;
    m_cancelButton =
        new wxButton(panel, kCancelId, "Cancel", wxPoint(cancelX, buttonY), buttonSize);
    m_okButton = new wxButton(panel, kOkId, "Ok", wxPoint(cancelX - 90, buttonY), buttonSize);
    m_okButton->Hide();

    // The check starts from the first idle event, not here, so it starts only once an event loop
    // runs, which for ShowUpdateDialog is the loop inside ShowModal.
    Bind(wxEVT_IDLE, &RvoProgressDialog::OnIdle, this);
    TakeKeyboardWhenShown(this);
    return true;
}

void RvoProgressDialog::OnIdle(wxIdleEvent& event) {
    // Skipped so that other idle handlers still run.
    event.Skip();
    if (started) return;
    started = true;
    Unbind(wxEVT_IDLE, &RvoProgressDialog::OnIdle, this);
    // A check whose thread cannot start still reports (an empty version), so
    // the dialog always becomes closable.
    StartUpdateCheck(kDialogTarget);
}

void RvoProgressDialog::OnPulse(wxTimerEvent&) {
    // Does nothing once the result has arrived.
    if (!done && m_gauge != nullptr) m_gauge->Pulse();
}

void RvoProgressDialog::UpdateStatus(wxCommandEvent& event) {
    const wxString latest = event.GetString();
    // An empty version means the check failed; the gauge is then hidden and the second label shown
    // with no text.
    if (latest.empty()) {
        m_firstLabel->SetLabel("Update failed!Please check if the network is available.");
    } else if (CompareVersion(GetProductVersion(), latest) < 0) {
        m_firstLabel->SetLabel("A new version of " + GetWholeProductAlias() + "(" + latest +
                               ") is available.");
        m_secondLabel->SetLabel("Click Ok to open download page.");
        m_okButton->Show();
    } else {
        m_firstLabel->SetLabel("This version of " + GetWholeProductAlias() + "(" +
                               GetProductVersion() + ")");
        m_secondLabel->SetLabel("is the latest version.");
    }
    m_pulseTimer.Stop();
    m_gauge->SetValue(0);
    m_gauge->Hide();
    m_secondLabel->Show();
    // Set last: from here on, Cancel, Escape and the close box end the dialog.
    done = true;
}

void RvoProgressDialog::OnCancelButton(wxCommandEvent&) {
    if (done) EndModal(kEndCode);
}

void RvoProgressDialog::OnClose(wxCloseEvent& event) {
    // Before the result arrives, a close that may be vetoed is vetoed.
    if (done) {
        EndModal(kEndCode);
    } else if (event.CanVeto()) {
        event.Veto();
    }
}

void RvoProgressDialog::OnCharHook(wxKeyEvent& event) {
    // The toolkit's Escape presses only a button with the standard Cancel
    // id; this one's Cancel has its own id.
    if (IsEscapeKey(event)) {
        // Close goes through OnClose, so Escape obeys the same rule as the close box.
        Close();
        return;
    }
    event.Skip();
}

void RvoProgressDialog::OnOkButton(wxCommandEvent&) {
    // Ok is shown only when a newer version exists; it opens the page and ends the dialog at once.
    OpenWebPage(DownloadPage());
    EndModal(kEndCode);
}

void ShowUpdateDialog(wxCommandEvent& event) {
    // The event object is a menu only when the command came from one; otherwise no item is
    // toggled.
    wxMenu* menu = wxDynamicCast(event.GetEventObject(), wxMenu);
    if (menu != nullptr) menu->Enable(kCheckForUpdateItem, false);
    {
        RvoProgressDialog dialog;
        if (dialog.Create(wxTheApp->GetTopWindow(), 1008, "Check for update", wxDefaultPosition,
                          wxSize(410, 180), wxDEFAULT_DIALOG_STYLE, "dialog")) {
            dialog.CentreOnParent(wxBOTH);
            dialog.ShowModal();
        }
    }
    if (menu != nullptr) menu->Enable(kCheckForUpdateItem, true);
}

void AnnounceUpdate(wxFrame* frame, const wxString& version) {
    wxMenuBar* bar = frame != nullptr ? frame->GetMenuBar() : nullptr;
    if (bar != nullptr && bar->GetMenuCount() > 1) {
        // Only the second menu is touched, and only when the bar has more than one menu.
        bar->GetMenu(1)->Enable(kCheckForUpdateItem, true);
    }
    // Nothing to ask when the check failed (empty version) or the program's own version is not
    // older.
    if (version.empty() || CompareVersion(GetProductVersion(), version) >= 0) return;

    const wxString message = "A new version of " + GetWholeProductAlias() + "(" + version +
                             ") is available. Click Yes to open download page.";
    wxMessageDialog ask(frame, message, GetProductAlias(), wxYES_NO | wxCENTRE);
    if (ask.ShowModal() == wxID_YES) OpenWebPage(DownloadPage());
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(RvoProgressDialog, wxDialog)
    EVT_BUTTON(kCancelId, RvoProgressDialog::OnCancelButton)
    EVT_BUTTON(kOkId, RvoProgressDialog::OnOkButton)
    EVT_COMMAND(wxID_ANY, wxEVT_CHECK_FOR_UPDATE, RvoProgressDialog::UpdateStatus)
    EVT_CLOSE(RvoProgressDialog::OnClose)
    EVT_CHAR_HOOK(RvoProgressDialog::OnCharHook)
wxEND_EVENT_TABLE()
