/*
 * Tests the scrape helpers. A randomized run holds ScrapeMatch and ScrapePattern::SearchFrom to
 * the same result as a plain boost::regex search, over every pattern the scrapers use, and
 * LiteralChain must accept each of those patterns as a chain. Fixed cases cover patterns
 * LiteralChain rejects, which must still search. Further cases cover UrlDecode,
 * EscapeRegexLiteral, and the title bounding and file-name cleaning helpers.
 */
#include "clipcore/scrape_helpers.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "clipcore/aol_video.h"
#include "clipcore/break_video.h"
#include "clipcore/dailymotion_video.h"
#include "clipcore/metacafe_video.h"
#include "clipcore/other_video.h"
#include "clipcore/text_helpers.h"
#include "clipcore/vimeo_video.h"
#include "clipcore/youtube_video.h"

namespace {

// Every pattern the scrapers search with.
std::vector<std::string> ScraperPatterns() {
    // CouchmodePattern is built here with the id "44(1+", which holds regex metacharacters, so the
    // chain check further down also covers a pattern built from an id.
    return {YoutubeVideo::kTitlePattern,
            YoutubeVideo::kStreamMapPattern,
            YoutubeVideo::kVideoTypePattern,
            OtherVideo::kHostPattern,
            OtherVideo::kLinkPattern,
            OtherVideo::kImagePattern,
            kPageTitlePattern,
            DailymotionVideo::kMediaPattern,
            DailymotionVideo::kImagePattern,
            MetacafeVideo::kMediaPattern,
            MetacafeVideo::kWatchIdPattern,
            VimeoVideo::kFirstSegmentPattern,
            VimeoVideo::kRequestPattern,
            VimeoVideo::kSignaturePattern,
            VimeoVideo::kTimestampPattern,
            VimeoVideo::kImagePattern,
            VimeoVideo::kPlayPagePattern,
            VimeoVideo::CouchmodePattern("44(1+"),
            BreakVideo::kEmbedPattern,
            BreakVideo::kScriptPattern,
            AolVideo::kTitlePattern,
            AolVideo::kIdPattern,
            AolVideo::kImagePattern};
}

// Texts made of the pattern's own literal pieces and a few stray characters,
// so that matches, near misses and overlapping starts all occur.
std::vector<std::string> Pieces(const std::string& pattern) {
    // These stray characters are mixed in with the literal pieces so that delimiters seen in pages
    // show up between, before and after them.
    std::vector<std::string> pieces = {"\"", "<", "/", " ", ",", "_", "x", "\n", ">"};
    std::string plain = pattern;
    // Each lazy group is replaced by a \x01 marker, and the inner loop runs until no copy of that
    // group is left. For example, "a\\.b(.+?)c" becomes "a\\.b", then the marker, then "c".
    for (const char* group : {"([\\s\\S]+?)", "(.+?)"})
        for (size_t at; (at = plain.find(group)) != std::string::npos;)
            plain.replace(at, std::string(group).size(), "\x01");
    std::string piece;
    // The loop runs one step past the end so that the last piece is flushed. Tracing "a\\.b",
    // marker, "c": the escaped dot adds ".", the marker flushes "a.b", and the end flushes "c".
    for (size_t i = 0; i <= plain.size(); ++i) {
        if (i == plain.size() || plain[i] == '\x01') {
            if (!piece.empty()) pieces.push_back(piece);
            piece.clear();
        } else if (plain[i] == '\\' && i + 1 < plain.size()) {
            piece += plain[++i];
        } else {
            piece += plain[i];
        }
    }
    return pieces;
}

// On a miss, only the found flags and an empty group 1 are checked. On a hit, the group count, the
// start offset of the whole match and every group's text must agree.
void ExpectSameMatch(const boost::smatch& ours, bool ourFound, const boost::smatch& regex,
                     bool regexFound, const std::string& text) {
    ASSERT_EQ(ourFound, regexFound) << text;
    if (!regexFound) {
        EXPECT_EQ(ours[1].str(), "") << "groups of a miss read empty";
        return;
    }
    ASSERT_EQ(ours.size(), regex.size());
    // Offsets from the start of the text are compared, not iterators, so both results are measured
    // against the same string.
    EXPECT_EQ(ours[0].first - text.cbegin(), regex[0].first - text.cbegin()) << text;
    for (size_t g = 0; g < regex.size(); ++g) EXPECT_EQ(ours[g].str(), regex[g].str()) << text;
}

TEST(ScrapeMatch, AgreesWithThePlainRegexSearchOnEveryScraperPattern) {
    // A fixed seed makes any failing text come back on every run.
    std::mt19937 random(20240611);
    for (const std::string& pattern : ScraperPatterns()) {
        SCOPED_TRACE(pattern);
        EXPECT_TRUE(LiteralChain(pattern).IsChain()) << "runs unguarded";
        const std::vector<std::string> pieces = Pieces(pattern);
        for (int round = 0; round < 3000; ++round) {
            std::string text;
            // Each text has between 0 and 13 pieces, so the empty text is tried too.
            const int count = static_cast<int>(random() % 14);
            for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];

            boost::smatch ours, regex;
            const bool ourFound = ScrapeMatch(pattern.c_str(), text, ours);
            const bool regexFound = RegexString(pattern.c_str(), text, regex);
            ExpectSameMatch(ours, ourFound, regex, regexFound, text);

            // Walking on from the middle, as the answer reader does.
            const size_t from = text.size() / 2;
            const ScrapePattern walker(pattern.c_str());
            const bool walkFound = walker.SearchFrom(text, from, ours);
            const bool plainFound = boost::regex_search(
                text.cbegin() + static_cast<std::ptrdiff_t>(from), text.cend(), regex,
                boost::regex(pattern), boost::match_default | boost::match_prev_avail);
            ExpectSameMatch(ours, walkFound, regex, plainFound, text);
            // The test stops at the first failing round instead of reporting the same fault
            // thousands of times.
            if (HasFailure()) return;
        }
    }
}

// Each case holds a construct that LiteralChain rejects, named beside it. In "a[^b]c" there is no
// group, so match[1] reads empty. The greedy group runs to the last "z", which gives "12z3".
TEST(ScrapeMatch, PatternsBeyondAChainStillSearchNormally) {
    const struct {
        const char* pattern;
        const char* text;
        const char* group;
    } cases[] = {
        {"a(\\d+)b", "xa12b", "12"},   // a class escape
        {"(x+)y", "xxy", "xx"},        // opens with a group
        {"a[^b]c", "abcadc", ""},      // a negated class, no group
        {"k(.+)z", "k12z3z", "12z3"},  // a greedy group
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_FALSE(LiteralChain(c.pattern).IsChain());
        // The match keeps iterators into the text, so the text must outlive it. A temporary here
        // would leave them pointing at freed memory.
        const std::string text = c.text;  // the results point into it
        boost::smatch match;
        EXPECT_TRUE(ScrapeMatch(c.pattern, text, match));
        EXPECT_EQ(match[1].str(), c.group);
    }
    const std::string text = "a(b";
    boost::smatch match;
    EXPECT_FALSE(ScrapeMatch("a(b", text, match)) << "a pattern that does not compile";
}

// Only a percent sign followed by two hex digits (either case) is decoded. "+" stays as it is, and
// decoding makes one pass, so "%2541" gives "%41" and not "A".
TEST(ScrapeText, PercentDecodingTouchesOnlyCompleteSequences) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a%20b", "a b"}, {"a+b", "a+b"},     {"%41%4a%4A", "AJJ"}, {"%", "%"},
        {"%4", "%4"},     {"%zz%41", "%zzA"}, {"%2541", "%41"},     {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlDecode(c.in), c.out) << c.in;
}

// Read as a regex, parts of the literal would accept other text; for example, "a.b*c+" matches
// "aXbbbc". The escaped form must reject that and must still count as a chain.
TEST(ScrapeText, EscapedLiteralMatchesOnlyItself) {
    const std::string literal = "a.b*c+(d)[e]{1}?^$|\\f";
    const std::string pattern = "<" + EscapeRegexLiteral(literal) + ">";
    const std::string same = "x<" + literal + ">y";
    const std::string other = "<aXbbbc+d)[e]{1}?^$|\\f>";
    boost::smatch match;
    EXPECT_TRUE(RegexString(pattern.c_str(), same, match));
    EXPECT_FALSE(RegexString(pattern.c_str(), other, match));
    EXPECT_TRUE(LiteralChain(pattern).IsChain());
}

TEST(ScrapeText, LongTitleIsCutAtACharacterBoundary) {
    std::string title;
    // The title is 1800 bytes. A cut length divisible by three shows that no character was split.
    for (int i = 0; i < 600; ++i) title += "\xE2\x82\xAC";  // €, three bytes
    const std::string cut = BoundTitle(title);
    EXPECT_LE(cut.size(), kMaxTitleBytes);
    EXPECT_EQ(cut.size() % 3, 0u);
    EXPECT_EQ(BoundTitle("short"), "short");
    // FileNameTitle drops ':', '?' and '/'.
    EXPECT_EQ(FileNameTitle("a:b?c/d"), "abcd");
}

}  // namespace
