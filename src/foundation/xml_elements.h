#pragma once
// Reading the program's small XML files: only elements count as children
// (comments, processing instructions and stray text play no part), and
// numbers are read strictly.
#include <wx/string.h>
#include <wx/xml/xml.h>

// The first element child of `parent`; null when there is none or no parent.
wxXmlNode* FirstChildElement(wxXmlNode* parent);

// The next element after `node` among its siblings; null at the end.
wxXmlNode* NextSiblingElement(wxXmlNode* node);

// Exchanges the attribute's value with `value` without copying either: the
// toolkit's setter copies, and a value may hold several MiB.
void SwapAttributeValue(wxXmlAttribute* attribute, wxString& value);

// The text as a decimal int, blanks around it allowed; 0 when it is not one
// ("12px" is not a number).
int StrictIntValue(wxString text);
// The same reading; false, and `value` untouched, when the text is not a
// decimal int.
bool ReadStrictInt(wxString text, int* value);
