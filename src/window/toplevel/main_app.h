#pragma once
// The application object and the start-up steps: the per-user folder, the
// check that no other copy runs for the user, the three stores that live for
// the whole run, the message catalog, the zip and image handlers, the main
// frame made by its class name, the orderly end on signals and, on the first
// idle event, the silent update check.
#include <wx/app.h>

#include <memory>

class MainFrame;
class SingleInstance;
class wxIdleEvent;
class wxLocale;

class MainApp : public wxApp {
  public:
    MainApp();
    ~MainApp() override;

    // Starts the toolkit with its OpenGL probe switched off, for this
    // process only (see main_app.cpp), and failed assertions going to the
    // log instead of a box.
    bool Initialize(int& argc, wxChar** argv) override;

    // The start-up sequence; true unless the main frame cannot be made. A
    // start while another copy runs asks that copy to show its window (or
    // says in a message box that it runs) and touches nothing else.
    bool OnInit() override;
    // The event loop; at once 0 for a start that found another copy.
    int OnRun() override;
    // Deletes the configuration store (which writes itself back) and the
    // option store.
    int OnExit() override;

    // (Re)creates the toolkit locale for `language` (0: the system's) and
    // adds the program's catalog "language" from the install folder's Themes.
    void SelectLanguage(int language);
    // Starts the silent update check on the first idle event only.
    void OnIdle(wxIdleEvent& event);

  private:
    wxLocale* locale = nullptr;  // owned
    bool updateCheckStarted = false;
    // Held for the whole run, past OnExit: the settings are written back
    // before a later start may read them.
    std::unique_ptr<SingleInstance> instance;
    bool anotherCopyRuns = false;
};

// The steps of OnInit, one by one, for tests that build the program's windows
// inside their own application object.

// Sets kAppSupportDir to the per-user folder and creates it with its parents.
void InitMacAppConfig();
// Opens kConfig (creating a default file), reads kOption and loads kInterface.
void OpenProgramStores();
// Removes the preview pictures in TempJpg that no saved task shows: those of
// lookups whose task was never added and that a run did not clear away.
void RemoveUnclaimedPreviews();
// What OnExit releases: kConfig (written back) and kOption. kInterface lives
// until the process ends unless `alsoLayout` is set.
void CloseProgramStores(bool alsoLayout = false);
// The zip archive handler of the virtual file system and every image handler.
void RegisterSkinHandlers();
// When the skin archive cannot be read, says so in one message box naming the
// file; the program then starts without its pictures.
void ReportUnreadableSkin();
// The main frame made from its class name and created with id 2000 and the
// product alias as title; null when the class is not there. Not shown.
MainFrame* CreateMainFrameByName();
// SIGTERM, SIGINT and SIGHUP close the main frame (id 2000) as its close box
// does but without asking (MainFrameZARODIVORUZAZ::CloseOnEndSignals), from
// the event loop of the main thread, however many come at once. Remove puts
// the default actions back.
void InstallEndSignalHandlers();
void RemoveEndSignalHandlers();
// A later start's request: shows the main frame (id 2000), raised with its
// open dialog. False, showing nothing, once the program ends: its window is
// gone, or any close has begun, an end signal's among them, however soon
// after the signal.
bool ShowMainFrameToLaterStart();
// The program's answer to a failed assertion of the toolkit (or its own):
// a line in the log and on the standard error, and the program goes on. The
// toolkit's debug build would otherwise stop in a box of its own. Safe on
// any thread, and from inside the log writer (the entry then goes to the
// standard error only).
void LogToolkitAssertion(const wxString& file, int line, const wxString& function,
                         const wxString& condition, const wxString& message);
