/*
 * Helps the site scrapers find links in pages. Before Boost compiles or runs a pattern,
 * LiteralChain reads it into literal steps and checks with plain finds whether a match can exist
 * and where it would start. ScrapeMatch and ScrapePattern then skip the regex or anchor it at that
 * start, and on failure they leave the results in a failed-match state. The rest repairs and cuts
 * UTF-8, percent-decodes and escapes, and builds the C-allocated link list that UrlListBuilder
 * bounds as it hands it out.
 */
#include "clipcore/scrape_helpers.h"

#include <curl/curl.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <utility>

#include "clipcore/site_recognition.h"
#include "clipcore/text_helpers.h"

// LiteralChain reads this as the text "<title>", then "</title>" with a gap of at least one
// character in front of it, so a page without "<title>" never reaches the regex engine.
const char* const kPageTitlePattern = "<title>(.+?)</title>";

namespace {

// These are the only two group spellings the chain parser accepts; any other parenthesis makes the
// pattern no chain.
const char kAnyLazyDot[] = "(.+?)";
const char kAnyLazyClass[] = "([\\s\\S]+?)";

// Tells an escaped class such as "\d" (letter or digit after the backslash) from an escaped
// literal such as "\." or "\{".
bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool StartsWith(const std::string& text, size_t at, const char* prefix) {
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

// Leaves `results` in the state of a failed search, so that every group
// reads as an empty text (a default-constructed result throws on access).
void MarkNoMatch(const std::string& text, boost::smatch& results) {
    // An empty negative lookahead can never succeed. It is static, so it is compiled once for all
    // calls.
    static const boost::regex kNeverMatches("(?!)");
    boost::regex_search(text.cend(), text.cend(), results, kNeverMatches);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Each lazy group adds one character to the gap before the next step, because ".+?" takes at least
// one. For example, "href=\"(.+?)\"" gives the step `href="` with gap 0, then `"` with gap 1. Any
// construct it cannot reason about returns early, which leaves chain_ false.
LiteralChain::LiteralChain(const std::string& pattern) {
    std::string literal;
    size_t pendingGap = 0;
    auto flushLiteral = [&] {
        if (literal.empty()) return;
        steps_.push_back(Step{pendingGap, false, literal});
        literal.clear();
        pendingGap = 0;
    };

    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (StartsWith(pattern, i, kAnyLazyDot) || StartsWith(pattern, i, kAnyLazyClass)) {
            flushLiteral();
            ++pendingGap;
            i += StartsWith(pattern, i, kAnyLazyDot) ? sizeof kAnyLazyDot - 1
                                                     : sizeof kAnyLazyClass - 1;
        } else if (c == '\\') {
            // "\{" is a literal brace; "\s", "\d" and the like are classes.
            if (i + 1 >= pattern.size() || IsAsciiAlnum(pattern[i + 1])) return;
            // A backslash before a non-alphanumeric character adds that character to the literal
            // text: "\{" adds "{".
            literal += pattern[i + 1];
            i += 2;
        } else if (c == '[') {
            // A simple bracket set becomes one step that takes any single character of the set.
            std::string anyOf;
            size_t j = i + 1;
            for (; j < pattern.size() && pattern[j] != ']'; ++j) {
                if (pattern[j] == '\\') {
                    if (j + 1 >= pattern.size() || IsAsciiAlnum(pattern[j + 1])) return;
                    anyOf += pattern[++j];
                } else if (pattern[j] == '^' || pattern[j] == '-' || pattern[j] == '[') {
                    return;  // negations and ranges are beyond this check
                } else {
                    anyOf += pattern[j];
                }
            }
            // An unterminated set or an empty one such as "[]" makes the pattern no chain.
            if (j >= pattern.size() || anyOf.empty()) return;
            flushLiteral();
            steps_.push_back(Step{pendingGap, true, anyOf});
            // The gap now belongs to the set step, so the next literal starts from zero.
            pendingGap = 0;
            i = j + 1;
        } else if (std::strchr(".*+?()|^${}]", c) != nullptr) {
            return;
        } else {
            literal += c;
            ++i;
        }
    }
    flushLiteral();
    // Groups after the last step still need one character each at the end of the text.
    trailingGap_ = pendingGap;

    // The reasoning holds only when the chain opens with a text and every
    // later step has a group in front of it: then a later start can only push
    // every step further back, so the first occurrence decides.
    if (steps_.empty() || steps_[0].anyOf || steps_[0].minGap != 0) return;
    for (size_t k = 1; k < steps_.size(); ++k)
        if (steps_[k].minGap == 0) return;
    chain_ = true;
}

// A chain finds its first text from `from`, then each later step no earlier than minGap characters
// after the previous one ends. For "<title>A</title>": the first text is at 0, so pos is 7; the
// next step is looked for from 8 and found at 8, so pos is 16. With trailing gap 0, 16 <= 16
// answers true, and the start is 0.
bool LiteralChain::MayMatchFrom(const std::string& text, size_t from, size_t* start) const {
    if (start != nullptr) *start = from;
    if (!chain_) return true;
    // A start past the end leaves no text in which the first step could occur.
    if (from > text.size()) return false;
    size_t pos = text.find(steps_[0].text, from);
    if (pos == std::string::npos) return false;
    if (start != nullptr) *start = pos;
    pos += steps_[0].text.size();
    for (size_t k = 1; k < steps_.size(); ++k) {
        const Step& step = steps_[k];
        const size_t next = pos + step.minGap;
        // The groups in front of this step cannot fit in the rest of the text.
        if (next > text.size()) return false;
        const size_t found =
            step.anyOf ? text.find_first_of(step.text, next) : text.find(step.text, next);
        if (found == std::string::npos) return false;
        // A set step takes exactly one character; a literal step takes its whole text.
        pos = found + (step.anyOf ? 1 : step.text.size());
    }
    return pos + trailingGap_ <= text.size();
}

namespace {

// Searches from `from`, anchored at `start` when the chain check placed the
// match there; an anchored miss (which the check rules out) falls back to
// the plain search so that the result is always the regex's own.
bool SearchAt(const boost::regex& expression, const std::string& text, size_t from, size_t start,
              bool anchored, boost::smatch& results) {
    const auto at = [&](size_t offset, boost::match_flag_type flags) {
        // With match_prev_avail, assertions such as \b see the character before the offset,
        // instead of taking the offset as the start of the text.
        if (offset > 0) flags |= boost::match_prev_avail;
        return boost::regex_search(text.cbegin() + static_cast<std::ptrdiff_t>(offset), text.cend(),
                                   results, expression, flags);
    };
    // match_continuous makes the match begin exactly at `start`, so the engine does not try every
    // later position.
    if (anchored && at(start, boost::match_default | boost::match_continuous)) return true;
    return at(from, boost::match_default);
}

}  // namespace

// The pattern is compiled only when the check allows a match, so a page that cannot match costs
// only the linear finds. A null pattern counts as no match.
bool ScrapeMatch(const char* pattern, const std::string& text, boost::smatch& results) {
    if (pattern != nullptr) {
        const LiteralChain chain(pattern);
        size_t start = 0;
        if (chain.MayMatchFrom(text, 0, &start)) {
            try {
                const boost::regex expression(pattern, boost::regex::perl);
                if (SearchAt(expression, text, 0, start, chain.IsChain(), results)) return true;
            } catch (...) {
                // A bad pattern or the engine's complexity bound: no match.
            }
        }
    }
    // Every false return passes through here, so callers may read any group of `results` as empty
    // text.
    MarkNoMatch(text, results);
    return false;
}

// A null pattern gives an empty chain (no steps, so no chain) and leaves valid_ false, so every
// search fails.
ScrapePattern::ScrapePattern(const char* pattern) : chain_(pattern != nullptr ? pattern : "") {
    if (pattern == nullptr) return;
    try {
        // A pattern that does not compile sets valid_ false, and every later SearchFrom answers
        // false without running the engine.
        expression_.assign(pattern, boost::regex::perl);
        valid_ = true;
    } catch (...) {
        valid_ = false;
    }
}

bool ScrapePattern::SearchFrom(const std::string& text, size_t from, boost::smatch& results) const {
    size_t start = from;
    if (valid_ && chain_.MayMatchFrom(text, from, &start)) {
        try {
            if (SearchAt(expression_, text, from, start, chain_.IsChain(), results)) return true;
        } catch (...) {
        }
    }
    MarkNoMatch(text, results);
    return false;
}

std::string FirstGroup(const char* pattern, const std::string& text) {
    boost::smatch match;
    if (!ScrapeMatch(pattern, text, match)) return std::string();
    return match[1].str();
}

// Pieces are appended to `pieces`, not put in its place. With "a,b,c", "," and limit 2, the loop
// pushes "a" and "b" and then stops, so "c" is dropped. With limit 3, "c" is pushed as the rest of
// the text.
void SplitFirst(const std::string& text, const std::string& separator, size_t limit,
                std::vector<std::string>& pieces) {
    if (separator.empty()) {
        if (limit > 0) pieces.push_back(text);
        return;
    }
    size_t start = 0;
    for (size_t taken = 0; taken < limit; ++taken) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + separator.size();
    }
}

std::string UrlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hexadecimal digits after it stays as it is, so "%41%2" decodes to
        // "A%2".
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string UrlEscape(const std::string& text) {
    // curl_easy_escape takes an int length, so a longer text is refused. The refusal, like a null
    // result from curl, is reported as std::bad_alloc.
    if (text.size() > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (escaped == nullptr) throw std::bad_alloc();
    std::string out(escaped);
    // The libcurl buffer must be released with curl_free, and only after it has been copied.
    curl_free(escaped);
    return out;
}

std::string EscapeRegexLiteral(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        // The check on '\0' is needed because strchr finds the terminator of its set when it is
        // asked for '\0'.
        if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr && c != '\0') out += '\\';
        out += c;
    }
    return out;
}

std::string CutAtCharacter(std::string text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text;
}

std::string BoundTitle(std::string text) { return CutAtCharacter(std::move(text), kMaxTitleBytes); }

std::string FileNameTitle(const std::string& text) {
    std::string clean;
    // Filtering comes first, so the byte bound applies to the text that is actually kept.
    FilterString(text.c_str(), clean);
    return BoundTitle(std::move(clean));
}

std::string LocalDateTimeSuffix() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct, not a shared static one.
    localtime_r(&now, &local);
    char buffer[96];
    // tm_year counts from 1900 and tm_mon from 0, which is why the offsets are added. Six ints and
    // their separators fit easily in 96 bytes.
    std::snprintf(buffer, sizeof buffer, " %d.%d.%d.%d.%d.%d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0 when the
// byte there starts none (overlong forms, surrogates and code points past
// U+10FFFF included).
size_t WellFormedLength(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) {
        // Past the end the lambda yields 0, which is no continuation byte, so a sequence cut short
        // at the end of the text gives length 0.
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const auto tail = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
    const unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    // C0 and C1 would only start overlong two-byte forms, so lead bytes start at C2. Bare
    // continuation bytes and F5 to FF fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned second = byte(1);
        if (lead == 0xE0 && second < 0xA0) return 0;   // overlong
        // ED followed by A0 or more would encode U+D800 to U+DFFF.
        if (lead == 0xED && second >= 0xA0) return 0;  // surrogate
        return tail(1) && tail(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned second = byte(1);
        if (lead == 0xF0 && second < 0x90) return 0;   // overlong
        if (lead == 0xF4 && second >= 0x90) return 0;  // past U+10FFFF
        return tail(1) && tail(2) && tail(3) ? 4 : 0;
    }
    return 0;
}

// Rewrites every byte outside a well-formed sequence with `stray`.
template <typename Stray>
std::string RewriteStrayBytes(const std::string& text, Stray stray) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t length = WellFormedLength(text, i);
        if (length > 0) {
            out.append(text, i, length);
            i += length;
        } else {
            // Only the failing byte is rewritten. Scanning resumes at the next byte, so each stray
            // continuation byte after it is rewritten on its own.
            stray(static_cast<unsigned char>(text[i]), out);
            ++i;
        }
    }
    return out;
}

bool IsWellFormed(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = WellFormedLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Makes the C text `*slot` well-formed UTF-8 of at most `maxBytes`.
void BoundNodeText(char** slot, size_t maxBytes) {
    if (*slot == nullptr) return;
    const size_t length = std::strlen(*slot);
    std::string text(*slot, length);
    // A text already within bounds and well-formed stays untouched and is not copied again.
    if (length <= maxBytes && IsWellFormed(text)) return;
    // The repair runs before the cut, because each stray byte grows to two bytes. Cutting last
    // keeps the result within maxBytes and on a character boundary.
    SetNodeText(slot, CutAtCharacter(LenientUtf8(text), maxBytes));
}

}  // namespace

std::string LenientUtf8(const std::string& text) {
    if (IsWellFormed(text)) return text;
    // A stray byte becomes the two-byte form of the same Latin-1 code point: 0xE9 becomes 0xC0|3 =
    // C3, then 0x80|0x29 = A9, which is "é".
    return RewriteStrayBytes(text, [](unsigned char byte, std::string& out) {
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
    });
}

std::string EscapeStrayBytes(const std::string& address) {
    if (IsWellFormed(address)) return address;
    // 0xE9 becomes "%E9", so the server receives the same byte.
    return RewriteStrayBytes(address, [](unsigned char byte, std::string& out) {
        static const char kHex[] = "0123456789ABCDEF";
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    });
}

// After Release, head_ is null, so this frees only a list that was never handed out.
UrlListBuilder::~UrlListBuilder() { FreeUrlList(head_); }

ClipcoreUrl* UrlListBuilder::Append(const char* url, const char* format, const char* extension,
                                    const char* title) {
    std::string address;
    if (url != nullptr) {
        // A text of megabytes is refused before it is copied again.
        if (std::strlen(url) > kMaxMediaUrlBytes) return nullptr;
        address = EscapeStrayBytes(url);
        if (address.size() > kMaxMediaUrlBytes) return nullptr;
    }
    ClipcoreUrl* node =
        NewUrlNode(url != nullptr ? address.c_str() : nullptr, format, extension, title);
    // Append does not check Full(); the caller must stop appending at kMaxLinksPerList.
    if (node == nullptr) throw std::bad_alloc();
    if (tail_ == nullptr)
        head_ = node;
    else
        tail_->next = node;
    tail_ = node;
    ++size_;
    return node;
}

ClipcoreUrl* UrlListBuilder::Release() {
    for (ClipcoreUrl* node = head_; node != nullptr; node = node->next) {
        BoundNodeText(&node->title, kMaxTitleBytes);
        BoundNodeText(&node->format, kMaxFormatBytes);
        BoundNodeText(&node->extension, kMaxExtensionBytes);
    }
    ClipcoreUrl* head = head_;
    // The builder is emptied, so its destructor no longer owns the handed-out nodes.
    head_ = tail_ = nullptr;
    size_ = 0;
    return head;
}

void UrlListDeleter::operator()(ClipcoreUrl* list) const { FreeUrlList(list); }

void SetNodeText(char** slot, const std::string& value) {
    // The new copy is made before the old text is freed, so on failure the slot keeps its old
    // text.
    char* copy = static_cast<char*>(std::malloc(value.size() + 1));
    if (copy == nullptr) throw std::bad_alloc();
    std::memcpy(copy, value.c_str(), value.size() + 1);
    std::free(*slot);
    *slot = copy;
}
