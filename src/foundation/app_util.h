#pragma once
// Product identity, the program's folders and the two short formatters of the
// progress display. Nothing here keeps state except the per-user folder, which
// start-up assigns once before any store is opened.
#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>

// The per-user working folder: every per-user file (configuration, Log,
// TempJpg) lies in it or below it. Empty until start-up assigns it; read-only
// afterwards, so worker threads may read it freely.
extern wxString kAppSupportDir;

// What start-up assigns to kAppSupportDir: $XDG_DATA_HOME (or ~/.local/share
// when that is unset, empty or relative) + "/com.calverin.clipgrabber".
// Creates nothing.
wxString GetDefaultAppSupportDir();

// Product identity.
wxString GetProductVersion();     // "2.1.12"
wxString GetProductAlias();       // the display name: the alias with "+" turned into blanks
wxString GetWholeProductAlias();  // same text as GetProductAlias()
wxString GetCorporation();        // the maker's name
wxString GetProductName();        // the internal product name; also the configuration file's stem
wxString GetDialogTitle();        // message-box captions: GetProductAlias()
wxString GetTitle();              // the main frame's title: GetProductAlias()

// Folders and files. "install" is AppUtil::getInstallDirectory().
wxString GetProductWorkingDir();        // kAppSupportDir
wxString GetProductConfigFile();        // kAppSupportDir + "/" + product name + ".cfg"
wxString GetProductLanguageFile();      // install + "/Themes/"
wxString GetProductInterfaceFile();     // install + "/Themes/face.xml"
wxString GetProductOptionFile();        // install + "/option.cfg"
wxString GetTemplateDataPath();         // install + "/Template/"
wxString GetProductDefaultOutputDir();  // empty text
wxString GetSystemDir(int kind);        // kind 5: home + "/Documents"; otherwise home
wxString GetPersonalDir();              // GetSystemDir(5)
wxString _GetProductDir(wxString sub);  // creates and returns Documents/<maker><sub>/<alias>

// Progress texts: "%d seconds", "%d minutes" or "%d hours" (no singular form).
wxString GetFormatTimeFromSeconds(int seconds);
// Byte counts in steps of 1024 with one decimal: "1.5KB", "1024.0GB". The
// decimal separator is always a full stop, whatever the locale.
wxString TWGetFormatSizeFromBytes(std::uint64_t bytes);

class AppUtil {
  public:
    virtual ~AppUtil();

    // The folder of the program's own path (the first command-line argument),
    // with "\\" turned into "/". When that argument carries no folder part (the
    // program was started by bare name through the search path), the running
    // executable's real location (/proc/self/exe) gives the folder instead.
    static wxString getAppRunDirectory();
    // Base of every install-relative path: the Themes folder, option.cfg.
    static wxString getInstallDirectory();
    // Shows the folder in the file manager: xdg-open with the folder as its one
    // argument, started asynchronously and never through a shell.
    static void OpenFolder(const wxString& path);

    // The pure rule behind getAppRunDirectory(): `programPath` with "\\" turned
    // into "/", cut before its last "/"; empty when it holds no "/".
    static wxString RunDirectoryOf(const wxString& programPath);
    // getAppRunDirectory() for a given first argument: RunDirectoryOf(argv0),
    // or the running executable's folder when argv0 has no folder part.
    static wxString ResolveRunDirectory(const wxString& argv0);
    // The command line OpenFolder starts, one entry per argument.
    // Starts the system's open command (xdg-open) with `target` as its one
    // argument, detached. The argument vector never passes through a shell, so
    // blanks, quotes, '&' or ';' in a folder name or address stay untouched.
    static void OpenWithSystem(const wxString& target);
    static wxArrayString OpenFolderCommand(const wxString& path);
};

class StringUtil {
  public:
    virtual ~StringUtil();

    // The year of the build date recorded by the compiler ("May  7 2014" -> "2014").
    static const char* GetCompileYear();
    // The text after the last blank of a date in the form "Mmm dd yyyy".
    static const char* YearOfBuildDate(const char* buildDate);
};
