#pragma once
// One report of a link lookup to the New Task dialog (window 1007), queued
// from the lookup's hooks: status 0 the lookup started, 1 its result, 2 it
// ended. Reports with status 0 and 2 carry nothing but their status.
#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

class RvoGetVideoInfoCommandEvent : public wxCommandEvent {
  public:
    // The base with that type and id, empty texts and lists, status 0.
    RvoGetVideoInfoCommandEvent(int eventType, int id);
    RvoGetVideoInfoCommandEvent(const RvoGetVideoInfoCommandEvent& other) = default;
    ~RvoGetVideoInfoCommandEvent() override;

    // A copy keeps every field, so an event copied by the toolkit (posting
    // rather than queuing) still carries its result.
    wxEvent* Clone() const override;

    wxString title;            // made safe for file names; empty when nothing was found
    wxString imagePath;        // the temporary preview picture; empty when nothing was found
    wxArrayString urls;        // direct media links, in the library's order
    wxArrayString formats;     // format labels, parallel to urls
    wxArrayString extensions;  // extensions with their dot, parallel to urls
    int status = 0;            // 0 started, 1 result, 2 ended
};
