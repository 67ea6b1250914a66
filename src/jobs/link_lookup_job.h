#pragma once
// The link lookup: asks the library for a video page's title, preview picture
// and download links on a background thread and reports to the New Task
// dialog (window 1007): status 0 when it starts, 1 with the result (not sent
// when the dialog was closed meanwhile), 2 when it ends.
#include <wx/string.h>

// Starts a lookup of the page address `*pageUrl` on a task thread with the
// three hooks below. `pageUrl` belongs to the New Task dialog, which keeps it
// unchanged until the lookup has ended (kThreadFinished[1] back at 1). Call
// on the main thread, with the dialog existing. A thread that cannot start
// still sends its status-2 report and marks the lookup finished. False when
// the thread could not be started.
bool StartLinkLookup(wxString* pageUrl);

// Setup hook, main thread: marks the lookup running (kThreadFinished[1] = 0),
// resolves the receiver (window 1007) and queues the status-0 report.
void DoPreGet(void* user);
// Run hook, lookup thread: the lookup itself and the status-1 report.
void DoGetVideo(void* user);
// Teardown hook, lookup thread: queues the status-2 report, then marks the
// lookup finished with release order.
void DoAfterGet(void* user);
// Progress hook handed to the library: -1 (abort the current page fetch)
// once the dialog is closing, 0 otherwise.
int GetVideoProgress(void* user, double done, double total, int reserved);
