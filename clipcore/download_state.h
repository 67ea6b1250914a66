// What one file download knows while it runs, and the rules by which it
// judges each answer before any of its body may touch the file. A download
// may take several requests: a server that caps its ranges answers each with
// a piece, and the next request asks for the rest.
#ifndef CLIPCORE_DOWNLOAD_STATE_H
#define CLIPCORE_DOWNLOAD_STATE_H

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "clipcore/clipcore.h"
#include "clipcore/download_file.h"
#include "clipcore/replacement_file.h"

// Everything one file download shares with its libcurl hooks.
struct DownloadState {
    // The file the body goes to: the caller's, or its replacement once that
    // has taken its place. Borrowed.
    DownloadFile* file = nullptr;
    std::string path;
    CURL* handle = nullptr;  // borrowed
    ProgressCallback hook = nullptr;
    void* user = nullptr;
    // Bytes of the file (written or buffered): what the hook is told as done.
    uint64_t onDisk = 0;
    // The size of the whole file once an answer has announced it, 0 while
    // unknown. Every later answer must announce the same.
    uint64_t wholeSize = 0;
    // Pieces came that named no total: with wholeSize 0, the download asks
    // on until the server answers 416 at the new end.
    bool openEnded = false;
    bool rangeRequested = false;  // the request asks for the bytes from onDisk on
    // The hook's -2 holds for the requests that follow, until it answers 1.
    bool paused = false;
    bool pauseApplied = false;  // to the current request
    // The hook answered -1. libcurl ignores that answer in its last report of
    // a transfer the download already ended itself (a piece whose last byte
    // is in), so the download keeps it: no request follows and it fails.
    bool stopped = false;
    // The answer whose headers are being read.
    int status = 0;
    bool headersDone = false;
    std::string contentRange;
    long long contentLength = -1;
    bool chunked = false;
    // The answer accepted for the file.
    bool accepted = false;
    uint64_t answerBytes = 0;           // its body bytes so far
    uint64_t answerLimit = UINT64_MAX;  // the body bytes it may bring
    // It has brought every byte it announced, and the transfer was stopped
    // there rather than wait for the end of a body without a length.
    bool answerEnded = false;
    // A whole file sent over a partial one, until it holds as many bytes.
    std::unique_ptr<ReplacementFile> replacement;
    // The server confirmed that the file holds everything: a 416 at its end.
    bool complete = false;
};

// Forgets the previous answer before a request goes out.
void BeginRequest(DownloadState& state);

// A whole answer is being written beside the file and has not yet taken its
// place.
bool ReplacementPending(const DownloadState& state);

// Reads one header line of an answer; at the end of the header block judges
// the answer. False when the transfer must stop: nothing of this answer
// belongs in the file.
bool ReadHeaderLine(DownloadState& state, const char* data, size_t length);

// Hands body bytes to the file of an accepted answer (a redirect's body is
// dropped). False when the transfer must stop: a write failed, the bytes run
// past what the answer announced, or the answer has brought all it announced
// (answerEnded).
bool TakeBody(DownloadState& state, const char* data, size_t length);

#endif  // CLIPCORE_DOWNLOAD_STATE_H
