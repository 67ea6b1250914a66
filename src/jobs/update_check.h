#pragma once
// The update check: fetches the update reply, finds the version published for
// this product in it and reports that version to the window that asked.

#include <wx/string.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

// Starts one update check on a task thread; call it on the main thread. The
// update address and the saved proxy are read here, so the check never
// touches the stores. `target` names the receiver of the result and must live
// for the whole run (a literal): "process" sends it to the update progress
// dialog (window 1008), "winmain" to window 2002, any other text (the start-up
// check passes "macmain") to the application's top window. The result is a
// wxEVT_CHECK_FOR_UPDATE command event with id 0 whose string is the latest
// version of this product, or empty when the check failed. Exactly one result
// is delivered, also when the thread cannot start (then false comes back),
// unless EndUpdateChecks cancelled the check first.
bool StartUpdateCheck(const char* target);

// For the program's exit: cancels every check that StartUpdateCheck started
// and that still runs, and waits up to `bound` for them to end (a cancelled
// transfer ends at libcurl's next progress call, about a second). A cancelled
// check delivers nothing, so once this returns no checking thread uses the
// application object. True when every check has ended.
bool EndUpdateChecks(std::chrono::milliseconds bound);
// The bound the program's exit gives them.
constexpr std::chrono::milliseconds kUpdateCheckExitWait{2000};

// For the program's exit: EndUpdateChecks, then `release` (libcurl's global
// clean-up) only when every check has ended, for that clean-up must never run
// while a check's thread is still inside libcurl. A check that outlives the
// bound leaves libcurl set up until the process ends. True when `release` ran.
bool EndUpdateChecksThenRelease(std::chrono::milliseconds bound,
                                const std::function<void()>& release);

// The checks started by StartUpdateCheck whose thread has not ended yet
// (their transfer handle is released before they stop counting).
std::size_t RunningUpdateChecks();

// A run hook that does the whole check on the calling thread: `user` is the
// target name (const char*). Reads the update address and the saved proxy
// from the stores, fetches the update reply, reads the version and hands the
// result to the main thread, which finds the receiver and queues the event to
// it; a receiver that no longer exists drops it.
void DoGetVersionNoForUpdate(void* user);

// The version of `name` in a reply given as its raw bytes (any encoding the
// reply declares); what GetVersionNo does on the reply's UTF-8 bytes.
wxString GetVersionNoFromBytes(const std::string& reply, const wxString& name);

// Limits that end a stalled check: the connection must be made within
// `connectSeconds`; a transfer slower than one byte per second for
// `lowSpeedSeconds` fails; no check takes longer than `totalSeconds`.
struct UpdateCheckLimits {
    long connectSeconds = 20;
    long lowSpeedSeconds = 20;
    long totalSeconds = 60;
};
// Tests shorten them; checks started afterwards use the new values.
void SetUpdateCheckLimits(const UpdateCheckLimits& limits);
UpdateCheckLimits GetUpdateCheckLimits();

// Order of two version texts made of numbers separated by dots ("2.1.12"):
// negative when `first` is older than `second`, 0 when they are the same
// version, positive when `first` is newer. Numbers compare by value
// ("2.1.12" < "2.1.13" < "2.2" < "10.0") and missing trailing numbers count as
// 0 ("2.2" == "2.2.0").
int CompareVersion(const wxString& first, const wxString& second);

// The version paired with `name` in the first `product` element pair of the
// reply that names it; empty when there is none or the reply is not
// well-formed XML.
wxString GetVersionNo(wxString& reply, wxString name);

// Parser hooks of GetVersionNo; `userData` is the parser's pair list.
void StartElement(void* userData, const char* name, const char** atts);
void EndElement(void* userData, const char* name);
void CharacterDataHandler(void* userData, const char* data, int length);

// The transfer's write hook: appends the received bytes to the std::string
// `reply` (raw bytes, decoded once the whole reply is there, so that a
// character split between two pieces survives); returns 0 for a null reply.
std::size_t WriteToBuffer(void* data, std::size_t size, std::size_t count, void* reply);
