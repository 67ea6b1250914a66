/*
 * Loads an XML option file, copies its address list into public strings and its page margins into
 * floats, and can write changed margins back into that same loaded document. Init must run first,
 * because SavePageMargin edits the attributes it recorded and SaveOption saves the document it
 * loaded.
 */
#include "src/foundation/domain_option.h"

#include <wx/filename.h>
#include <wx/log.h>

#include "src/foundation/xml_elements.h"

DomainOption* kOption = nullptr;

DomainOption::DomainOption() = default;

DomainOption::DomainOption(const wxString& path) : filePath(path) {}

DomainOption::~DomainOption() = default;

bool DomainOption::CheckIntegrity() {
    // The attribute pointers are cleared before the document is replaced, since replacing it frees
    // the attributes they point into.
    marginUpAttr = marginDownAttr = marginLeftAttr = marginRightAttr = nullptr;
    document = wxXmlDocument();
    if (filePath.empty() || !wxFileName::FileExists(filePath)) return false;
    // A damaged file is an empty option set, not a message box.
    wxLogNull quiet;
    if (!document.Load(filePath, "UTF-8") || document.GetRoot() == nullptr) {
        // Reset so that SaveOption, which checks for a root, writes nothing after a failed load.
        document = wxXmlDocument();
        return false;
    }
    return true;
}

void DomainOption::Init() {
    if (!CheckIntegrity()) return;
    // Comments and stray text between the elements do not count as positions.
    wxXmlNode* list = FirstChildElement(document.GetRoot());
    if (list == nullptr) return;
    ProcessUrl(list);
    if (wxXmlNode* group = NextSiblingElement(list)) ProcessPage(group);
}

void DomainOption::ProcessUrl(wxXmlNode* list) {
    if (list == nullptr) return;
    // Children fill these positions in order; fewer children leave the later addresses as they
    // were, and extra ones are ignored.
    wxString* const positions[] = {&helpUrl,   &secondUrl,   &supportUrl, &fourthUrl,
                                   &updateUrl, &downloadUrl, &spareUrl};
    wxXmlNode* child = FirstChildElement(list);
    for (wxString* field : positions) {
        if (child == nullptr) break;
        *field = child->GetNodeContent();
        if (field == &updateUrl) *field += "-update.xml";
        child = NextSiblingElement(child);
    }
}

void DomainOption::ProcessPage(wxXmlNode* group) {
    if (group == nullptr) return;
    wxXmlNode* first = FirstChildElement(group);
    if (first == nullptr) return;
    float* const margins[] = {&marginUp, &marginDown, &marginLeft, &marginRight};
    wxXmlAttribute** const attrs[] = {&marginUpAttr, &marginDownAttr, &marginLeftAttr,
                                      &marginRightAttr};
    // Margins come from the first child's attributes by order, not by name: first up, then down,
    // left, right; a fifth is ignored.
    wxXmlAttribute* attr = first->GetAttributes();
    for (int i = 0; i < 4 && attr != nullptr; ++i, attr = attr->GetNext()) {
        *margins[i] = static_cast<float>(StrictIntValue(attr->GetValue()));
        *attrs[i] = attr;
    }
}

void DomainOption::SavePageMargin(float up, float down, float left, float right) {
    marginUp = up;
    marginDown = down;
    marginLeft = left;
    marginRight = right;
    const float values[] = {up, down, left, right};
    wxXmlAttribute* const attrs[] = {marginUpAttr, marginDownAttr, marginLeftAttr, marginRightAttr};
    for (int i = 0; i < 4; ++i) {
        // E.g. 12.5 is written as "12.50"; a margin without an attribute changes only in memory.
        if (attrs[i] != nullptr) attrs[i]->SetValue(wxString::Format("%.2f", values[i]));
    }
}

bool DomainOption::SaveOption() {
    if (document.GetRoot() == nullptr || filePath.empty()) return false;
    wxLogNull quiet;
    return document.Save(filePath, 2);
}
