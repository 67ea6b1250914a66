#include "clipcore/download_state.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "clipcore/text_helpers.h"

namespace {

std::string Trimmed(const char* text, size_t length) {
    size_t begin = 0;
    while (begin < length && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (length > begin && std::isspace(static_cast<unsigned char>(text[length - 1]))) --length;
    return std::string(text + begin, length - begin);
}

// Reads "bytes FIRST-LAST/TOTAL", "bytes FIRST-LAST/*" or "bytes */TOTAL".
// Missing numbers stay -1.
struct ContentRange {
    long long first = -1;
    long long last = -1;
    long long total = -1;
};

ContentRange ParseContentRange(const std::string& value) {
    ContentRange range;
    if (value.compare(0, 6, "bytes ") != 0) return range;
    const char* p = value.c_str() + 6;
    while (*p == ' ') ++p;
    if (std::isdigit(static_cast<unsigned char>(*p))) {
        char* end = nullptr;
        range.first = std::strtoll(p, &end, 10);
        if (*end == '-' && std::isdigit(static_cast<unsigned char>(end[1])))
            range.last = std::strtoll(end + 1, nullptr, 10);
    }
    const char* slash = std::strchr(p, '/');
    if (slash != nullptr && std::isdigit(static_cast<unsigned char>(slash[1])))
        range.total = std::strtoll(slash + 1, nullptr, 10);
    return range;
}

// A 206 is appended only where it continues the file, and only as a piece of
// the file begun: a piece that ends early is followed by a request for the
// rest. A body framed to another length than its range is not the piece it
// claims to be. A piece that names no total ("/*") leaves the size unknown;
// it still names at least one byte, so that an empty one is no piece at all.
bool AcceptPiece(DownloadState& state) {
    const ContentRange range = ParseContentRange(state.contentRange);
    if (range.first < 0 || static_cast<uint64_t>(range.first) != state.onDisk) return false;
    if (range.last < range.first) return false;
    const uint64_t length = static_cast<uint64_t>(range.last - range.first) + 1;
    if (!state.chunked && state.contentLength >= 0 &&
        static_cast<uint64_t>(state.contentLength) != length)
        return false;
    const bool totalKnown = range.total >= 0;
    const uint64_t end = state.onDisk + length;
    if (totalKnown) {
        const uint64_t total = static_cast<uint64_t>(range.total);
        if (end > total) return false;
        if (state.wholeSize != 0 && total != state.wholeSize) return false;
        state.wholeSize = total;
    } else if (state.wholeSize != 0) {
        if (end > state.wholeSize) return false;
    } else {
        state.openEnded = true;
    }
    state.answerLimit = length;
    state.accepted = true;
    return true;
}

// A 200 is the whole file (the server ignored the range, or none was asked
// for). Over a partial file it may be a page instead (an expired link, a
// login): one announced shorter than the bytes already there is refused; one
// longer or of unknown length is written beside the file and takes its place
// only once it holds at least as many bytes, so that neither a page of
// unknown length nor a body that breaks off early can cost the file a byte.
// Nothing of a refused answer is kept, its length included.
bool AcceptWholeFile(DownloadState& state) {
    const long long length = state.chunked ? -1 : state.contentLength;
    if (length >= 0) {
        if (static_cast<uint64_t>(length) < state.onDisk) return false;
        if (state.wholeSize != 0 && static_cast<uint64_t>(length) != state.wholeSize) return false;
    }
    if (state.onDisk > 0) {
        if (state.replacement) return false;  // at most one replacement
        state.replacement = ReplacementFile::Create(state.path);
        if (!state.replacement) return false;
    }
    if (length >= 0) state.wholeSize = static_cast<uint64_t>(length);
    if (state.wholeSize != 0) state.answerLimit = state.wholeSize;
    state.accepted = true;
    return true;
}

// Decides, once the header block of an answer is complete, whether its body
// may touch the file. Returns false to abort the transfer.
bool JudgeAnswer(DownloadState& state) {
    const int status = state.status;
    if (status >= 100 && status < 200) return true;  // an interim answer; the real one follows
    if (status >= 300 && status < 400)
        return true;  // a redirect being followed; its body is discarded
    if (status == 206) return AcceptPiece(state);
    // Any other success (204 No Content, 203 from a transforming proxy, ...)
    // is not the file itself.
    if (status == 200) return AcceptWholeFile(state);
    if (status == 416 && state.rangeRequested) {
        // Nothing from the file's end on: the file is complete when the
        // answer names its size, or names none after pieces without a total.
        const ContentRange range = ParseContentRange(state.contentRange);
        const bool sameSize = range.total >= 0 ? static_cast<uint64_t>(range.total) == state.onDisk
                                               : state.openEnded && state.wholeSize == 0;
        if (sameSize && (state.wholeSize == 0 || state.wholeSize == state.onDisk))
            state.complete = true;
        return false;  // nothing of this answer belongs in the file
    }
    return false;  // an error answer: write nothing
}

// The replacement has as many bytes as the file it replaces: it takes the
// file's place, and the old stream (of a file no longer named) is let go.
bool PutReplacementInPlace(DownloadState& state) {
    if (!state.replacement->Replace()) return false;
    state.file->Close();
    state.file = &state.replacement->File();
    state.onDisk = state.answerBytes;
    return true;
}

}  // namespace

void BeginRequest(DownloadState& state) {
    state.status = 0;
    state.headersDone = false;
    state.contentRange.clear();
    state.contentLength = -1;
    state.chunked = false;
    state.accepted = false;
    state.answerBytes = 0;
    state.answerLimit = UINT64_MAX;
    state.answerEnded = false;
    state.pauseApplied = false;
}

bool ReplacementPending(const DownloadState& state) {
    return state.replacement && !state.replacement->Replaced();
}

bool ReadHeaderLine(DownloadState& state, const char* data, size_t length) {
    if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        // A new answer (after a redirect or an interim answer) starts over.
        const char* space = static_cast<const char*>(std::memchr(data, ' ', length));
        BeginRequest(state);
        state.status = space != nullptr ? std::atoi(space + 1) : 0;
        return true;
    }
    if (state.headersDone) return true;  // trailers
    if (StartsWithNoCase(data, length, "Content-Range:")) {
        state.contentRange = Trimmed(data + 14, length - 14);
    } else if (StartsWithNoCase(data, length, "Content-Length:")) {
        const std::string value = Trimmed(data + 15, length - 15);
        char* end = nullptr;
        const long long parsed = std::strtoll(value.c_str(), &end, 10);
        state.contentLength =
            !value.empty() && std::isdigit(static_cast<unsigned char>(value[0])) && *end == '\0'
                ? parsed
                : -1;
    } else if (StartsWithNoCase(data, length, "Transfer-Encoding:")) {
        state.chunked = true;  // the body's own framing, not Content-Length, ends it
    } else if (length <= 2 && (length == 0 || data[0] == '\r' || data[0] == '\n')) {
        state.headersDone = true;
        return JudgeAnswer(state);
    }
    return true;
}

bool TakeBody(DownloadState& state, const char* data, size_t length) {
    if (!state.accepted) return true;  // body of a redirect
    // Bytes past what the answer announced belong to no file of ours.
    const size_t take =
        static_cast<size_t>(std::min<uint64_t>(length, state.answerLimit - state.answerBytes));
    if (ReplacementPending(state)) {
        if (!state.replacement->File().Append(data, take)) return false;
        state.answerBytes += take;
        if (state.answerBytes >= state.onDisk && !PutReplacementInPlace(state)) return false;
    } else {
        if (!state.file->Append(data, take)) return false;
        state.answerBytes += take;
        state.onDisk += take;
    }
    if (take != length) return false;
    // A body framed by its length ends here by itself. A chunked one, or one
    // ended by close, would still wait for its end mark, which a server may
    // hold back for as long as the stall time-out: there is nothing left to
    // wait for. (libcurl's trace then tells of a failed write; the download
    // counts the answer as complete.)
    if (state.answerBytes == state.answerLimit && (state.chunked || state.contentLength < 0)) {
        state.answerEnded = true;
        return false;
    }
    return true;
}
