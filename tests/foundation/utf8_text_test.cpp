// The program's one UTF-8 encoder and decoder.
#include "src/foundation/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The cases sit on each boundary where the byte count grows: 0x7F is the last one-byte value and
// 0x80 the first two-byte one, and likewise 0x7FF and 0x800, 0xFFFF and 0x10000, up to the last
// code point 0x10FFFF.
TEST(Utf8Encoder, WritesEachCodePointInTheFewestBytes) {
    const struct {
        char32_t code;
        std::string bytes;
    } cases[] = {
        {0x00, std::string(1, '\0')},
        {0x41, "A"},
        {0x7F, "\x7f"},
        {0x80, "\xc2\x80"},
        {0xE4, "\xc3\xa4"},
        {0x7FF, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0x20AC, "\xe2\x82\xac"},
        {0xFFFF, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x1F600, "\xf0\x9f\x98\x80"},
        {0x10FFFF, "\xf4\x8f\xbf\xbf"},
    };
    for (const auto& c : cases) {
        // Starting from "x" shows that AppendUtf8 adds to the end of the string and keeps what was
        // already there.
        std::string out = "x";
        AppendUtf8(out, c.code);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << c.code;
        EXPECT_EQ(Utf8Bytes(c.code), c.bytes.size()) << std::hex << c.code;
    }
    // The string overload counts each character's bytes: 1 + 2 + 3 + 4 gives 10 for these four
    // characters.
    EXPECT_EQ(Utf8Bytes(wxString::FromUTF8("a\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80")), 10u);
    EXPECT_EQ(Utf8Bytes(wxString()), 0u);
}

TEST(Utf8Decoder, TakesWellFormedSequencesOnly) {
    const struct {
        const char* name;
        std::string bytes;
        size_t length;  // 0: no sequence starts there
        char32_t code;
    } cases[] = {
        {"ASCII", "Ab", 1, 0x41},
        {"two bytes", "\xc3\xa4", 2, 0xE4},
        {"three bytes", "\xe2\x82\xac!", 3, 0x20AC},
        {"four bytes", "\xf0\x9f\x98\x80", 4, 0x1F600},
        {"last code point", "\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
        {"continuation byte", "\x80", 0, 0},
        {"overlong two", "\xc0\x80", 0, 0},
        {"overlong three", "\xe0\x80\x80", 0, 0},
        {"overlong four", "\xf0\x80\x80\x80", 0, 0},
        {"surrogate", "\xed\xa0\x80", 0, 0},
        {"past U+10FFFF", "\xf4\x90\x80\x80", 0, 0},
        {"lead byte F5", "\xf5\x80\x80\x80", 0, 0},
        {"cut short", "\xe2\x82", 0, 0},
        {"tail missing",
         "\xc3"
         "A",
         0, 0},
    };
    // The code is compared only when a length is expected, because a refused sequence reports 0
    // and the test makes no claim about the code then.
    for (const auto& c : cases) {
        const auto* text = reinterpret_cast<const unsigned char*>(c.bytes.data());
        char32_t code = 0;
        EXPECT_EQ(DecodeUtf8(text, text + c.bytes.size(), &code), c.length) << c.name;
        if (c.length > 0) {
            EXPECT_EQ(code, c.code) << c.name;
        }
    }
}

TEST(Utf8Decoder, ReadsAStrayByteAsItsLatin1Character) {
    // Traced: 'a'; a stray E4; C3 A4, which forms U+00E4; ED A0 80, a surrogate refused as a
    // whole, so each of its bytes stands alone; and a cut E2 82 that gives two characters.
    const std::string bytes = "a\xe4\xc3\xa4\xed\xa0\x80\xe2\x82";
    const wxString text = TextFromUtf8(bytes.data(), bytes.size());
    const wxString expected = wxString("a") + wxUniChar(0xE4) + wxUniChar(0xE4) + wxUniChar(0xED) +
                              wxUniChar(0xA0) + wxUniChar(0x80) + wxUniChar(0xE2) + wxUniChar(0x82);
    EXPECT_EQ(text, expected);
    // Empty input gives empty text.
    EXPECT_TRUE(TextFromUtf8("", 0).empty());
}

// A text far longer than the decoder's piece of work, with characters of
// every length across the seams.
TEST(Utf8Decoder, LongTextComesBackWhole) {
    const wxString unit = wxString::FromUTF8("a\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80");
    wxString text;
    std::string bytes;
    // 5000 units of 10 bytes make 50000 bytes, so many decoder pieces end inside a character.
    for (int i = 0; i < 5000; ++i) {
        text += unit;
        // The bytes come from the encoder one character at a time, so the final check sets
        // decoding against encoding.
        for (wxUniChar c : unit) AppendUtf8(bytes, c.GetValue());
    }
    EXPECT_EQ(bytes.size(), Utf8Bytes(text));
    EXPECT_TRUE(TextFromUtf8(bytes.data(), bytes.size()) == text);
}

}  // namespace
