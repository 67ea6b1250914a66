#pragma once
// The new state of one task's progress cell, queued by the download job to
// the task window (window 2006). The base's string is the cell text and its
// integer the percentage (0 to 100).
#include <wx/event.h>

class DownloadUserData;

class KbGridCellRenderCommandEvent : public wxCommandEvent {
  public:
    // Cell states.
    enum { kAnalysing = 0, kProgress = 1, kPaused = 2, kFailed = 3, kFinished = 4 };

    // The base with that type and id, empty text, percentage 0, state 1.
    KbGridCellRenderCommandEvent(int eventType, int id);
    KbGridCellRenderCommandEvent(const KbGridCellRenderCommandEvent& other) = default;
    ~KbGridCellRenderCommandEvent() override;

    // A copy keeps every field (see RvoGetVideoInfoCommandEvent::Clone).
    wxEvent* Clone() const override;

    // Borrowed: the task window owns the record and outlives every job. The
    // receiver reads the task's current row from it, since `row` may be stale.
    DownloadUserData* userData = nullptr;
    int row = 0;     // the task's row when the event was made
    int column = 3;  // the Process column
    int state = kProgress;
};
