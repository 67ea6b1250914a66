#pragma once
// Making a video title safe as a file name, and page-range and output-name
// validators of the same family.
#include <wx/string.h>

// Replaces "&quot;" and "&#39;" by "_" in `text` itself, then returns a copy in
// which each of \ / * : ? " < > | is "_" as well. Nothing else is touched.
wxString FilterInValidChar(wxString& text);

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
