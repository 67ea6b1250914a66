#pragma once
// Opening a web page (help, support, download page) in the user's browser:
// xdg-open with the address as its one argument, never through a shell.
// Tests replace the opener to record the address instead of starting a
// browser.
#include <wx/arrstr.h>
#include <wx/string.h>

// Hands `address` to the current opener. An empty address is passed on
// unchanged, as the option file gave it.
void OpenWebPage(const wxString& address);

// The command line the real opener starts, one entry per argument.
wxArrayString WebPageCommand(const wxString& address);

using WebPageOpener = void (*)(const wxString& address);
// Replaces the opener; nullptr restores the real one. Main thread only.
void SetWebPageOpener(WebPageOpener opener);
