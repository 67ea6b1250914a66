#include "src/window/toplevel/web_page_opener.h"

#include <wx/utils.h>

#include <string>
#include <vector>

namespace {

void StartBrowser(const wxString& address) {
    const wxArrayString command = WebPageCommand(address);
    // An argument vector reaches execvp unchanged: characters of the address
    // that a shell would read (&, ;, quotes) stay part of the one argument.
    std::vector<std::string> args;
    for (const wxString& arg : command) args.push_back(arg.utf8_string());
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    wxExecute(argv.data(), wxEXEC_ASYNC);
}

WebPageOpener gOpener = StartBrowser;

}  // namespace

wxArrayString WebPageCommand(const wxString& address) {
    wxArrayString command;
    command.Add("xdg-open");
    command.Add(address);
    return command;
}

void OpenWebPage(const wxString& address) { gOpener(address); }

void SetWebPageOpener(WebPageOpener opener) { gOpener = opener != nullptr ? opener : StartBrowser; }
