#pragma once
// The working record of one task row, shared by the task window (main thread)
// and the one worker that downloads it.
//
// Fields set by the creator before the record is handed to a worker and never
// changed afterwards are plain members. The fields both threads change are
// either atomics (`row`, `removed`) or private behind `mutex_` (status, rate
// text and the last rate sample), so every access is free of data races.
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <mutex>

class wxWindow;

class DownloadUserData {
  public:
    // One transfer-rate sample. `time` is in whole seconds since the epoch, 0
    // when no sample was taken yet; `bytes` are the bytes done at that moment
    // (64-bit: files beyond 2 GiB are common).
    struct RateSample {
        std::int64_t time = 0;
        std::int64_t bytes = 0;
    };

    DownloadUserData() = default;
    DownloadUserData(const DownloadUserData&) = delete;
    DownloadUserData& operator=(const DownloadUserData&) = delete;
    ~DownloadUserData() = default;  // never touches `owner`

    // Set by the creator, read-only once the record is shared.
    wxString pageUrl;           // the video page address (Website)
    wxString mediaUrl;          // the direct media link (Url)
    wxString outputDir;         // Output
    wxString name;              // Name
    wxString imagePath;         // Image
    wxString type;              // Type
    wxString suffix;            // Suffix
    wxWindow* owner = nullptr;  // borrowed: the task window that receives progress events

    // The task's grid row, which is also its index among the stored tasks.
    std::atomic<int> row{0};
    // Set when the row was deleted while a worker may still hold the record.
    std::atomic<bool> removed{false};

    // The status word: "Downloading", "Pause" or "Finished".
    wxString GetStatus() const;
    void SetStatus(const wxString& status);
    // Sets the status to `next` only when it is `expected` now, as one step
    // (a worker finishing must not overwrite a pause made a moment earlier).
    // True when it was replaced.
    bool ReplaceStatus(const wxString& expected, const wxString& next);

    // The last rate and remaining-time text shown for the task.
    wxString GetSpeedText() const;
    void SetSpeedText(const wxString& text);

    // Time and bytes are read and written together, never torn apart.
    RateSample GetLastSample() const;
    void SetLastSample(const RateSample& sample);
    // Takes `sample` only while the status is `status`, as one step: a pause
    // clears the sample, and a report under way at that moment must not
    // bring an old one back. True when it was taken.
    bool SetLastSampleWhile(const wxString& status, const RateSample& sample);
    void ResetLastSample();  // back to {0, 0}, as a pause does

  private:
    mutable std::mutex mutex_;  // guards status_, speedText_ and lastSample_
    wxString status_;
    wxString speedText_;
    RateSample lastSample_;
};
