#pragma once
// The update check: fetches the update reply, finds the version published for
// this product in it and reports that version to the window that asked.

#include <wx/string.h>

#include <cstddef>

// Order of two version texts made of numbers separated by dots ("2.1.12"):
// negative when `first` is older than `second`, 0 when they are the same
// version, positive when `first` is newer. Numbers compare by value
// ("2.1.12" < "2.1.13" < "2.2" < "10.0") and missing trailing numbers count as
// 0 ("2.2" == "2.2.0").
int CompareVersion(const wxString& first, const wxString& second);

// The version paired with `name` in the first `product` element pair of the
// reply that names it; empty when there is none or the reply is not
// well-formed XML.
wxString GetVersionNo(wxString& reply, wxString name);

// Parser hooks of GetVersionNo; `userData` is the parser's pair list.
void StartElement(void* userData, const char* name, const char** atts);
void EndElement(void* userData, const char* name);
void CharacterDataHandler(void* userData, const char* data, int length);

// The transfer's write hook: appends the received bytes to the std::string
// `reply` (raw bytes, decoded once the whole reply is there, so that a
// character split between two pieces survives); returns 0 for a null reply.
std::size_t WriteToBuffer(void* data, std::size_t size, std::size_t count, void* reply);
