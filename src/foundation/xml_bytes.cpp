#include "src/foundation/xml_bytes.h"

#include <expat.h>
#include <wx/xml/xml.h>

#include <climits>

namespace {

bool IsXmlChar(wxUniChar::value_type c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// --- checking -----------------------------------------------------------------

struct ShapeCheck {
    XML_Parser parser;
    XmlShape shape;
    int depth = 0;
    int rootChildren = 0;  // element children of the root seen so far
    bool outside = false;
};

void XMLCALL StartElement(void* data, const XML_Char*, const XML_Char**) {
    auto* check = static_cast<ShapeCheck*>(data);
    ++check->depth;
    if (check->depth == 2) ++check->rootChildren;
    const bool tooDeep = check->depth > check->shape.maxDepth;
    const bool insideLeaf =
        check->depth == 3 && check->rootChildren - 1 >= check->shape.firstLeafChild;
    if (tooDeep || insideLeaf) {
        check->outside = true;
        XML_StopParser(check->parser, XML_FALSE);
    }
}

void XMLCALL EndElement(void* data, const XML_Char*) { --static_cast<ShapeCheck*>(data)->depth; }

// --- writing ------------------------------------------------------------------

enum class Escaping { kText, kAttribute };

// The toolkit writer's escapes: the same characters, the same entities.
void AppendEscaped(wxString& out, const wxString& text, Escaping mode) {
    for (wxUniChar c : text) {
        if (!IsXmlChar(c.GetValue())) continue;
        switch (c.GetValue()) {
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
            case '&':
                out += "&amp;";
                continue;
            case '\r':
                out += "&#xD;";
                continue;
            default:
                break;
        }
        if (mode == Escaping::kAttribute) {
            switch (c.GetValue()) {
                case '"':
                    out += "&quot;";
                    continue;
                case '\t':
                    out += "&#x9;";
                    continue;
                case '\n':
                    out += "&#xA;";
                    continue;
                default:
                    break;
            }
        }
        out += c;
    }
}

void AppendIndentation(wxString& out, int indent) {
    out += '\n';
    out += wxString(static_cast<size_t>(indent), ' ');
}

// One node and what is below it. The store checks a file's depth before it
// loads it, so the recursion stays shallow.
void AppendNode(wxString& out, const wxXmlNode* node, int indent, int step) {
    switch (node->GetType()) {
        case wxXML_CDATA_SECTION_NODE:
            out += "<![CDATA[" + XmlSafeText(node->GetContent()) + "]]>";
            break;
        case wxXML_TEXT_NODE:
            AppendEscaped(out, node->GetContent(), Escaping::kText);
            break;
        case wxXML_ELEMENT_NODE: {
            out += "<" + XmlSafeText(node->GetName());
            for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext()) {
                out += " " + XmlSafeText(a->GetName()) + "=\"";
                AppendEscaped(out, a->GetValue(), Escaping::kAttribute);
                out += "\"";
            }
            const wxXmlNode* child = node->GetChildren();
            if (child == nullptr) {
                out += "/>";
                break;
            }
            out += ">";
            const wxXmlNode* last = nullptr;
            for (; child != nullptr; child = child->GetNext()) {
                if (step >= 0 && child->GetType() != wxXML_TEXT_NODE) {
                    AppendIndentation(out, indent + step);
                }
                AppendNode(out, child, indent + step, step);
                last = child;
            }
            if (step >= 0 && last->GetType() != wxXML_TEXT_NODE) AppendIndentation(out, indent);
            out += "</" + XmlSafeText(node->GetName()) + ">";
            break;
        }
        case wxXML_COMMENT_NODE:
            out += "<!--" + XmlSafeText(node->GetContent()) + "-->";
            break;
        case wxXML_PI_NODE:
            out +=
                "<?" + XmlSafeText(node->GetName()) + " " + XmlSafeText(node->GetContent()) + "?>";
            break;
        default:
            break;  // the loader makes no other kinds
    }
}

}  // namespace

wxString XmlSafeText(const wxString& text) {
    wxString safe;
    safe.reserve(text.length());
    for (wxUniChar c : text) {
        if (IsXmlChar(c.GetValue())) safe += c;
    }
    return safe;
}

std::string WithoutUnstorableBytes(const std::string& bytes) {
    std::string kept;
    kept.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x20 && byte != 0x09 && byte != 0x0A && byte != 0x0D) continue;
        // U+FFFE and U+FFFF: EF BF BE and EF BF BF.
        if (byte == 0xEF && i + 2 < bytes.size() &&
            static_cast<unsigned char>(bytes[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(bytes[i + 2]) & 0xFE) == 0xBE) {
            i += 2;
            continue;
        }
        kept += bytes[i];
    }
    return kept;
}

bool IsXmlWithin(const std::string& bytes, const XmlShape& shape) {
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return false;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) return false;
    ShapeCheck check{parser, shape};
    XML_SetUserData(parser, &check);
    XML_SetElementHandler(parser, StartElement, EndElement);
    const bool parsed =
        XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return parsed && !check.outside;
}

std::string XmlDocumentBytes(const wxXmlDocument& doc, int indentStep) {
    const wxString version = doc.GetVersion().empty() ? wxString("1.0") : doc.GetVersion();
    wxString out = "<?xml version=\"" + XmlSafeText(version) + "\" encoding=\"UTF-8\"?>\n";
    if (doc.GetDoctype().IsValid()) {
        out += "<!DOCTYPE " + XmlSafeText(doc.GetDoctype().GetFullString()) + ">\n";
    }
    const wxXmlNode* top = doc.GetDocumentNode();
    for (const wxXmlNode* node = top != nullptr ? top->GetChildren() : nullptr; node != nullptr;
         node = node->GetNext()) {
        AppendNode(out, node, 0, indentStep);
        out += '\n';
    }
    return out.utf8_string();
}
