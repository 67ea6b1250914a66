/*
 * Element-only walking of the toolkit's sibling lists, an in-place swap of an attribute's value,
 * and strict decimal int reading shared by both number helpers.
 */
#include "src/foundation/xml_elements.h"

#include <climits>

namespace {

// Returns `node` itself when it is already an element; otherwise the first element among the
// siblings after it.
wxXmlNode* ElementFrom(wxXmlNode* node) {
    while (node != nullptr && node->GetType() != wxXML_ELEMENT_NODE) node = node->GetNext();
    return node;
}

}  // namespace

wxXmlNode* FirstChildElement(wxXmlNode* parent) {
    return parent != nullptr ? ElementFrom(parent->GetChildren()) : nullptr;
}

wxXmlNode* NextSiblingElement(wxXmlNode* node) {
    return node != nullptr ? ElementFrom(node->GetNext()) : nullptr;
}

void SwapAttributeValue(wxXmlAttribute* attribute, wxString& value) {
    // The value is a plain member of an attribute that is not const itself.
    const_cast<wxString&>(attribute->GetValue()).swap(value);
}

int StrictIntValue(wxString text) {
    int value = 0;
    // A text that does not read and the text "0" both give 0.
    return ReadStrictInt(text, &value) ? value : 0;
}

bool ReadStrictInt(wxString text, int* value) {
    long number = 0;
    text.Trim(true).Trim(false);
    // Trimmed first, so " 42 " gives 42; a number beyond int's range is refused rather than cut.
    if (!text.ToLong(&number) || number < INT_MIN || number > INT_MAX) return false;
    *value = static_cast<int>(number);
    return true;
}
