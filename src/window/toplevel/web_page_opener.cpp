/*
 * OpenWebPage goes through one replaceable function pointer, which starts as the system opener.
 */
#include "src/window/toplevel/web_page_opener.h"

#include "src/foundation/app_util.h"

namespace {

void StartBrowser(const wxString& address) { AppUtil::OpenWithSystem(address); }

WebPageOpener gOpener = StartBrowser;

}  // namespace

wxArrayString WebPageCommand(const wxString& address) {
    wxArrayString command;
    command.Add("xdg-open");
    command.Add(address);
    return command;
}

void OpenWebPage(const wxString& address) { gOpener(address); }

// A null opener brings the system one back, so gOpener is never null.
void SetWebPageOpener(WebPageOpener opener) { gOpener = opener != nullptr ? opener : StartBrowser; }
