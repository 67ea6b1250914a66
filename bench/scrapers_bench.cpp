// Link lookup cost without the network: a 2 MB watch page with 30 formats and
// a 2 MB link-service answer with 200 links, served from the loopback fake
// network. Prints, per lookup (median of the runs), the whole GetVideoUrl, the
// fetch alone, the reading of the text alone and the pattern searches within
// that reading.
//   bench_scrapers [runs]
// A hostile watch page instead: a stream map of MIB mebibytes of commas (one
// empty entry after another), read by YoutubeVideo::ReadWatchPage. Prints the
// median milliseconds of the runs and the peak memory the reading added.
//   bench_scrapers hostile MIB [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "clipcore/clipcore_service.h"
#include "clipcore/other_video.h"
#include "clipcore/scrape_helpers.h"
#include "clipcore/site_recognition.h"
#include "clipcore/text_helpers.h"
#include "clipcore/vaza_curl.h"
#include "clipcore/youtube_video.h"
#include "tests/support/fake_network.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kWatchAddress[] = "http://www.youtube.com/watch?v=bench1";
const char kOtherAddress[] = "http://www.clips.example/watch/bench1";
// 2u << 20 is 2,097,152 bytes, and both fixtures are sized against it.
constexpr size_t kPageBytes = 2u << 20;

// Ordinary markup that none of the scrapers' patterns can start in.
std::string Filler(size_t bytes, unsigned seed) {
    std::string text;
    // The seed is bumped before each row, so a seed of 1 tags the first row with 2. The loop can
    // overshoot `bytes` by up to one row but never falls short.
    while (text.size() < bytes) {
        ++seed;
        text += "<div class=\"row r" + std::to_string(seed % 97) +
                "\"><p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
                "tempor incididunt ut labore.</p><span class=\"n\">" +
                std::to_string(seed * 7919u) + "</span></div>\n";
    }
    return text;
}

std::string WatchPage() {
    // Fifteen itags cycled over 30 entries, so each itag appears twice (i and i + 15).
    static const int kItags[] = {22, 18, 43, 5, 36, 17, 34, 35, 37, 38, 44, 45, 46, 82, 84};
    std::string map;
    for (int i = 0; i < 30; ++i) {
        const int itag = kItags[i % 15];
        // Entries are joined by commas, with none before the first.
        if (!map.empty()) map += ",";
        map +=
            "url%3Dhttp%253A%252F%252Fmedia.fixture.example%252Fvideoplayback%253Fid%253D" +
            std::to_string(i) + "%2526itag%253D" + std::to_string(itag) +
            "%2526expire%253D1400000000\\u0026sig%3DA" + std::to_string(i) + "B.C\\u0026itag%3D" +
            std::to_string(itag) +
            "\\u0026quality%3Dmedium\\u0026type%3Dvideo%252Fmp4%253B%2Bcodecs%253D%2522avc1%2522";
    }
    std::string page =
        "<!DOCTYPE html><html><head><title>Benchmark clip - YouTube</title></head>"
        "<body>\n";
    // The stream map comes after three quarters of the page in filler, so every search for it must
    // scan about 1.5 MiB first.
    page += Filler(kPageBytes * 3 / 4, 1);
    page += "<script>ytplayer.config = {\"args\": {\"url_encoded_fmt_stream_map\": \"" + map +
            "\"}};</script>\n";
    // This tops the page up to about kPageBytes. The head, the first filler and the roughly 10 KB
    // map stay well under it, so the subtraction cannot wrap.
    page += Filler(kPageBytes - page.size(), 2);
    return page + "</body></html>\n";
}

std::string ServiceAnswer() {
    std::string answer = "<html><body><img src=\"http://img.linkservice.example/t.jpg\">\n";
    // gap is 2,097,152 / 200 = 10,485 bytes. Each link follows 10,285 bytes of filler, which
    // leaves room for its line of under 200 bytes, so the answer ends near 2 MiB.
    const size_t gap = kPageBytes / 200;
    for (int i = 0; i < 200; ++i) {
        answer += Filler(gap - 200, static_cast<unsigned>(i));
        answer += "<li><a href=\"http://cdn.fixture.example/v/" + std::to_string(i) +
                  ".mp4\" rel=\"nofollow\">Download</a> HD (720p) - 1280x720 <span>9 MB</span> "
                  "<strong>.mp4</strong></li>\n";
    }
    return answer + "</body></html>\n";
}

// Sorts a copy and takes index size / 2, the upper middle for an even count (4 values give index
// 2). It needs at least one value, which the callers ensure by clamping runs to 1 or more.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median milliseconds of `runs` calls after one warm-up call.
double Time(int runs, const std::function<void()>& work) {
    // The untimed warm-up keeps the one-time costs of a first call out of the samples.
    work();
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(samples);
}

// Exits with status 1, so that a broken fixture or a scraper that finds the wrong count stops the
// bench instead of timing work that found nothing.
void Expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "bench_scrapers: %s\n", what);
    std::exit(1);
}

// The process's peak resident memory so far, in MiB (VmHWM).
double PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

int Hostile(size_t mebibytes, int runs) {
    const std::string head =
        "<html><head><title>Hostile - YouTube</title></head><body><script>"
        "ytplayer.config = {\"args\": {\"url_encoded_fmt_stream_map\": \"";
    const std::string tail = "\"}};</script></body></html>\n";
    // Made in one piece, so that the peak before the reading is the page.
    std::string page;
    page.reserve(head.size() + (mebibytes << 20) + tail.size());
    page += head;
    page.append(mebibytes << 20, ',');
    page += tail;
    // VmHWM only rises, so the later difference is what the readings pushed above the peak the
    // page had already reached; it is 0 if they stayed below it.
    const double before = PeakMiB();
    size_t links = 0;
    // links is reset in each call, so the printed count is that of the last reading.
    const double ms = Time(runs, [&] {
        ClipcoreUrl* list = YoutubeVideo::ReadWatchPage(page);
        links = 0;
        for (const ClipcoreUrl* node = list; node != nullptr; node = node->next) ++links;
        FreeUrlList(list);
    });
    std::printf(
        "hostile stream map of %zu MiB (page %zu bytes): %zu links, %.1f ms per reading "
        "(median of %d), peak memory +%.1f MiB\n",
        mebibytes, page.size(), links, ms, runs, PeakMiB() - before);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Hostile mode needs both the word and a size. "bench_scrapers hostile" alone falls through to
    // the normal mode, where atoi("hostile") is 0 and std::max makes it 1 run. A size that is not
    // a number reads as 0 MiB.
    if (argc > 2 && std::strcmp(argv[1], "hostile") == 0)
        return Hostile(static_cast<size_t>(std::atoi(argv[2])),
                       argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // Set up once before any transfer, and paired with curl_global_cleanup at the end.
    curl_global_init(CURL_GLOBAL_ALL);

    const std::string page = WatchPage();
    const std::string answer = ServiceAnswer();
    testsupport::FakeNetwork net;
    net.ServePath("www.youtube.com", "/watch", testsupport::FakeResponse::Text(page));
    net.ServePath("www.linkservice.example", "/get/", testsupport::FakeResponse::Text(answer));
    // The lookups and fetches below are handed `proxy`, built over `net`, so their requests are
    // answered with the two served fixtures.
    testsupport::FakeProxyData proxy(net);

    // The preview is left out (empty path): its exchanges are pure network.
    const auto lookup = [&](const char* address, size_t expected) {
        // Null service, user and hook. The empty thumbnail path is the preview left out that the
        // comment above speaks of.
        ClipcoreUrl* links = GetVideoUrl(nullptr, address, "", proxy, nullptr, nullptr);
        size_t count = 0;
        for (const ClipcoreUrl* node = links; node != nullptr; node = node->next) ++count;
        // 30 and 200 are the fixture counts; anything else stops the bench.
        Expect(count == expected, "unexpected number of links");
        FreeUrlList(links);
    };

    std::printf("runs per figure: %d (median), page %zu bytes, answer %zu bytes\n\n", runs,
                page.size(), answer.size());
    std::printf("%-32s %12s %12s\n", "milliseconds per lookup", "watch page", "service");

    const double wholeYt = Time(runs, [&] { lookup(kWatchAddress, 30); });
    const double wholeSvc = Time(runs, [&] { lookup(kOtherAddress, 200); });
    const double fetchYt = Time(runs, [&] {
        std::string text;
        VazaCurl::DownloadHtml(kWatchAddress, proxy, 30, text, nullptr, nullptr, true);
        // Comparing the whole size catches a page cut short by the fetch.
        Expect(text.size() == page.size(), "short page");
    });
    const double fetchSvc = Time(runs, [&] {
        std::string text;
        // The form body "url=x" is arbitrary; the size check only confirms that the whole served
        // answer came back.
        VazaCurl::PostComment(kLinkServiceFormUrl, "url=x", nullptr, kLinkServiceHomeUrl, proxy, 30,
                              &text);
        Expect(text.size() == answer.size(), "short answer");
    });
    // Text already in memory, so this row has no fetch cost.
    const double readYt = Time(runs, [&] { FreeUrlList(YoutubeVideo::ReadWatchPage(page)); });
    const double readSvc = Time(runs, [&] {
        FreeUrlList(OtherVideo::ReadAnswer(OtherVideo::ServiceTitle(kOtherAddress), answer));
    });

    // The same searches that the reading makes, alone: guarded as the
    // scrapers run them, and as bare regex searches.
    boost::smatch match;
    const double guardedYt = Time(runs, [&] {
        // The same two patterns with the guarded ScrapeMatch here and the bare RegexString below,
        // so the rows differ only in the guard.
        ScrapeMatch(YoutubeVideo::kTitlePattern, page, match);
        ScrapeMatch(YoutubeVideo::kStreamMapPattern, page, match);
    });
    const double bareYt = Time(runs, [&] {
        RegexString(YoutubeVideo::kTitlePattern, page, match);
        RegexString(YoutubeVideo::kStreamMapPattern, page, match);
    });
    // Walks every link match in the answer, either through ScrapePattern::SearchFrom or through a
    // plain regex_search on the rest of the text, then makes the one host search on the page
    // address.
    const auto allLinks = [&](bool guarded) {
        const ScrapePattern link(OtherVideo::kLinkPattern);
        const boost::regex bare(OtherVideo::kLinkPattern);
        size_t from = 0, found = 0;
        for (;;) {
            bool ok;
            if (guarded) {
                ok = link.SearchFrom(answer, from, match);
            } else {
                ok = boost::regex_search(answer.cbegin() + static_cast<std::ptrdiff_t>(from),
                                         answer.cend(), match, bare);
            }
            if (!ok) break;
            ++found;
            // The next search resumes at the end of the whole match, so each link is counted once.
            from = static_cast<size_t>(match[0].second - answer.cbegin());
        }
        Expect(found == 200, "link count");
        std::string host(kOtherAddress);
        ScrapeMatch(OtherVideo::kHostPattern, host, match);
    };
    const double guardedSvc = Time(runs, [&] { allLinks(true); });
    // The linear checks alone (what the guarded searches add to the regex).
    const double chainYt = Time(runs, [&] {
        LiteralChain(YoutubeVideo::kTitlePattern).MayMatchFrom(page, 0);
        LiteralChain(YoutubeVideo::kStreamMapPattern).MayMatchFrom(page, 0);
    });
    const double chainSvc = Time(runs, [&] {
        const LiteralChain link(OtherVideo::kLinkPattern);
        size_t from = 0, found = 0;
        // The third argument moves `from` to where the check places a possible match.
        while (link.MayMatchFrom(answer, from, &from)) {
            ++found;
            // This skips past the link just found. In the fixture, "<strong>.mp4</strong>" puts
            // the "</" of "</strong>" after "<strong>", and + 2 lands inside that closing tag, so
            // the next check starts beyond this link.
            from = answer.find("</", answer.find("<strong>", from)) + 2;
        }
        Expect(found == 200, "chain count");
    });
    const double bareSvc = Time(runs, [&] { allLinks(false); });

    // The regex part alone: compiling and matching from where each match
    // begins, as the guarded searches do once the check has placed it.
    const auto anchored = [&](const char* pattern, size_t start) {
        // match_continuous anchors the match at `start`, and match_prev_avail lets the regex see
        // the character before it. Compiling is inside the timed work, so this row includes it.
        const boost::regex expression(pattern, boost::regex::perl);
        Expect(boost::regex_search(page.cbegin() + static_cast<std::ptrdiff_t>(start), page.cend(),
                                   match, expression,
                                   boost::match_continuous | boost::match_prev_avail),
               "anchored miss");
    };
    // The start positions are found once, outside the timing, so regexYt measures the regex alone.
    size_t titleAt = 0, mapAt = 0;
    LiteralChain(YoutubeVideo::kTitlePattern).MayMatchFrom(page, 0, &titleAt);
    LiteralChain(YoutubeVideo::kStreamMapPattern).MayMatchFrom(page, 0, &mapAt);
    const double regexYt = Time(runs, [&] {
        anchored(YoutubeVideo::kTitlePattern, titleAt);
        anchored(YoutubeVideo::kStreamMapPattern, mapAt);
    });
    std::vector<size_t> linkStarts;
    // Every "<a href=\"" start; the fixture has exactly one per link (the image is an <img>), so
    // each anchored search must succeed.
    for (size_t at = answer.find("<a href=\""); at != std::string::npos;
         at = answer.find("<a href=\"", at + 1))
        linkStarts.push_back(at);
    const double regexSvc = Time(runs, [&] {
        const boost::regex expression(OtherVideo::kLinkPattern, boost::regex::perl);
        for (size_t start : linkStarts)
            Expect(boost::regex_search(answer.cbegin() + static_cast<std::ptrdiff_t>(start),
                                       answer.cend(), match, expression,
                                       boost::match_continuous | boost::match_prev_avail),
                   "anchored link miss");
        std::string host(kOtherAddress);
        RegexString(OtherVideo::kHostPattern, host, match);
    });

    std::printf("%-32s %12.2f %12.2f\n", "GetVideoUrl, whole", wholeYt, wholeSvc);
    std::printf("%-32s %12.2f %12.2f\n", "fetch / post alone", fetchYt, fetchSvc);
    std::printf("%-32s %12.2f %12.2f\n", "reading the text (no network)", readYt, readSvc);
    std::printf("%-32s %12.2f %12.2f\n", "  its searches, guarded", guardedYt, guardedSvc);
    std::printf("%-32s %12.2f %12.2f\n", "    of which linear checks", chainYt, chainSvc);
    std::printf("%-32s %12.2f %12.2f\n", "    of which regex", regexYt, regexSvc);
    std::printf("%-32s %12.2f %12.2f\n", "  the same searches, bare regex", bareYt, bareSvc);
    // Percentages of the reading time, e.g. 12 ms of searching in a 40 ms reading prints 30%.
    std::printf("%-32s %11.0f%% %11.0f%%\n", "search share of reading", 100 * guardedYt / readYt,
                100 * guardedSvc / readSvc);
    std::printf("%-32s %11.0f%% %11.0f%%\n", "regex share of reading", 100 * regexYt / readYt,
                100 * regexSvc / readSvc);

    curl_global_cleanup();
    return 0;
}
