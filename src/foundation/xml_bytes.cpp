#include "src/foundation/xml_bytes.h"

#include <expat.h>
#include <iconv.h>
#include <wx/xml/xml.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "src/foundation/utf8_text.h"
#include "src/foundation/xml_elements.h"

namespace {

bool IsXmlChar(wxUniChar::value_type c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// --- reading ------------------------------------------------------------------

// One pass of the parser over a whole document: the shape is checked as the
// elements open, and the toolkit's tree is built alongside.
struct Reading {
    explicit Reading(const XmlShape& limits)
        : shape(limits), document(std::make_unique<wxXmlNode>(wxXML_DOCUMENT_NODE, wxString())) {}

    XML_Parser parser = nullptr;
    XmlShape shape;
    int depth = 0;
    int rootChildren = 0;  // element children of the root seen so far
    bool outside = false;
    bool declaresEntity = false;

    std::unique_ptr<wxXmlNode> document;
    wxXmlNode* node = nullptr;       // the element being read, or the document
    wxXmlNode* lastChild = nullptr;  // the last child of `node` so far
    // The text or CDATA node that further character data joins, and that
    // data, converted once when the node ends: joining converted pieces one by
    // one would copy a long text again for every line of it.
    wxXmlNode* openText = nullptr;
    std::string openTextBytes;
    wxString version;
    wxString encoding;
    std::unique_ptr<wxXmlDoctype> doctype;
};

// What the parser hands over is well-formed UTF-8.
wxString ParserText(const XML_Char* text) {
    return text != nullptr ? TextFromUtf8(text, std::strlen(text)) : wxString();
}

// Whether the tree is being built: the parser may still report an element's
// end after it was stopped at the element's start.
bool Building(const Reading* r) { return !r->outside; }

void CloseText(Reading* r) {
    if (r->openText == nullptr) return;
    r->openText->SetContent(TextFromUtf8(r->openTextBytes.data(), r->openTextBytes.size()));
    r->openText = nullptr;
    r->openTextBytes.clear();
}

wxXmlNode* Append(Reading* r, wxXmlNodeType type, const wxString& name, const wxString& content) {
    CloseText(r);
    auto* child =
        new wxXmlNode(type, name, content, static_cast<int>(XML_GetCurrentLineNumber(r->parser)));
    r->node->InsertChildAfter(child, r->lastChild);
    r->lastChild = child;
    return child;
}

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* r = static_cast<Reading*>(data);
    ++r->depth;
    if (r->depth == 2) ++r->rootChildren;
    const bool tooDeep = r->depth > r->shape.maxDepth;
    const bool insideLeaf = r->depth == 3 && r->rootChildren - 1 >= r->shape.firstLeafChild;
    if (tooDeep || insideLeaf) {
        r->outside = true;
        XML_StopParser(r->parser, XML_FALSE);
        return;
    }
    if (!Building(r)) return;
    wxXmlNode* element = Append(r, wxXML_ELEMENT_NODE, ParserText(name), wxString());
    // Linked in order by hand: adding each one walks the list from its head.
    wxXmlAttribute* last = nullptr;
    for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
        auto* attribute = new wxXmlAttribute(ParserText(a[0]), wxString());
        wxString value = ParserText(a[1]);
        SwapAttributeValue(attribute, value);
        if (last == nullptr) {
            element->SetAttributes(attribute);
        } else {
            last->SetNext(attribute);
        }
        last = attribute;
    }
    r->node = element;
    r->lastChild = nullptr;
}

void XMLCALL EndElement(void* data, const XML_Char*) {
    auto* r = static_cast<Reading*>(data);
    --r->depth;
    if (!Building(r)) return;
    CloseText(r);
    r->lastChild = r->node;
    r->node = r->node->GetParent();
}

bool IsWhiteOnly(const XML_Char* text, int length) {
    for (int i = 0; i < length; ++i) {
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') return false;
    }
    return true;
}

// As the toolkit's reader: a piece of character data that opens a text and
// holds only white space is left out.
void XMLCALL Text(void* data, const XML_Char* text, int length) {
    auto* r = static_cast<Reading*>(data);
    if (!Building(r)) return;
    if (r->openText == nullptr) {
        if (IsWhiteOnly(text, length)) return;
        r->openText = Append(r, wxXML_TEXT_NODE, "text", wxString());
    }
    r->openTextBytes.append(text, static_cast<size_t>(length));
}

void XMLCALL StartCdata(void* data) {
    auto* r = static_cast<Reading*>(data);
    if (!Building(r)) return;
    r->openText = Append(r, wxXML_CDATA_SECTION_NODE, "cdata", wxString());
}

void XMLCALL EndCdata(void* data) { CloseText(static_cast<Reading*>(data)); }

void XMLCALL Comment(void* data, const XML_Char* text) {
    auto* r = static_cast<Reading*>(data);
    if (Building(r)) Append(r, wxXML_COMMENT_NODE, "comment", ParserText(text));
}

void XMLCALL Instruction(void* data, const XML_Char* target, const XML_Char* text) {
    auto* r = static_cast<Reading*>(data);
    if (Building(r)) Append(r, wxXML_PI_NODE, ParserText(target), ParserText(text));
}

void XMLCALL Declaration(void* data, const XML_Char* version, const XML_Char* encoding, int) {
    auto* r = static_cast<Reading*>(data);
    r->version = ParserText(version);
    r->encoding = ParserText(encoding);
}

void XMLCALL StartDoctype(void* data, const XML_Char* name, const XML_Char* systemId,
                          const XML_Char* publicId, int) {
    static_cast<Reading*>(data)->doctype = std::make_unique<wxXmlDoctype>(
        ParserText(name), ParserText(systemId), ParserText(publicId));
}

// A document that declares entities is refused: the parser would expand
// internal ones in attribute values, where a few hundred bytes of
// declarations make a value of any size.
void XMLCALL RefuseEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                          const XML_Char*, const XML_Char*, const XML_Char*) {
    auto* r = static_cast<Reading*>(data);
    r->declaresEntity = true;
    XML_StopParser(r->parser, XML_FALSE);
}

// The parser reads UTF-8, UTF-16, ISO-8859-1 and US-ASCII itself; this
// teaches it the other single-byte encodings (windows-1252, ISO-8859-15,
// KOI8-R and the like) as a table of what each byte is, each byte converted
// once. A byte that is no character alone is -1, which the parser refuses
// wherever it stands; in an encoding of several bytes per character so is
// every byte that starts one, and such a text does not read. iconv rather
// than the toolkit's converters: the store is read on pool threads too.
int XMLCALL SingleByteEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    const iconv_t convert = iconv_open("UTF-32LE", name);
    if (convert == reinterpret_cast<iconv_t>(-1)) return XML_STATUS_ERROR;
    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        unsigned char out[8];
        char* from = &in;
        char* to = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        iconv(convert, nullptr, nullptr, nullptr, nullptr);  // the initial shift state
        const bool one = iconv(convert, &from, &inLeft, &to, &outLeft) != static_cast<size_t>(-1) &&
                         inLeft == 0 && outLeft == sizeof out - 4;
        info->map[byte] = one ? static_cast<int>(out[0] | out[1] << 8 | out[2] << 16 |
                                                 static_cast<unsigned>(out[3]) << 24)
                              : -1;
    }
    iconv_close(convert);
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

bool Read(const std::string& bytes, Reading& reading) {
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return false;
    reading.parser = XML_ParserCreate(nullptr);
    if (reading.parser == nullptr) return false;
    XML_Parser parser = reading.parser;
    XML_SetUserData(parser, &reading);
    XML_SetElementHandler(parser, StartElement, EndElement);
    XML_SetEntityDeclHandler(parser, RefuseEntity);
    XML_SetUnknownEncodingHandler(parser, SingleByteEncoding, nullptr);
    reading.node = reading.document.get();
    XML_SetCharacterDataHandler(parser, Text);
    XML_SetCdataSectionHandler(parser, StartCdata, EndCdata);
    XML_SetCommentHandler(parser, Comment);
    XML_SetProcessingInstructionHandler(parser, Instruction);
    XML_SetXmlDeclHandler(parser, Declaration);
    XML_SetDoctypeDeclHandler(parser, StartDoctype, nullptr);
    const bool parsed =
        XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return parsed && !reading.outside && !reading.declaresEntity;
}

// --- names ----------------------------------------------------------------------

bool IsAsciiNameChar(wxUniChar::value_type c, bool first) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':') return true;
    return !first && ((c >= '0' && c <= '9') || c == '-' || c == '.');
}

struct Probe {
    XML_Parser parser = nullptr;
    std::string name;  // the element's name as the parser read it
    bool attributes = false;
};

void XMLCALL ProbeElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* probe = static_cast<Probe*>(data);
    probe->name = name;
    probe->attributes = attributes[0] != nullptr;
    XML_StopParser(probe->parser, XML_FALSE);
}

// --- writing ------------------------------------------------------------------

// kText and kAttribute: the toolkit writer's escapes, the same characters and
// the same entities; kNone: names, comments and the like, written as they are.
enum class Escaping { kNone, kText, kAttribute };

const char* EscapeOf(wxUniChar::value_type c, Escaping mode) {
    if (mode == Escaping::kNone) return nullptr;
    switch (c) {
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '&':
            return "&amp;";
        case '\r':
            return "&#xD;";
        default:
            break;
    }
    if (mode != Escaping::kAttribute) return nullptr;
    switch (c) {
        case '"':
            return "&quot;";
        case '\t':
            return "&#x9;";
        case '\n':
            return "&#xA;";
        default:
            return nullptr;
    }
}

// `text` as UTF-8 without the characters XML cannot hold, escaped for `mode`.
// Encoded here, character by character into the one output: the toolkit's
// conversions copy a long text several times over.
void AppendText(std::string& out, const wxString& text, Escaping mode) {
    const wchar_t* const chars = text.wc_str();
    for (size_t i = 0; i < text.length(); ++i) {
        const auto value = static_cast<wxUniChar::value_type>(chars[i]);
        if (!IsXmlChar(value)) continue;
        if (const char* escape = EscapeOf(value, mode)) {
            out += escape;
        } else {
            AppendUtf8(out, value);
        }
    }
}

// "1." and digits: what the version of a declaration may be. Anything else
// (the toolkit's reader takes the quotes of `version= "1.0"` into the
// version) would make the file unreadable.
bool IsXmlVersion(const wxString& version) {
    if (version.length() < 3 || !version.StartsWith("1.")) return false;
    for (size_t i = 2; i < version.length(); ++i) {
        if (version[i] < '0' || version[i] > '9') return false;
    }
    return true;
}

// Whether the writer writes `node`: not an element or processing
// instruction whose name the reader would refuse.
bool IsWritten(const wxXmlNode* node) {
    const wxXmlNodeType type = node->GetType();
    return (type != wxXML_ELEMENT_NODE && type != wxXML_PI_NODE) ||
           IsReadableXmlName(node->GetName());
}

const wxXmlNode* WrittenFrom(const wxXmlNode* node) {
    while (node != nullptr && !IsWritten(node)) node = node->GetNext();
    return node;
}

void AppendIndentation(std::string& out, int indent) {
    out += '\n';
    out.append(static_cast<size_t>(indent), ' ');
}

// One node and what is below it. The store checks a file's depth before it
// loads it, so the recursion stays shallow.
void AppendNode(std::string& out, const wxXmlNode* node, int indent, int step) {
    switch (node->GetType()) {
        case wxXML_CDATA_SECTION_NODE:
            out += "<![CDATA[";
            AppendText(out, node->GetContent(), Escaping::kNone);
            out += "]]>";
            break;
        case wxXML_TEXT_NODE:
            AppendText(out, node->GetContent(), Escaping::kText);
            break;
        case wxXML_ELEMENT_NODE: {
            out += "<";
            AppendText(out, node->GetName(), Escaping::kNone);
            for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext()) {
                if (!IsReadableXmlName(a->GetName())) continue;
                out += " ";
                AppendText(out, a->GetName(), Escaping::kNone);
                out += "=\"";
                AppendText(out, a->GetValue(), Escaping::kAttribute);
                out += "\"";
            }
            const wxXmlNode* child = WrittenFrom(node->GetChildren());
            if (child == nullptr) {
                out += "/>";
                break;
            }
            out += ">";
            const wxXmlNode* last = nullptr;
            for (; child != nullptr; child = WrittenFrom(child->GetNext())) {
                if (step >= 0 && child->GetType() != wxXML_TEXT_NODE) {
                    AppendIndentation(out, indent + step);
                }
                AppendNode(out, child, indent + step, step);
                last = child;
            }
            if (step >= 0 && last->GetType() != wxXML_TEXT_NODE) AppendIndentation(out, indent);
            out += "</";
            AppendText(out, node->GetName(), Escaping::kNone);
            out += ">";
            break;
        }
        case wxXML_COMMENT_NODE:
            out += "<!--";
            AppendText(out, node->GetContent(), Escaping::kNone);
            out += "-->";
            break;
        case wxXML_PI_NODE:
            out += "<?";
            AppendText(out, node->GetName(), Escaping::kNone);
            out += " ";
            AppendText(out, node->GetContent(), Escaping::kNone);
            out += "?>";
            break;
        default:
            break;  // the loader makes no other kinds
    }
}

}  // namespace

bool IsReadableXmlName(const wxString& name) {
    if (name.empty()) return false;
    const wchar_t* const chars = name.wc_str();
    size_t i = 0;
    for (; i < name.length() && static_cast<wxUniChar::value_type>(chars[i]) < 0x80; ++i) {
        if (!IsAsciiNameChar(static_cast<wxUniChar::value_type>(chars[i]), i == 0)) return false;
    }
    if (i == name.length()) return true;
    // Beyond ASCII the parser's own tables decide.
    std::string bytes;
    for (size_t c = 0; c < name.length(); ++c) {
        AppendUtf8(bytes, static_cast<wxUniChar::value_type>(chars[c]));
    }
    const std::string element = "<" + bytes + "/>";
    Probe probe;
    probe.parser = XML_ParserCreate("UTF-8");
    if (probe.parser == nullptr) return false;
    XML_SetUserData(probe.parser, &probe);
    XML_SetStartElementHandler(probe.parser, ProbeElement);
    XML_Parse(probe.parser, element.data(), static_cast<int>(element.size()), XML_TRUE);
    XML_ParserFree(probe.parser);
    return probe.name == bytes && !probe.attributes;
}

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

bool LoadXmlWithin(const std::string& bytes, const XmlShape& shape, wxXmlDocument& doc) {
    Reading reading(shape);
    if (!Read(bytes, reading)) return false;
    CloseText(&reading);
    if (!reading.version.empty()) doc.SetVersion(reading.version);
    doc.SetFileEncoding(reading.encoding.empty() ? wxString("UTF-8") : reading.encoding);
    if (reading.doctype) doc.SetDoctype(*reading.doctype);
    doc.SetDocumentNode(reading.document.release());
    return true;
}

// About the bytes `node` and what is below it take, so that the output grows
// once or twice rather than a score of times for a value of several MiB.
size_t SizeEstimate(const wxXmlNode* node) {
    size_t size = 16 + node->GetName().length() + node->GetContent().length();
    for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext()) {
        size += 4 + a->GetName().length() + a->GetValue().length();
    }
    for (const wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext()) {
        size += SizeEstimate(child);
    }
    return size;
}

std::string XmlDocumentBytes(const wxXmlDocument& doc, int indentStep) {
    const wxXmlNode* top = doc.GetDocumentNode();
    std::string out;
    out.reserve(top != nullptr ? SizeEstimate(top) : 0);
    out += "<?xml version=\"";
    AppendText(out, IsXmlVersion(doc.GetVersion()) ? doc.GetVersion() : wxString("1.0"),
               Escaping::kNone);
    out += "\" encoding=\"UTF-8\"?>\n";
    if (doc.GetDoctype().IsValid() && IsReadableXmlName(doc.GetDoctype().GetRootName())) {
        out += "<!DOCTYPE ";
        AppendText(out, doc.GetDoctype().GetFullString(), Escaping::kNone);
        out += ">\n";
    }
    for (const wxXmlNode* node = WrittenFrom(top != nullptr ? top->GetChildren() : nullptr);
         node != nullptr; node = WrittenFrom(node->GetNext())) {
        AppendNode(out, node, 0, indentStep);
        out += '\n';
    }
    return out;
}
