/*
 * Loads a layout XML document and answers rectangle lookups from it by matching element names
 * downward from the root's children. The constructor or Init must load the document before any
 * lookup. Every lookup writes the one member rectangle from the integer x, y, width and height
 * attributes of the element it finds.
 */
#include "src/foundation/domain_interface.h"

#include <wx/filename.h>
#include <wx/log.h>

#include "src/foundation/xml_elements.h"

DomainInterface* kInterface = nullptr;

namespace {

// The attribute as a decimal integer; 0 when it is missing or not a number.
int IntAttribute(const wxXmlNode* node, const wxString& name) {
    return StrictIntValue(node->GetAttribute(name, wxString()));
}

}  // namespace

DomainInterface::DomainInterface() = default;

DomainInterface::DomainInterface(const wxString& path) : filePath(path), rect(0, 0, 0, 0) {
    CheckIntegrity();
}

DomainInterface::~DomainInterface() = default;

void DomainInterface::Init() { CheckIntegrity(); }

bool DomainInterface::CheckIntegrity() {
    // The old document is dropped first, so a failed load leaves the object empty instead of
    // answering from the previous file.
    document = wxXmlDocument();
    if (filePath.empty() || !wxFileName::FileExists(filePath)) return false;
    // Silences the toolkit's log for this scope, so a file that does not parse leaves no complaint
    // there.
    wxLogNull quiet;
    if (!document.Load(filePath, "UTF-8") || document.GetRoot() == nullptr) {
        document = wxXmlDocument();
        return false;
    }
    return true;
}

wxRect* DomainInterface::GetElementValue(const wxArrayString& path) {
    wxXmlNode* root = document.GetRoot();
    if (root == nullptr || root->GetChildren() == nullptr || path.empty()) return &rect;
    // For the path {"a","b"}, last is 1: "a" is found among the root's children, then "b" among
    // its children, and that element's attributes fill the rectangle.
    GetControlRect(root->GetChildren(), path, &rect, 0, static_cast<int>(path.size()) - 1);
    return &rect;
}

bool DomainInterface::GetControlRect(wxXmlNode* first, const wxArrayString& path, wxRect* result,
                                     int depth, int last) {
    if (result == nullptr || depth < 0 || depth > last || depth >= static_cast<int>(path.size())) {
        return false;
    }
    wxXmlNode* found = first;
    while (found != nullptr &&
           (found->GetType() != wxXML_ELEMENT_NODE || found->GetName() != path[depth])) {
        found = found->GetNext();
    }
    if (found == nullptr) return false;
    if (depth == last) {
        result->x = IntAttribute(found, "x");
        result->y = IntAttribute(found, "y");
        result->width = IntAttribute(found, "width");
        result->height = IntAttribute(found, "height");
        return true;
    }
    // Only the first element of that name is searched, never a later namesake.
    return GetControlRect(found->GetChildren(), path, result, depth + 1, last);
}
