#pragma once
// Making a video title safe as a file name, the name a task's file gets on
// disk, and page-range and output-name validators of the same family.
#include <wx/string.h>

#include <cstddef>

// Replaces "&quot;" and "&#39;" by "_" in `text` itself, then returns a copy in
// which each of \ / * : ? " < > | is "_" as well. Nothing else is touched.
wxString FilterInValidChar(wxString& text);

// A text in UTF-8 from outside the program (the link library); every byte
// that is not part of a well-formed sequence is read as a Latin-1
// character, so a text in a legacy encoding keeps its letters instead of
// coming out empty. A null text is empty.
wxString FromUtf8Lenient(const char* text);

// The longest file name that Linux file systems take, in bytes; the program
// writes its names in UTF-8.
constexpr std::size_t kMaxFileNameBytes = 255;

// True when `name` holds nothing but blanks and dots (the empty name
// included): such a name says nothing about the video and, as a file name,
// is hidden, the folder itself or its parent.
bool IsBlankName(const wxString& name);

// The name a task's file gets when its own name is blank.
extern const char* const kUntitledFileName;

// The name of a task's file on disk: name, type (which ends with the task's
// file number when it has one) and suffix run together. The name loses its
// leading dots, so the file is never hidden, and a name that is blank then
// is kUntitledFileName, so the file always lies inside its folder. A name
// that would be longer than kMaxFileNameBytes is made to fit by shortening
// its parts at whole characters: the name loses its end first. Only when the
// type and suffix leave the name less than its first 64 bytes does a suffix
// longer than 32 bytes keep just its first 32, and then the type its end (so
// its file number stays). The task keeps its name whole everywhere else.
wxString TaskFileName(const wxString& name, const wxString& type, const wxString& suffix);
// The file a task downloads to: folder (backslashes as slashes), "/" and
// TaskFileName, trailing blanks removed. The download, the search for a free
// file number and every other user of the file go through here.
wxString TaskOutputPath(const wxString& folder, const wxString& name, const wxString& type,
                        const wxString& suffix);

// Page ranges such as "1-3": the text split at "-" and read two parts at a
// time as a and b; true unless some pair has b < a or b > max (true for empty).
bool CmpRodNumber(wxString& text, int max);
// Comma lists: true when every part split at "," is a number not above `max`
// or passes CmpRodNumber.
bool CmpCommaNumber(wxString& text, int max);
// Trims leading blanks from `text`; returns it when it is a whole page list
// ("1-3,5,7-9"), the list alone when one "," or "-" follows it, else empty.
wxString GetValidParam(wxString& text);
// Trims trailing blanks from `text` and removes every blank from it; true
// when something is left and it holds none of the characters FilterInValidChar
// replaces.
bool IsValidOutputName(wxString& text);
