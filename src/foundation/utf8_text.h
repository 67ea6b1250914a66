#pragma once
// UTF-8 for the texts of the configuration store and the names made from
// titles: one encoder and one decoder, where values of several MiB pass
// (titles and addresses of saved tasks). Both work a character at a time
// straight into one output: the toolkit's conversions copy a long text
// several times over, and on pool threads their trace checks must not run.
// Short texts elsewhere (addresses handed to the library, the update
// check's reply, the credential store's answers) keep the toolkit's own
// utf8_str() and FromUTF8().
#include <wx/string.h>

#include <cstddef>
#include <string>

static_assert(sizeof(wchar_t) == 4, "a character of a wxString is one code point");

// The bytes that the code point `code` takes in UTF-8: 1 to 4.
inline std::size_t Utf8Bytes(char32_t code) {
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}
inline std::size_t Utf8Bytes(wxUniChar c) { return Utf8Bytes(static_cast<char32_t>(c.GetValue())); }
// The bytes that `text` takes in UTF-8.
std::size_t Utf8Bytes(const wxString& text);

// Appends the code point `code` to `out` in UTF-8.
inline void AppendUtf8(std::string& out, char32_t code) {
    switch (Utf8Bytes(code)) {
        case 1:
            out += static_cast<char>(code);
            break;
        case 2:
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
            break;
        case 3:
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
            break;
        default:
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
            break;
    }
}

// The length of the well-formed UTF-8 sequence that starts at `text` (before
// `end`), and its code point in `code`; 0 when none starts there: a byte that
// starts no sequence, a sequence cut short, an overlong form, a surrogate or
// a code point past U+10FFFF.
inline std::size_t DecodeUtf8(const unsigned char* text, const unsigned char* end, char32_t* code) {
    const unsigned lead = text[0];
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    const auto available = static_cast<std::size_t>(end - text);
    const auto tail = [text, available](std::size_t i) {
        return i < available && (text[i] & 0xC0) == 0x80;
    };
    if (lead >= 0xC2 && lead <= 0xDF && tail(1)) {
        *code = ((lead & 0x1F) << 6) | (text[1] & 0x3F);
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF && tail(1) && tail(2)) {
        *code = ((lead & 0x0F) << 12) | ((text[1] & 0x3F) << 6) | (text[2] & 0x3F);
        return *code >= 0x800 && (*code < 0xD800 || *code > 0xDFFF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4 && tail(1) && tail(2) && tail(3)) {
        *code = ((lead & 0x07) << 18) | ((text[1] & 0x3F) << 12) | ((text[2] & 0x3F) << 6) |
                (text[3] & 0x3F);
        return *code >= 0x10000 && *code <= 0x10FFFF ? 4 : 0;
    }
    return 0;
}

// `length` bytes of UTF-8 as text. A byte that starts no well-formed sequence
// is read as the Latin-1 character of its value, so that a text in a legacy
// encoding keeps its letters instead of coming out empty.
wxString TextFromUtf8(const char* bytes, std::size_t length);
