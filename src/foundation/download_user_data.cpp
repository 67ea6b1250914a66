/*
 * Each accessor holds the mutex for its whole read, write or compare-and-set, so neither thread
 * sees a half-written string or sample.
 */
#include "src/foundation/download_user_data.h"

// wxString here is built on std::wstring (no shared buffer), so a copy taken
// under the lock is the caller's own once the lock is released.

wxString DownloadUserData::GetStatus() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

void DownloadUserData::SetStatus(const wxString& status) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
}

bool DownloadUserData::ReplaceStatus(const wxString& expected, const wxString& next) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Compare and replace under one lock: GetStatus followed by SetStatus would let the other
    // thread change the status in between.
    if (status_ != expected) return false;
    status_ = next;
    return true;
}

wxString DownloadUserData::GetSpeedText() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return speedText_;
}

void DownloadUserData::SetSpeedText(const wxString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    speedText_ = text;
}

DownloadUserData::RateSample DownloadUserData::GetLastSample() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastSample_;
}

void DownloadUserData::SetLastSample(const RateSample& sample) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastSample_ = sample;
}

bool DownloadUserData::SetLastSampleWhile(const wxString& status, const RateSample& sample) {
    std::lock_guard<std::mutex> lock(mutex_);
    // E.g. once a pause has set "Pause" and reset the sample, a worker's call with "Downloading"
    // returns false and leaves {0, 0}.
    if (status_ != status) return false;
    lastSample_ = sample;
    return true;
}

void DownloadUserData::ResetLastSample() {
    std::lock_guard<std::mutex> lock(mutex_);
    lastSample_ = RateSample();
}
