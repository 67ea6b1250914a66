#include "src/jobs/update_check.h"

#include <expat.h>
#include <wx/arrstr.h>

#include <cstring>
#include <string>

namespace {

// The name/version pairs of one reply.
struct ProductPairs {
    wxArrayString names;
    wxArrayString versions;
};

// Splits a version text into its dot-separated pieces, blanks around it ignored.
wxArrayString VersionPieces(const wxString& version) {
    wxString text = version;
    text.Trim(true).Trim(false);
    wxArrayString pieces;
    if (text.empty()) return pieces;
    wxString piece;
    for (wxUniChar c : text) {
        if (c == '.') {
            pieces.Add(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces.Add(piece);
    return pieces;
}

// Compares two version pieces: the leading digits by value (without any
// limit on their length), then whatever follows them as text.
int ComparePiece(const wxString& a, const wxString& b) {
    auto digits = [](const wxString& s) {
        size_t n = 0;
        while (n < s.length() && s[n] >= '0' && s[n] <= '9') ++n;
        return n;
    };
    const size_t da = digits(a);
    const size_t db = digits(b);
    wxString na = a.Left(da);
    wxString nb = b.Left(db);
    while (!na.empty() && na[0] == '0') na.Remove(0, 1);
    while (!nb.empty() && nb[0] == '0') nb.Remove(0, 1);
    if (na.length() != nb.length()) return na.length() < nb.length() ? -1 : 1;
    const int byValue = na.Cmp(nb);
    if (byValue != 0) return byValue < 0 ? -1 : 1;
    const int rest = a.Mid(da).Cmp(b.Mid(db));
    return rest < 0 ? -1 : (rest > 0 ? 1 : 0);
}

}  // namespace

int CompareVersion(const wxString& first, const wxString& second) {
    const wxArrayString a = VersionPieces(first);
    const wxArrayString b = VersionPieces(second);
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const wxString pa = i < a.size() ? a[i] : wxString("0");
        const wxString pb = i < b.size() ? b[i] : wxString("0");
        const int c = ComparePiece(pa, pb);
        if (c != 0) return c;
    }
    return 0;
}

void StartElement(void* userData, const char* name, const char** atts) {
    if (userData == nullptr || name == nullptr || std::strcmp(name, "product") != 0) return;
    auto* pairs = static_cast<ProductPairs*>(userData);
    // Attributes come as name, value, name, value, ... ending with a null.
    // Only values matter: the first of each two is a product name, the second
    // its version; an unpaired last attribute is ignored.
    for (const char** a = atts; a != nullptr && a[0] != nullptr; a += 4) {
        if (a[2] == nullptr) break;
        pairs->names.Add(wxString::FromUTF8(a[1]));
        pairs->versions.Add(wxString::FromUTF8(a[3]));
    }
}

void EndElement(void*, const char*) {}

void CharacterDataHandler(void*, const char*, int) {}

wxString GetVersionNo(wxString& reply, wxString name) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) return wxString();
    ProductPairs pairs;
    XML_SetUserData(parser, &pairs);
    XML_SetElementHandler(parser, StartElement, EndElement);
    XML_SetCharacterDataHandler(parser, CharacterDataHandler);

    const wxScopedCharBuffer bytes = reply.utf8_str();
    // Not marked as the final piece: a reply cut short still yields the pairs
    // of the elements it holds; only a well-formedness error empties the result.
    const XML_Status status = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.length()), 0);
    XML_ParserFree(parser);
    if (status == XML_STATUS_ERROR) return wxString();

    for (size_t i = 0; i < pairs.names.size(); ++i) {
        if (pairs.names[i] == name) return pairs.versions[i];
    }
    return wxString();
}

std::size_t WriteToBuffer(void* data, std::size_t size, std::size_t count, void* reply) {
    if (reply == nullptr) return 0;
    const std::size_t n = size * count;
    static_cast<std::string*>(reply)->append(static_cast<const char*>(data), n);
    return n;
}
