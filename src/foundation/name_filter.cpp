#include "src/foundation/name_filter.h"

#include <wx/arrstr.h>
#include <wx/tokenzr.h>
#include <wx/wxcrt.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "src/foundation/utf8_text.h"

namespace {

const wxString kUnsafeInFileNames = "\\/*:?\"<>|";

bool IsUnsafe(wxUniChar c) { return kUnsafeInFileNames.Find(c) != wxNOT_FOUND; }

bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }

// Decimal integer text, as with the C library: leading digits count, the rest
// is ignored, no digits give 0.
long LeadingNumber(const wxString& text) {
    long value = 0;
    size_t i = 0;
    bool negative = false;
    while (i < text.length() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.length() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    for (; i < text.length() && IsDigit(text[i]); ++i) {
        if (value < LONG_MAX / 10) value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// Whether all of `text` matches the page-list pattern
//   ^[1-9][0-9]*(-[1-9][0-9]*)*(,?[1-9][0-9]*)*(,?[1-9][0-9]*-[1-9][0-9]*)*(,?[1-9][0-9]*)*
// decided by running its automaton over the characters once, so that the time
// stays linear in the text (a backtracking engine takes exponential time on
// this pattern). The states are the places inside the pattern after a character.
bool IsPageList(const wxString& text) {
    constexpr unsigned kFirst = 1u << 0;  // in a number of the leading dash chain
    constexpr unsigned kFirstDash = 1u << 1;
    constexpr unsigned kPage = 1u << 2;  // in a number of the page list
    constexpr unsigned kPageComma = 1u << 3;
    constexpr unsigned kFrom = 1u << 4;  // in the first number of a range
    constexpr unsigned kFromComma = 1u << 5;
    constexpr unsigned kRangeDash = 1u << 6;
    constexpr unsigned kTo = 1u << 7;    // in the second number of a range
    constexpr unsigned kTail = 1u << 8;  // in a number of the closing page list
    constexpr unsigned kTailComma = 1u << 9;
    const unsigned kAccepting = kFirst | kPage | kTo | kTail;
    unsigned states = 0;
    bool first = true;
    for (wxUniChar c : text) {
        unsigned next = 0;
        const bool zero = c == '0';
        const bool nonZero = c >= '1' && c <= '9';
        if (first) {
            next = nonZero ? kFirst : 0;
            first = false;
        } else if (zero) {
            next = states & (kFirst | kPage | kFrom | kTo | kTail);
        } else if (nonZero) {
            // A number may go on, or end where the next one starts without a comma.
            if (states & (kFirst | kFirstDash)) next |= kFirst;
            if (states & kFirst) next |= kPage | kFrom;
            if (states & (kPage | kPageComma)) next |= kPage;
            if (states & kPage) next |= kFrom;
            if (states & (kFrom | kFromComma)) next |= kFrom;
            if (states & (kTo | kRangeDash)) next |= kTo;
            if (states & kTo) next |= kFrom | kTail;
            if (states & (kTail | kTailComma)) next |= kTail;
        } else if (c == '-') {
            if (states & kFirst) next |= kFirstDash;
            if (states & kFrom) next |= kRangeDash;
        } else if (c == ',') {
            if (states & (kFirst | kPage)) next |= kPageComma | kFromComma;
            if (states & kTo) next |= kFromComma | kTailComma;
            if (states & kTail) next |= kTailComma;
        }
        states = next;
        if (states == 0) return false;
    }
    return (states & kAccepting) != 0;
}

// The longest start of `text` that takes at most `maxBytes` in UTF-8.
wxString HeadWithin(const wxString& text, std::size_t maxBytes) {
    std::size_t bytes = 0;
    wxString::const_iterator it = text.begin();
    for (; it != text.end() && bytes + Utf8Bytes(*it) <= maxBytes; ++it) bytes += Utf8Bytes(*it);
    return wxString(text.begin(), it);
}

// The longest end of `text` that takes at most `maxBytes` in UTF-8.
wxString TailWithin(const wxString& text, std::size_t maxBytes) {
    std::size_t bytes = 0;
    wxString::const_iterator it = text.end();
    while (it != text.begin()) {
        wxString::const_iterator before = it;
        --before;
        if (bytes + Utf8Bytes(*before) > maxBytes) break;
        bytes += Utf8Bytes(*before);
        it = before;
    }
    return wxString(it, text.end());
}

bool IsWholeNumber(const wxString& text, long* value) {
    if (text.empty()) return false;
    for (wxUniChar c : text) {
        if (!IsDigit(c)) return false;
    }
    return text.ToLong(value);
}

}  // namespace

wxString FilterInValidChar(wxString& text) {
    text.Replace("&quot;", "_");
    text.Replace("&#39;", "_");
    wxString safe = text;
    for (wxString::iterator it = safe.begin(); it != safe.end(); ++it) {
        if (IsUnsafe(*it)) *it = '_';
    }
    return safe;
}

wxString FromUtf8Lenient(const char* text) {
    if (text == nullptr) return wxString();
    const wxString strict = wxString::FromUTF8(text);
    if (!strict.empty() || *text == '\0') return strict;
    return TextFromUtf8(text, std::strlen(text));
}

const char* const kUntitledFileName = "video";

bool IsBlankName(const wxString& name) {
    for (wxUniChar c : name) {
        if (c != '.' && !wxIsspace(c)) return false;
    }
    return true;
}

namespace {

// Name, type and suffix run together, shortened to fit as TaskFileName says.
wxString FitFileName(const wxString& name, const wxString& type, const wxString& suffix) {
    // The name's first bytes are worth more than a long suffix's or type's
    // middle: they say which video the file is.
    constexpr std::size_t kNameKept = 64;
    constexpr std::size_t kSuffixKept = 32;
    const std::size_t nameBytes = Utf8Bytes(name);
    std::size_t typeBytes = Utf8Bytes(type);
    std::size_t suffixBytes = Utf8Bytes(suffix);
    if (nameBytes + typeBytes + suffixBytes <= kMaxFileNameBytes) return name + type + suffix;

    const std::size_t nameKept = std::min(nameBytes, kNameKept);
    wxString fileSuffix = suffix;
    if (nameKept + typeBytes + suffixBytes > kMaxFileNameBytes) {
        fileSuffix = HeadWithin(suffix, kSuffixKept);
        suffixBytes = Utf8Bytes(fileSuffix);
    }
    wxString fileType = type;
    if (nameKept + typeBytes + suffixBytes > kMaxFileNameBytes) {
        fileType = TailWithin(type, kMaxFileNameBytes - nameKept - suffixBytes);
        typeBytes = Utf8Bytes(fileType);
    }
    return HeadWithin(name, kMaxFileNameBytes - typeBytes - suffixBytes) + fileType + fileSuffix;
}

// The name part of a file name: a file whose name starts with a dot is
// hidden from the user, who would not find the video.
wxString VisibleName(const wxString& name) {
    size_t dots = 0;
    while (dots < name.length() && name[dots] == '.') ++dots;
    const wxString visible = name.Mid(dots);
    return IsBlankName(visible) ? wxString(kUntitledFileName) : visible;
}

}  // namespace

wxString TaskFileName(const wxString& name, const wxString& type, const wxString& suffix) {
    const wxString fileName = FitFileName(VisibleName(name), type, suffix);
    // A name that starts with a long run of blanks may keep nothing else
    // when it is shortened.
    if (IsBlankName(fileName)) return FitFileName(kUntitledFileName, type, suffix);
    return fileName;
}

wxString TaskOutputPath(const wxString& folder, const wxString& name, const wxString& type,
                        const wxString& suffix) {
    wxString dir = folder;
    dir.Replace("\\", "/");
    wxString path = dir + "/" + TaskFileName(name, type, suffix);
    path.Trim(true);
    return path;
}

bool CmpRodNumber(wxString& text, int max) {
    const wxArrayString parts = wxStringTokenize(text, "-", wxTOKEN_RET_EMPTY_ALL);
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const long a = LeadingNumber(parts[i]);
        const long b = LeadingNumber(parts[i + 1]);
        if (b < a || b > max) return false;
    }
    return true;
}

bool CmpCommaNumber(wxString& text, int max) {
    const wxArrayString parts = wxStringTokenize(text, ",", wxTOKEN_RET_EMPTY_ALL);
    for (wxString part : parts) {
        long value = 0;
        if (IsWholeNumber(part, &value) && value <= max) continue;
        if (!CmpRodNumber(part, max)) return false;
    }
    return true;
}

wxString GetValidParam(wxString& text) {
    text.Trim(false);
    if (IsPageList(text)) return text;
    if (!text.empty() && (text.Last() == ',' || text.Last() == '-')) {
        const wxString head = text.Left(text.length() - 1);
        if (IsPageList(head)) return head;
    }
    return wxString();
}

bool IsValidOutputName(wxString& text) {
    text.Trim(true);
    if (text.empty()) return false;
    text.Replace(" ", "");
    for (wxUniChar c : text) {
        if (IsUnsafe(c)) return false;
    }
    return true;
}
