/*
 * Answers the program's identity and folders. Per-user files lie under kAppSupportDir, while
 * install files lie under the folder found from argv[0] or /proc/self/exe. Folders open through
 * xdg-open, and two formatters build progress texts.
 */
#include "src/foundation/app_util.h"

#include <unistd.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/foundation/file_util.h"

wxString kAppSupportDir;

namespace {

const char kVersion[] = "2.1.12";
// Words joined by "+"; the display name turns them back into blanks.
const char kAliasLiteral[] = "Calverin+Clip+Grabber";
const char kCorporation[] = "Calverin";
const char kProductName[] = "ZARODIVORUZAZ_FREE_VELQ";
const char kBundleIdentifier[] = "com.calverin.clipgrabber";

wxString WithSlashes(wxString path) {
    path.Replace("\\", "/");
    return path;
}

wxString RunningExecutablePath() {
    char buffer[4096];
    // readlink does not terminate the text, so its length is passed on; a failure or empty result
    // gives an empty path.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return wxString();
    return wxString::FromUTF8(buffer, static_cast<size_t>(n));
}

}  // namespace

wxString GetDefaultAppSupportDir() {
    wxString base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and would depend on the
    // working folder, so they count as unset.
    if (xdg != nullptr && xdg[0] == '/') {
        base = wxString::FromUTF8(xdg);
    } else {
        base = wxGetHomeDir() + "/.local/share";
    }
    // Example: with XDG_DATA_HOME unset and home "/home/u", the result is "/home/u/.local/share/"
    // followed by the bundle identifier.
    return base + "/" + kBundleIdentifier;
}

wxString GetProductVersion() { return kVersion; }

wxString GetProductAlias() {
    wxString alias(kAliasLiteral);
    alias.Replace("+", " ");
    return alias;
}

wxString GetWholeProductAlias() { return GetProductAlias(); }
wxString GetCorporation() { return kCorporation; }
wxString GetProductName() { return kProductName; }
wxString GetDialogTitle() { return GetProductAlias(); }
wxString GetTitle() { return GetProductAlias(); }

wxString GetProductWorkingDir() { return kAppSupportDir; }

wxString GetProductConfigFile() { return kAppSupportDir + "/" + kProductName + ".cfg"; }

wxString GetProductLanguageFile() { return AppUtil::getInstallDirectory() + "/Themes/"; }
wxString GetProductInterfaceFile() { return AppUtil::getInstallDirectory() + "/Themes/face.xml"; }
wxString GetProductOptionFile() { return AppUtil::getInstallDirectory() + "/option.cfg"; }
wxString GetTemplateDataPath() { return AppUtil::getInstallDirectory() + "/Template/"; }
wxString GetProductDefaultOutputDir() { return wxString(); }

wxString GetSystemDir(int kind) {
    const wxString home = wxGetHomeDir();
    return kind == 5 ? home + "/Documents" : home;
}

wxString GetPersonalDir() { return GetSystemDir(5); }

// Example: sub "_Log" gives "<home>/Documents/<maker>_Log", then "<alias>" inside it. The outer
// folder is made before the inner one, and neither Mkdir result is checked.
wxString _GetProductDir(wxString sub) {
    wxString dir = WithSlashes(GetSystemDir(5));
    dir += wxString("/") + kCorporation + sub;
    FileUtil::Mkdir(dir, 0777);
    dir += "/" + GetProductAlias();
    FileUtil::Mkdir(dir, 0777);
    return dir;
}

wxString GetFormatTimeFromSeconds(int seconds) {
    // Integer division truncates: 60 gives "1 minutes", 3599 gives "59 minutes", 3600 gives "1
    // hours" and -90 gives "-1 minutes".
    if (seconds >= -59 && seconds <= 59) return wxString::Format("%d seconds", seconds);
    if (seconds >= -3599 && seconds <= 3599) return wxString::Format("%d minutes", seconds / 60);
    return wxString::Format("%d hours", seconds / 3600);
}

wxString TWGetFormatSizeFromBytes(std::uint64_t bytes) {
    // The unit is chosen before rounding, so 1048575 bytes read "1024.0KB".
    const double b = static_cast<double>(bytes);
    const double k = b / 1024.0;
    // Example: 1536 bytes gives k = 1.5, so "1.5KB"; 500 bytes stays "500.0B".
    if (k < 1) return wxString::FromCDouble(b, 1) + "B";
    const double m = k / 1024.0;
    if (m < 1) return wxString::FromCDouble(k, 1) + "KB";
    const double g = m / 1024.0;
    if (g < 1) return wxString::FromCDouble(m, 1) + "MB";
    return wxString::FromCDouble(g, 1) + "GB";
}

AppUtil::~AppUtil() = default;

wxString AppUtil::RunDirectoryOf(const wxString& programPath) {
    const wxString path = WithSlashes(programPath);
    // Example: "C:\\app\\prog.exe" gives "C:/app", while "/prog" gives an empty text because its
    // slash is at index 0.
    const int slash = path.Find('/', /*bFromEnd=*/true);
    if (slash == wxNOT_FOUND) return wxString();
    return path.Left(static_cast<size_t>(slash));
}

wxString AppUtil::ResolveRunDirectory(const wxString& argv0) {
    // Any separator, relative or absolute, counts as a folder part. A bare "prog", or an empty
    // argv0 when there is no application object or argument, falls back to /proc/self/exe.
    if (WithSlashes(argv0).Find('/') != wxNOT_FOUND) return RunDirectoryOf(argv0);
    return RunDirectoryOf(RunningExecutablePath());
}

wxString AppUtil::getAppRunDirectory() {
    wxString argv0;
    if (wxTheApp != nullptr && wxTheApp->argc > 0) argv0 = wxTheApp->argv[0];
    return ResolveRunDirectory(argv0);
}

wxString AppUtil::getInstallDirectory() { return getAppRunDirectory(); }

wxArrayString AppUtil::OpenFolderCommand(const wxString& path) {
    wxArrayString command;
    command.Add("xdg-open");
    command.Add(WithSlashes(path));
    return command;
}

void AppUtil::OpenWithSystem(const wxString& target) {
    const std::string argument = target.utf8_string();
    // The vector ends with null, and argument keeps the UTF-8 bytes alive through the call.
    const char* argv[] = {"xdg-open", argument.c_str(), nullptr};
    wxExecute(argv, wxEXEC_ASYNC);
}

// Only the path entry is used; OpenWithSystem supplies "xdg-open" itself.
void AppUtil::OpenFolder(const wxString& path) { OpenWithSystem(OpenFolderCommand(path)[1]); }

StringUtil::~StringUtil() = default;

const char* StringUtil::YearOfBuildDate(const char* buildDate) {
    const char* blank = std::strrchr(buildDate, ' ');
    // The result points into buildDate and lives as long as that text; with no blank, the whole
    // text comes back.
    return blank != nullptr ? blank + 1 : buildDate;
}

const char* StringUtil::GetCompileYear() {
    // Static storage keeps the returned pointer valid after the call.
    static const char kBuildDate[] = __DATE__;
    return YearOfBuildDate(kBuildDate);
}
