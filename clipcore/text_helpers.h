// Text helpers shared by the scrapers and the transfer layer: splitting and
// cleaning texts, the first match of a regular expression, the range text of
// a resumed download and file deletion. None of them keeps any state.
#ifndef CLIPCORE_TEXT_HELPERS_H
#define CLIPCORE_TEXT_HELPERS_H

#include <boost/regex.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Appends the pieces of `text` between occurrences of `separator` to `pieces`
// in order; `pieces` is not cleared first. Always appends at least one piece:
// "" gives one empty piece, "a/" gives "a" and "". `separator` must not be empty.
void HqSplit(const std::string& text, const std::string& separator,
             std::vector<std::string>& pieces);

// Replaces every occurrence of `what` in `text`, searching from the end
// towards the start, so text that a replacement inserts is never searched
// again. Returns 0.
int ReplaceString(std::string& text, const std::string& what, const std::string& replacement);

// Erases every occurrence of `what` (non-empty) from `text`; returns how many
// were erased.
int FilterString(std::string& text, const std::string& what);

// Sets `out` to `source` without any occurrence of `c`. Returns 1.
int FilterChar(const char* source, char c, std::string& out);

// File-name form: sets `out` to `source` without the nine characters
// \ / : * ? " < > |  Returns 1.
int FilterString(const char* source, std::string& out);

// Searches `text` for the first (leftmost) match of the Perl-syntax `pattern`
// and fills `results`. Returns whether a match was found. A pattern that does
// not compile, or a search that exceeds the regex engine's complexity bound,
// counts as no match. After every search that found nothing, every group
// reads as an empty text.
// `results` refers into `text`: keep the text alive while reading them.
bool RegexString(const char* pattern, const std::string& text, boost::smatch& results);

// Writes `value` in decimal followed by "-" (the byte range "from here to the
// end") into `buffer`, which must hold at least 22 characters. Returns 0.
int ConvertUint64ToChar(char* buffer, uint64_t value);

// Whether the `length` bytes at `text` begin with `prefix`, letters compared
// without regard to case (header names, trace lines).
bool StartsWithNoCase(const char* text, size_t length, const char* prefix);

// Removes the file. Returns 1 whether or not that succeeded.
int HqDeleteFile(const char* path);

// Does nothing; kept for callers that log through it.
void PrintLog(const char* text);

#endif  // CLIPCORE_TEXT_HELPERS_H
