#pragma once
// The "Check for Update" dialog: a pulsing gauge under "Connecting server"
// while the update check runs, then the result; when a newer version exists
// its Ok button opens the download page. It cannot be closed before the
// result has arrived, so the check's result always finds it.
#include <wx/dialog.h>
#include <wx/timer.h>

class wxButton;
class wxFrame;
class wxGauge;
class wxStaticText;

class RvoProgressDialog : public wxDialog {
  public:
    RvoProgressDialog();
    ~RvoProgressDialog() override;

    // Lays the dialog out; the style and name arguments play no part. False
    // when the toolkit dialog cannot be created.
    virtual bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                        const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxSize(410, 180), long style = wxDEFAULT_DIALOG_STYLE,
                        const wxString& name = "dialog");

    void OnCancelButton(wxCommandEvent& event);
    void OnOkButton(wxCommandEvent& event);
    // The check's result: the latest version, empty when the check failed.
    void UpdateStatus(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // Escape asks to close, as the close box does.
    void OnCharHook(wxKeyEvent& event);
    void OnIdle(wxIdleEvent& event);

    bool IsDone() const { return done; }
    bool IsStarted() const { return started; }

    // The controls, for tests and screenshots.
    wxStaticText* GetFirstLabel() const { return m_firstLabel; }
    wxStaticText* GetSecondLabel() const { return m_secondLabel; }
    wxGauge* GetGauge() const { return m_gauge; }
    wxButton* GetOkButton() const { return m_okButton; }
    wxButton* GetCancelButton() const { return m_cancelButton; }

  private:
    void OnPulse(wxTimerEvent& event);

    // The child controls belong to the dialog.
    wxStaticText* m_firstLabel = nullptr;
    wxStaticText* m_secondLabel = nullptr;
    wxGauge* m_gauge = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    bool done = false;     // the result has arrived; only then may the dialog close
    bool started = false;  // the first idle event has started the check
    // The toolkit's gauge moves one step per pulse: this keeps it moving.
    wxTimer m_pulseTimer;

    wxDECLARE_DYNAMIC_CLASS(RvoProgressDialog);
    wxDECLARE_EVENT_TABLE();
};

// The Check for Update menu command (id 504): disables the item in the menu
// that sent `event`, shows the dialog modally on the top window (id 1008,
// "Check for update", 410 x 180, centred on its parent) and enables the item
// again when it has ended.
void ShowUpdateDialog(wxCommandEvent& event);

// The main frame's answer to the silent start-up check: enables Check for
// Update (id 504 in the menu bar's second menu) and, when `version` is newer
// than the program's own, asks whether to open the download page.
void AnnounceUpdate(wxFrame* frame, const wxString& version);
