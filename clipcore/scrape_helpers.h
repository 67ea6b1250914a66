// Helpers that every site scraper shares: regular-expression searches that
// stay linear on hostile pages, percent coding, the growing link list, and
// the bounds that keep a hostile page from making a list of absurd size.
#ifndef CLIPCORE_SCRAPE_HELPERS_H
#define CLIPCORE_SCRAPE_HELPERS_H

#include <boost/regex.hpp>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "clipcore/clipcore.h"

// A list never holds more links than this; entries past it are ignored. Real
// pages offer a few dozen formats at most, while a hostile stream map of a
// million commas would otherwise make a million nodes.
constexpr size_t kMaxLinksPerList = 1000;
// Longer titles are cut (at a UTF-8 character boundary) before they are
// copied into every node of a list.
constexpr size_t kMaxTitleBytes = 1024;
// Format labels and extensions are a few bytes on real pages; longer ones
// are cut (at a UTF-8 character boundary) as the list is handed out, so that
// a hostile page cannot make a label of megabytes that the program would
// show, store with its task and put into a file name.
constexpr size_t kMaxFormatBytes = 128;
constexpr size_t kMaxExtensionBytes = 32;
// A longer media address is no link: real ones are a few hundred bytes, and
// one of megabytes would be stored with its task and slow every load and
// save of the program's task list.
constexpr size_t kMaxMediaUrlBytes = 8 * 1024;

// The page title of the sites that take it whole from the title element.
extern const char* const kPageTitlePattern;

// Every scraper pattern is a chain of literal texts joined by lazy groups
// that take any character, such as `<title>(.+?)</title>`. For such a chain
// the leftmost match, when there is one, starts at the first occurrence of
// the leading text, and every group ends at the first occurrence of the text
// that follows it. So whether a match exists can be decided with a few plain
// finds, in linear time, while the regex engine needs quadratic time or worse
// to find out that a hostile page holds none. LiteralChain is that check.
class LiteralChain {
  public:
    // A pattern that is not such a chain gives a check that always answers
    // true (the search then runs unguarded).
    explicit LiteralChain(const std::string& pattern);

    // False when `pattern` cannot match anywhere in text[from, end). For a
    // chain that can match, `*start` (when given) is where the leftmost match
    // begins; for a pattern that is no chain it is `from`.
    bool MayMatchFrom(const std::string& text, size_t from, size_t* start = nullptr) const;
    bool IsChain() const { return chain_; }

  private:
    struct Step {
        size_t minGap;  // characters the lazy groups before it need, at least
        bool anyOf;     // one character out of `text`, else `text` itself
        std::string text;
    };
    bool chain_ = false;
    std::vector<Step> steps_;
    size_t trailingGap_ = 0;
};

// The first match of `pattern` in `text`, as RegexString (compiled on each
// call, Perl syntax, an engine error counts as no match), but the regex runs
// only when LiteralChain says a match is possible, and then only from where
// that match begins.
bool ScrapeMatch(const char* pattern, const std::string& text, boost::smatch& results);

// A pattern compiled once, for walking every match of a long text.
class ScrapePattern {
  public:
    explicit ScrapePattern(const char* pattern);

    // The first match at or after `from`; false when there is none, also when
    // the pattern did not compile or the engine gave up.
    bool SearchFrom(const std::string& text, size_t from, boost::smatch& results) const;

  private:
    LiteralChain chain_;
    boost::regex expression_;
    bool valid_ = false;
};

// The first group of the first match, or an empty text.
std::string FirstGroup(const char* pattern, const std::string& text);

// As HqSplit, but appends no more than `limit` pieces and stops looking for
// separators once it has them.
void SplitFirst(const std::string& text, const std::string& separator, size_t limit,
                std::vector<std::string>& pieces);

// Decodes every %XX (two hexadecimal digits) into its byte; everything else,
// "+" included, stays as it is.
std::string UrlDecode(const std::string& text);

// libcurl's escaping: ASCII letters, digits and - . _ ~ stay, every other
// byte becomes %XX in upper-case hexadecimal.
std::string UrlEscape(const std::string& text);

// `text` with a backslash before every character that is special in a Perl
// pattern, so that it matches only itself.
std::string EscapeRegexLiteral(const std::string& text);

// The title with the nine file-name characters removed, cut to kMaxTitleBytes.
std::string FileNameTitle(const std::string& text);
// Cuts `text` to at most kMaxTitleBytes without splitting a UTF-8 character.
std::string BoundTitle(std::string text);
// Cuts `text` to at most `maxBytes` without splitting a UTF-8 character.
std::string CutAtCharacter(std::string text, size_t maxBytes);

// `text` as well-formed UTF-8: every byte that does not belong to a
// well-formed sequence is read as a Latin-1 character, so a page in a legacy
// encoding keeps its letters (never an empty or broken text).
std::string LenientUtf8(const std::string& text);
// `address` as well-formed UTF-8: every byte that does not belong to a
// well-formed sequence becomes %XX, which names the same byte to a server.
std::string EscapeStrayBytes(const std::string& address);

// The local date and time as " year.month.day.hour.minute.second", numbers
// without leading zeros.
std::string LocalDateTimeSuffix();

// Builds a link list node by node. Owns the nodes until Release(), so a list
// that is abandoned half-way (no match further on, an exception) is freed.
class UrlListBuilder {
  public:
    UrlListBuilder() = default;
    ~UrlListBuilder();
    UrlListBuilder(const UrlListBuilder&) = delete;
    UrlListBuilder& operator=(const UrlListBuilder&) = delete;

    // Appends a node with copies of the texts (a null text stays null) and
    // returns it. The address's stray bytes are escaped first; an address
    // then longer than kMaxMediaUrlBytes is refused: nothing is appended and
    // the result is null. Throws std::bad_alloc when memory runs out.
    ClipcoreUrl* Append(const char* url, const char* format, const char* extension,
                        const char* title);
    size_t Size() const { return size_; }
    bool Full() const { return size_ >= kMaxLinksPerList; }
    ClipcoreUrl* Head() const { return head_; }
    // Hands the list to the caller (null when empty). Every list leaves the
    // library through here, so this is where each node's title, format and
    // extension, however a scraper set them, become well-formed UTF-8 and are
    // cut to kMaxTitleBytes, kMaxFormatBytes and kMaxExtensionBytes.
    ClipcoreUrl* Release();

  private:
    ClipcoreUrl* head_ = nullptr;
    ClipcoreUrl* tail_ = nullptr;
    size_t size_ = 0;
};

// Owns a finished list until it is handed to the caller.
struct UrlListDeleter {
    void operator()(ClipcoreUrl* list) const;
};
using UrlListPtr = std::unique_ptr<ClipcoreUrl, UrlListDeleter>;

// Replaces the C text `*slot` (freeing the old one) by a C-allocator copy.
void SetNodeText(char** slot, const std::string& value);

#endif  // CLIPCORE_SCRAPE_HELPERS_H
