#pragma once
// The program's only top-level window: a fixed-size skinned frame with the
// toolbar, the view switch bar and the task window placed on its background
// picture from the layout file, the Edit and Help menus and an empty status
// bar. It owns the library's service table, points the download pool at the
// download job, restores the saved tasks and, on closing, asks before it stops
// running downloads and waits for the pool; an end signal closes it the same
// way without the question.
//
// The frame is made from its class name, MainFrameZARODIVORUZAZ, by the
// application object.
#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>

class EndSignalWatch;
class ModalDialogTracker;
class SelectWindowDOWNLOAD;
class KbToolBar;
class DownloadRadioBar;
class PvPieceWindow;
class wxMenu;

class MainFrame : public wxFrame {
  public:
    MainFrame();
    ~MainFrame() override;

    using wxFrame::Create;
    // A frame with no resize border and no maximise box.
    virtual bool Create(int id, const wxString& title, const wxPoint& pos, const wxSize& size);
    virtual void SetLanguage(int language);
    virtual void OnClose(wxCloseEvent& event);

    // A refresh request addressed to the frame itself repaints nothing: its
    // child windows repaint themselves.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

  private:
    wxDECLARE_DYNAMIC_CLASS(MainFrame);
    wxDECLARE_EVENT_TABLE();
};

class MainFramePdf : public MainFrame {
  public:
    MainFramePdf();

    using MainFrame::Create;
    bool Create(int id, const wxString& title, const wxPoint& pos, const wxSize& size) override;
    virtual void CreateMenuBar();
    virtual void OnHelpActivate(wxCommandEvent& event);
    virtual void EnableMenuItem(bool enable);

    void OnSupportActivate(wxCommandEvent& event);
    // Handlers of the System Settings, update and About dialogs.
    void OnSettingDialog(wxCommandEvent& event);
    void OnMenuCheckForUpdate(wxCommandEvent& event);
    void OnAboutActivate(wxCommandEvent& event);
    void OnCheckForUpdate(wxCommandEvent& event);

  protected:
    wxMenu* editMenu = nullptr;  // owned by the menu bar once attached
    wxMenu* helpMenu = nullptr;  // owned by the menu bar once attached

  private:
    wxDECLARE_DYNAMIC_CLASS(MainFramePdf);
    wxDECLARE_EVENT_TABLE();
};

class MainFrameZARODIVORUZAZ : public MainFramePdf {
  public:
    // Creates the library's service table (kDownloadService).
    MainFrameZARODIVORUZAZ();
    // Releases the service table.
    ~MainFrameZARODIVORUZAZ() override;

    using MainFramePdf::Create;
    // The whole layout; the position and size passed in are not used.
    bool Create(int id, const wxString& title, const wxPoint& pos, const wxSize& size) override;
    void OnClose(wxCloseEvent& event) override;
    virtual void OnDisableControl(wxCommandEvent& event);
    // Ctrl+Q: asks the frame to close, as the close box does.
    void OnQuit(wxCommandEvent& event);
    // The close of an end signal (logout, shutdown, Ctrl+C in a terminal):
    // the close above without its question. Any menu on the screen is
    // hidden and the modal dialogs that are open, the question itself
    // included, are ended first, one after another from the innermost; the
    // frame closes once their loops, and the calls of right-click menus,
    // have returned.
    void CloseWithoutAsking();
    // From now on, for as long as the frame lives, SIGTERM, SIGHUP and
    // SIGINT close it as CloseWithoutAsking does, however many come at once.
    void CloseOnEndSignals();
    // For a later start of the program: shows the frame, de-iconised and
    // raised, with its open modal dialog, if any, above it. False, showing
    // nothing, from the moment any close begins (an end signal, the close
    // box, Ctrl+Q), whatever dialog is open then, until the user declines
    // the close's question; an end signal that has come but that the event
    // loop has not handled yet begins its close first.
    bool BringToFront();

    // Fills the task window with the saved tasks, in stored order.
    void InitGridInfo(SelectWindowDOWNLOAD* window);

    void OnNewURL(wxCommandEvent& event);
    void OnSettingProxy(wxCommandEvent& event);
    void OnSwitchToDownload(wxCommandEvent& event);
    void OnSwitchToLibrary(wxCommandEvent& event);

    PvPieceWindow* GetBackgroundPanel() const { return backgroundPanel; }
    KbToolBar* GetKbToolBar() const { return toolBar; }
    DownloadRadioBar* GetRadioBar() const { return radioBar; }
    SelectWindowDOWNLOAD* GetTaskWindow() const { return taskWindow; }

  private:
    // Child windows, destroyed with the frame.
    PvPieceWindow* backgroundPanel = nullptr;
    KbToolBar* toolBar = nullptr;
    DownloadRadioBar* radioBar = nullptr;
    SelectWindowDOWNLOAD* taskWindow = nullptr;

    // Ends the next open dialog, or closes the frame when none is left.
    void OnUnwindStep(wxTimerEvent& event);

    std::unique_ptr<ModalDialogTracker> openDialogs;
    std::unique_ptr<EndSignalWatch> endSignals;
    wxTimer unwindTimer;
    // Cleared by CloseWithoutAsking: the close asks nothing.
    bool askBeforeClosing = true;
    // Set as any close begins, before its question or the ending of the
    // open dialogs; cleared only when the user answers the question with
    // Cancel. A later start is shown nothing meanwhile: the program may end.
    bool closeBegun = false;
    // Set once the close is decided; later close requests find nothing to do.
    bool closing = false;

    wxDECLARE_DYNAMIC_CLASS(MainFrameZARODIVORUZAZ);
    wxDECLARE_EVENT_TABLE();
};
