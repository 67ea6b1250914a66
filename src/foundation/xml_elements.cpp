#include "src/foundation/xml_elements.h"

#include <climits>

namespace {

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

int StrictIntValue(wxString text) {
    long value = 0;
    text.Trim(true).Trim(false);
    if (!text.ToLong(&value) || value < INT_MIN || value > INT_MAX) return 0;
    return static_cast<int>(value);
}
