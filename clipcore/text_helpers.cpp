#include "clipcore/text_helpers.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>

void HqSplit(const std::string& text, const std::string& separator,
             std::vector<std::string>& pieces) {
    // An empty separator would be found at every position without moving on.
    if (separator.empty()) {
        pieces.push_back(text);
        return;
    }
    std::string::size_type pos = 0;
    for (;;) {
        const std::string::size_type found = text.find(separator, pos);
        if (found == std::string::npos) break;
        pieces.push_back(text.substr(pos, found - pos));
        pos = found + separator.size();
        if (pos >= text.size()) break;
    }
    pieces.push_back(pos < text.size() ? text.substr(pos) : std::string());
}

int ReplaceString(std::string& text, const std::string& what, const std::string& replacement) {
    if (what.empty()) return 0;
    std::string::size_type pos = text.rfind(what);
    while (pos != std::string::npos) {
        text.replace(pos, what.size(), replacement);
        // The next occurrence must end before the one just replaced, so the
        // inserted text is never searched.
        if (pos < what.size()) break;
        pos = text.rfind(what, pos - what.size());
    }
    return 0;
}

int FilterString(std::string& text, const std::string& what) {
    if (what.empty()) return 0;
    int erased = 0;
    std::string::size_type pos = 0;
    while ((pos = text.find(what, pos)) != std::string::npos) {
        text.erase(pos, what.size());
        ++erased;
    }
    return erased;
}

int FilterChar(const char* source, char c, std::string& out) {
    out.clear();
    if (source == nullptr) return 1;
    for (const char* p = source; *p != '\0'; ++p) {
        if (*p != c) out.push_back(*p);
    }
    return 1;
}

int FilterString(const char* source, std::string& out) {
    static const std::string kNotInFileNames = "\\/:*?\"<>|";
    out.clear();
    if (source == nullptr) return 1;
    for (const char* p = source; *p != '\0'; ++p) {
        if (kNotInFileNames.find(*p) == std::string::npos) out.push_back(*p);
    }
    return 1;
}

namespace {

// Leaves `results` in the state of a failed search, in which every group
// reads as an empty text. A failed search does not always get there itself:
// a possessive repetition that had captured before the search gave up leaves
// its group behind.
void ClearGroups(const std::string& text, boost::smatch& results) {
    static const boost::regex kNeverMatches("(?!)");
    try {
        boost::regex_search(text.cend(), text.cend(), results, kNeverMatches);
    } catch (...) {
        results = boost::smatch();
    }
}

}  // namespace

bool RegexString(const char* pattern, const std::string& text, boost::smatch& results) {
    try {
        if (pattern == nullptr) throw std::invalid_argument("no pattern");
        const boost::regex expression(pattern, boost::regex::perl);
        if (boost::regex_search(text, results, expression)) return true;
    } catch (...) {
        // A bad pattern, or a page that drives the search past the engine's
        // complexity bound, is simply no match.
    }
    ClearGroups(text, results);
    return false;
}

int ConvertUint64ToChar(char* buffer, uint64_t value) {
    std::sprintf(buffer, "%llu-", static_cast<unsigned long long>(value));
    return 0;
}

bool StartsWithNoCase(const char* text, size_t length, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (length < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

int HqDeleteFile(const char* path) {
    // unlink, not remove: a folder of that name is never taken away.
    if (path != nullptr) ::unlink(path);
    return 1;
}

void PrintLog(const char*) {}
