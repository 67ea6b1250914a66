#include "src/foundation/utf8_text.h"

#include <algorithm>

std::size_t Utf8Bytes(const wxString& text) {
    std::size_t bytes = 0;
    for (wxUniChar c : text) bytes += Utf8Bytes(c);
    return bytes;
}

wxString TextFromUtf8(const char* bytes, std::size_t length) {
    wxString text;
    text.reserve(length);  // never more characters than bytes
    // Decoded in pieces appended to the one result. Each character takes at
    // least one byte, so a piece's room in bytes bounds its characters, and
    // runs of ASCII need no other test.
    constexpr std::size_t kPiece = 4096;
    wchar_t piece[kPiece];
    const auto* at = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* const end = at + length;
    while (at < end) {
        std::size_t used = 0;
        const unsigned char* const stop = at + std::min(kPiece, static_cast<std::size_t>(end - at));
        while (at < stop) {
            if (*at < 0x80) {
                piece[used++] = *at++;
                continue;
            }
            char32_t code = 0;
            const std::size_t sequence = DecodeUtf8(at, end, &code);
            if (sequence == 0) {
                code = *at;
                ++at;
            } else {
                at += sequence;
            }
            piece[used++] = static_cast<wchar_t>(code);
        }
        text.append(piece, used);
    }
    return text;
}
