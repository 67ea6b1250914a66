// The resumable file download: what ends up on disk, what the hook is told
// and what the result says, for good answers and for every kind of bad one.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <thread>

#include "clipcore/vaza_curl.h"
#include "tests/clipcore/transfer_fixture.h"

namespace {

using testsupport::FakeResponse;
using testsupport::GeneratedBody;
using transfertest::Hook;
using transfertest::ReadAll;
using transfertest::WriteAll;

const char* const kHost = "media.video.test";
const uint64_t kSize = 300000;

std::string Url(const std::string& path) { return std::string("http://") + kHost + path; }

// `text` as Basic authentication sends it.
std::string Base64(const std::string& text) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3) {
        uint32_t group = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) group |= static_cast<unsigned char>(text[i + 1]) << 8;
        if (i + 2 < text.size()) group |= static_cast<unsigned char>(text[i + 2]);
        for (size_t k = 0; k < 4; ++k)
            out += i + k <= text.size() ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// `text` with every byte but letters, digits and "-._~" written as %XX.
std::string PercentEncoded(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~", c) != nullptr) {
            out += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
            out += escape;
        }
    }
    return out;
}

// Every form in which a proxy password could show in the trace: as it is,
// percent-encoded, and within the base64 of the credentials. The trace puts
// a prefix before each line, so a password that holds a line end could only
// show piecewise.
void ExpectNoPasswordIn(const std::string& trace, const std::string& user,
                        const std::string& password) {
    std::istringstream pieces(password);
    for (std::string piece; std::getline(pieces, piece);)
        EXPECT_EQ(trace.find(piece), std::string::npos) << piece << " in\n" << trace;
    EXPECT_EQ(trace.find(PercentEncoded(password)), std::string::npos) << trace;
    const std::string encoded = Base64(user + ":" + password);
    EXPECT_EQ(trace.find(encoded.substr(0, encoded.find('='))), std::string::npos) << trace;
}

// Any part of a password, however short the piece of it a trace shows: no
// eight bytes of it in a row.
void ExpectNoPieceOfPasswordIn(const std::string& trace, const std::string& password) {
    constexpr size_t kPiece = 8;
    for (size_t i = 0; i + kPiece <= password.size(); ++i) {
        const std::string piece = password.substr(i, kPiece);
        if (trace.find(piece) != std::string::npos) {
            ADD_FAILURE() << piece << " (from byte " << i << ") in\n" << trace;
            return;
        }
    }
}

// `length` letters and digits in no order that any other text of a trace
// could repeat, so that a piece of them in the trace can only be a leak.
std::string Gibberish(size_t length) {
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::string text;
    uint32_t x = 2463534242u;
    while (text.size() < length) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        text += kAlphabet[x % (sizeof kAlphabet - 1)];
    }
    return text;
}

// Until an answer is accepted the hook hears of the bytes already on disk and
// no size; from then on every call carries the size. Checks that shape and
// returns the calls that carry the size.
std::vector<Hook::Call> SizedCalls(const std::vector<Hook::Call>& calls, double onDisk,
                                   double total) {
    std::vector<Hook::Call> sized;
    for (const auto& call : calls) {
        if (sized.empty() && call.total == 0) {
            EXPECT_EQ(call.done, onDisk) << "before the answer";
            continue;
        }
        EXPECT_EQ(call.total, total);
        EXPECT_LE(call.done, call.total);
        sized.push_back(call);
    }
    return sized;
}

class Download : public transfertest::NetTest {
  protected:
    void SetUp() override {
        net.Serve(kHost, "/clip.mp4", FakeResponse::Generated(kSize));
        path = dir.File("clip.mp4");
    }

    // Downloads a loopback address with no proxy of the download's own while
    // the environment's `name` (http_proxy unless said) is `variable`; the
    // trace goes to `trace`.
    int RunWithEnvironmentProxy(const std::string& variable, std::string* trace,
                                const char* name = "http_proxy") {
        ::setenv(name, variable.c_str(), 1);
        ::unsetenv("no_proxy");
        ::unsetenv("NO_PROXY");
        testing::internal::CaptureStderr();
        const int result = VazaCurl::DownloadVideo(net.DirectUrl("/clip.mp4").c_str(), path.c_str(),
                                                   0, nullptr, nullptr, nullptr);
        *trace = testing::internal::GetCapturedStderr();
        ::unsetenv(name);
        return result;
    }

    int Run(const std::string& urlPath, int resume) {
        return VazaCurl::DownloadVideo(Url(urlPath).c_str(), path.c_str(), resume, proxy, &hook,
                                       Hook::Callback);
    }

    std::string path;
    Hook hook;
};

TEST_F(Download, FreshDownloadWritesTheWholeBodyAndReportsItsSize) {
    EXPECT_EQ(Run("/clip.mp4", 1), 0);
    EXPECT_EQ(ReadAll(path), GeneratedBody(0, kSize));

    const auto calls = SizedCalls(hook.Calls(), 0, kSize);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().done, kSize);

    const auto request = net.HttpRequests().at(0);
    EXPECT_EQ(request.Header("User-Agent"), kDefaultUserAgent);
    EXPECT_FALSE(request.HasHeader("Range"));
}

struct ResumeCase {
    const char* name;
    uint64_t onDisk;
    const char* expectedRange;
};

TEST_F(Download, ResumeAsksForTheRestAndAppendsIt) {
    const ResumeCase cases[] = {
        {"partial file", 100000, "bytes=100000-"},
        {"empty file", 0, "bytes=0-"},
    };
    for (const auto& c : cases) {
        net.ClearRequests();
        WriteAll(path, GeneratedBody(0, c.onDisk));
        Hook resumed;
        EXPECT_EQ(VazaCurl::DownloadVideo(Url("/clip.mp4").c_str(), path.c_str(), 1, proxy,
                                          &resumed, Hook::Callback),
                  0)
            << c.name;
        EXPECT_EQ(ReadAll(path), GeneratedBody(0, kSize)) << c.name;
        EXPECT_EQ(net.HttpRequests().at(0).Header("Range"), c.expectedRange) << c.name;
        const auto calls = SizedCalls(resumed.Calls(), c.onDisk, kSize);
        ASSERT_FALSE(calls.empty()) << c.name;
        for (const auto& call : calls) EXPECT_GE(call.done, c.onDisk) << c.name;
        EXPECT_EQ(calls.back().done, kSize) << c.name;
    }
}

TEST_F(Download, ResumeZeroReplacesAnExistingFile) {
    WriteAll(path, std::string(500000, 'x'));
    EXPECT_EQ(Run("/clip.mp4", 0), 0);
    EXPECT_EQ(ReadAll(path), GeneratedBody(0, kSize));
    EXPECT_FALSE(net.HttpRequests().at(0).HasHeader("Range"));
}

TEST_F(Download, AServerThatIgnoresTheRangeRestartsTheFileFromZero) {
    auto whole = FakeResponse::Generated(kSize);
    whole.ignoreRange = true;
    net.Serve(kHost, "/norange.mp4", whole);
    WriteAll(path, GeneratedBody(0, 100000));

    EXPECT_EQ(Run("/norange.mp4", 1), 0);
    EXPECT_EQ(ReadAll(path), GeneratedBody(0, kSize));  // no second copy behind the first
    // Counted from 0 once the whole file comes, not from the old size.
    const auto calls = SizedCalls(hook.Calls(), 100000, kSize);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().done, kSize);
}

TEST_F(Download, APieceThatDoesNotContinueTheFileIsNotAppended) {
    const std::string partial = GeneratedBody(0, 100000);
    net.Serve(kHost, "/wrongpiece.mp4", [] {
        FakeResponse r;
        r.status = 206;
        r.body = GeneratedBody(0, 1000);
        r.headers.emplace_back("Content-Range", "bytes 0-999/300000");
        return r;
    }());
    WriteAll(path, partial);
    EXPECT_EQ(Run("/wrongpiece.mp4", 1), 2);
    EXPECT_EQ(ReadAll(path), partial);
    EXPECT_TRUE(SizedCalls(hook.Calls(), 100000, 0).empty());
}

TEST_F(Download, ErrorAnswersWriteNothingAndFail) {
    const std::string partial = GeneratedBody(0, 100000);
    for (int status : {400, 403, 404, 410, 500, 503}) {
        const std::string urlPath = "/error" + std::to_string(status);
        net.Serve(kHost, urlPath, FakeResponse::Error(status));
        for (const bool resuming : {false, true}) {
            Hook errorHook;
            if (resuming)
                WriteAll(path, partial);
            else
                std::filesystem::remove(path);
            EXPECT_EQ(VazaCurl::DownloadVideo(Url(urlPath).c_str(), path.c_str(), 1, proxy,
                                              &errorHook, Hook::Callback),
                      2)
                << status;
            // A partial file keeps its bytes; a fresh one gets no error page.
            EXPECT_EQ(ReadAll(path), resuming ? partial : std::string()) << status;
            EXPECT_TRUE(SizedCalls(errorHook.Calls(), resuming ? partial.size() : 0, 0).empty())
                << status;
        }
    }
}

TEST_F(Download, ASuccessOtherThan200Or206ToAFreshDownloadIsNoFile) {
    // No content, or content that is not the resource itself: nothing to
    // save, and a task that took it would end finished with an empty file.
    for (int status : {204, 203, 201, 202, 205}) {
        SCOPED_TRACE(status);
        auto answer = FakeResponse::Generated(kSize);
        answer.status = status;
        net.Serve(kHost, "/other.mp4", answer);
        std::filesystem::remove(path);
        Hook otherHook;
        EXPECT_EQ(VazaCurl::DownloadVideo(Url("/other.mp4").c_str(), path.c_str(), 1, proxy,
                                          &otherHook, Hook::Callback),
                  2);
        EXPECT_EQ(ReadAll(path).size(), 0u) << "nothing written";
        EXPECT_TRUE(SizedCalls(otherHook.Calls(), 0, 0).empty());
    }
}

TEST_F(Download, ResumeThroughAnyProxyKindKeepsThePartialFileWhenATunnelOpens) {
    // A secure address makes libcurl open a CONNECT tunnel with every HTTP
    // kind; the fake proxy then fails the tunnel for lack of TLS. Only the
    // answer of the request itself may decide about the file, never the
    // proxy's "200 Connection established".
    net.Serve(kHost, "/to-secure",
              FakeResponse::Redirect(302, "https://media.video.test/clip.mp4"));
    const std::string partial = GeneratedBody(0, 100000);
    const char* const addresses[] = {"https://media.video.test/clip.mp4",
                                     "http://media.video.test/to-secure"};
    for (const uint32_t kind : {1u, 2u, 3u, 4u, 5u, 6u, 0u, 42u}) {
        for (const char* address : addresses) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", " + address);
            WriteAll(path, partial);
            testsupport::FakeProxyData viaKind(net, nullptr, nullptr, kind);
            Hook tunnelled;
            EXPECT_EQ(VazaCurl::DownloadVideo(address, path.c_str(), 1, viaKind, &tunnelled,
                                              Hook::Callback),
                      2);
            EXPECT_TRUE(ReadAll(path) == partial) << "the partial file was changed";
            EXPECT_TRUE(SizedCalls(tunnelled.Calls(), partial.size(), 0).empty());
        }
    }
}

TEST_F(Download, WithoutAProxyOfItsOwnADownloadTakesTheEnvironmentsProxy) {
    // A loopback address, so that nothing leaves the machine even if the
    // environment were ignored.
    net.Serve("127.0.0.1", "/clip.mp4", FakeResponse::Generated(kSize));
    const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(net.Port());
    const ProxyData empty{1, nullptr, nullptr, nullptr, nullptr};
    const ProxyData* const records[] = {nullptr, &empty};
    for (const ProxyData* record : records) {
        SCOPED_TRACE(record == nullptr ? "no record" : "a record without an address");
        net.ClearRequests();
        std::filesystem::remove(path);
        ::setenv("http_proxy", proxyUrl.c_str(), 1);
        const int result = VazaCurl::DownloadVideo(net.DirectUrl("/clip.mp4").c_str(), path.c_str(),
                                                   1, record, nullptr, nullptr);
        ::unsetenv("http_proxy");
        EXPECT_EQ(result, 0);
        ASSERT_EQ(net.HttpRequests().size(), 1u);
        EXPECT_EQ(net.HttpRequests()[0].via, testsupport::Via::kAbsoluteUri);
    }
}

TEST_F(Download, ACompleteFileAnsweredWith416IsDoneAndReportedOnce) {
    WriteAll(path, GeneratedBody(0, kSize));
    EXPECT_EQ(Run("/clip.mp4", 1), 0);
    EXPECT_EQ(ReadAll(path), GeneratedBody(0, kSize));
    EXPECT_EQ(net.HttpRequests().at(0).Header("Range"), "bytes=300000-");
    const auto calls = SizedCalls(hook.Calls(), kSize, kSize);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].done, kSize);
    EXPECT_EQ(calls[0].total, kSize);
}

TEST_F(Download, A416ForAFileOfAnotherSizeFailsAndKeepsTheFile) {
    const std::string longer = GeneratedBody(0, kSize + 10);
    WriteAll(path, longer);
    EXPECT_EQ(Run("/clip.mp4", 1), 2);
    EXPECT_EQ(ReadAll(path), longer);
    EXPECT_TRUE(SizedCalls(hook.Calls(), longer.size(), 0).empty());
}

TEST_F(Download, ADroppedConnectionKeepsTheBytesAndAResumeFinishesTheFile) {
    auto dropping = FakeResponse::Generated(kSize);
    dropping.dropAfterBytes = 120000;
    net.Serve(kHost, "/flaky.mp4", dropping);

    EXPECT_EQ(Run("/flaky.mp4", 1), 2);
    const std::string kept = ReadAll(path);
    EXPECT_EQ(kept, GeneratedBody(0, 120000));

    EXPECT_EQ(Run("/clip.mp4", 1), 0);
    EXPECT_EQ(ReadAll(path), GeneratedBody(0, kSize));
}

TEST_F(Download, AnAnswerWithoutLengthCompletesAndReportsTheSizeOnlyWhereARangeGivesIt) {
    // A resumed answer is a piece whose Content-Range names the whole size,
    // whatever frames its body; a whole body without a length has no size.
    const struct {
        const char* name;
        testsupport::Framing framing;
        uint64_t onDisk;  // resumed when > 0
        double total;     // what the reports carry once the body flows
    } cases[] = {
        {"chunked", testsupport::Framing::kChunked, 0, 0},
        {"chunked, resumed", testsupport::Framing::kChunked, 100000, kSize},
        {"ended by close", testsupport::Framing::kClose, 0, 0},
        {"ended by close, resumed", testsupport::Framing::kClose, 100000, kSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto unsized = FakeResponse::Generated(kSize);
        unsized.framing = c.framing;
        net.Serve(kHost, "/unsized.mp4", unsized);
        if (c.onDisk > 0)
            WriteAll(path, GeneratedBody(0, c.onDisk));
        else
            std::filesystem::remove(path);
        Hook unsizedHook;
        EXPECT_EQ(VazaCurl::DownloadVideo(Url("/unsized.mp4").c_str(), path.c_str(), 1, proxy,
                                          &unsizedHook, Hook::Callback),
                  0);
        EXPECT_EQ(ReadAll(path), GeneratedBody(0, kSize));
        const auto calls = unsizedHook.Calls();
        ASSERT_FALSE(calls.empty());
        double last = c.onDisk;
        for (const auto& call : calls) {
            if (call.total != 0 || call.done > c.onDisk) {
                EXPECT_EQ(call.total, c.total);
            }
            EXPECT_GE(call.done, last) << "counts only grow, from the bytes on disk";
            last = call.done;
        }
        EXPECT_EQ(calls.back().done, kSize);
    }
}

TEST_F(Download, RedirectsAreFollowedAndTheirBodiesNeverReachTheFile) {
    net.Serve(kHost, "/short", FakeResponse::Redirect(302, Url("/clip.mp4")));
    const std::string partial = GeneratedBody(0, 5000);
    WriteAll(path, partial);
    EXPECT_EQ(Run("/short", 1), 0);
    EXPECT_EQ(ReadAll(path), GeneratedBody(0, kSize));
    const auto requests = net.HttpRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].target, "/clip.mp4");
    EXPECT_EQ(requests[1].Header("Range"), "bytes=5000-");
}

TEST_F(Download, AbortFromTheHookFailsAndKeepsTheBytesReceived) {
    auto slow = FakeResponse::Generated(kSize);
    slow.bytesPerSecond = 200000;
    net.Serve(kHost, "/slow.mp4", slow);
    hook.answer = [](double done, double, int) { return done > 0 ? -1 : 0; };

    EXPECT_EQ(Run("/slow.mp4", 1), 2);
    const std::string kept = ReadAll(path);
    ASSERT_GT(kept.size(), 0u);
    ASSERT_LT(kept.size(), kSize);
    EXPECT_EQ(kept, GeneratedBody(0, kept.size()));
}

TEST_F(Download, PausedByTheHookThenContinuedCompletes) {
    auto slow = FakeResponse::Generated(kSize);
    slow.bytesPerSecond = 1000000;
    net.Serve(kHost, "/pause.mp4", slow);
    // Pause at the first report, continue at every later one.
    hook.answer = [](double, double, int number) { return number == 1 ? -2 : 1; };
    EXPECT_EQ(Run("/pause.mp4", 0), 0);
    EXPECT_EQ(ReadAll(path), GeneratedBody(0, kSize));
}

TEST_F(Download, AnAnswerThatArrivesWhilePausedIsJudgedWhenContinued) {
    // Paused just as the request goes out, continued at a later report: an
    // answer read meanwhile is held back by libcurl, which then hands its
    // header lines over all in one call; the status and range among them
    // must still be read. Where the pause lands is a race, so several rounds.
    using Clock = std::chrono::steady_clock;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        net.ClearRequests();
        WriteAll(path, GeneratedBody(0, 100000));
        Clock::time_point pausedAt{};
        Hook pausing;
        pausing.answer = [&](double, double, int) {
            if (net.HttpRequests().empty()) return 0;
            if (pausedAt == Clock::time_point{}) {
                pausedAt = Clock::now();
                return -2;
            }
            return Clock::now() - pausedAt < std::chrono::milliseconds(50) ? 0 : 1;
        };
        EXPECT_EQ(VazaCurl::DownloadVideo(Url("/clip.mp4").c_str(), path.c_str(), 1, proxy,
                                          &pausing, Hook::Callback),
                  0);
        EXPECT_TRUE(ReadAll(path) == GeneratedBody(0, kSize));
        EXPECT_EQ(pausing.Calls().back().done, kSize);
    }
}

TEST_F(Download, AFullDiskFailsTheDownloadWhereverTheWriteFails) {
    // A link to the full device, whose every write fails for lack of space.
    // Always resume 1: a resume of 0 would remove the link first.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const std::string full = dir.File("full.mp4");
    std::filesystem::create_symlink("/dev/full", full);
    const struct {
        const char* name;
        uint64_t size;
        bool withHook;  // a report comes before the buffer is full
    } cases[] = {
        {"at the last flush", 200000, false},
        {"when the buffer fills", 3 << 20, false},
        {"before a report", 3 << 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.Serve(kHost, "/sized.mp4", FakeResponse::Generated(c.size));
        Hook fullHook;
        EXPECT_EQ(VazaCurl::DownloadVideo(Url("/sized.mp4").c_str(), full.c_str(), 1, proxy,
                                          &fullHook, c.withHook ? Hook::Callback : nullptr),
                  2);
        // The hook never hears of a byte that did not reach the file.
        for (const auto& call : fullHook.Calls()) EXPECT_EQ(call.done, 0);
    }
}

TEST_F(Download, AFileThatCannotBeOpenedFailsWith4BeforeAnyRequest) {
    std::filesystem::create_symlink("circle", dir.File("circle"));
    const std::string cases[] = {dir.File("missing-folder/clip.mp4"), dir.File(""),
                                 dir.File("circle")};
    for (const auto& target : cases) {
        EXPECT_EQ(VazaCurl::DownloadVideo(Url("/clip.mp4").c_str(), target.c_str(), 1, proxy, &hook,
                                          Hook::Callback),
                  4)
            << target;
    }
    EXPECT_TRUE(net.Requests().empty());
    EXPECT_TRUE(hook.Calls().empty());
}

TEST_F(Download, TheTraceNeverShowsProxyCredentials) {
    net.RequireProxyAuth("alice", "Sup3rSecret");
    testsupport::FakeProxyData withCredentials(net, "alice", "Sup3rSecret");
    testing::internal::CaptureStderr();
    const int result = VazaCurl::DownloadVideo(Url("/clip.mp4").c_str(), path.c_str(), 0,
                                               withCredentials, nullptr, nullptr);
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(net.Requests().at(0).proxyCredentials, "alice:Sup3rSecret");
    EXPECT_NE(trace.find("GET /clip.mp4"), std::string::npos) << trace;
    EXPECT_NE(trace.find("CONNECT"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("Sup3rSecret"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("YWxpY2U6U3VwM3JTZWNyZXQ"), std::string::npos) << trace;  // base64
    EXPECT_EQ(trace.find("Proxy-Authorization: Basic"), std::string::npos) << trace;
}

TEST_F(Download, TheTraceNeverNamesTheProxyUser) {
    const struct {
        const char* user;
        const char* password;
    } cases[] = {{"alice", "Sup3rSecret"}, {"a", "pw"}, {"o'brien x", "pw2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        net.RequireProxyAuth(c.user, c.password);
        testsupport::FakeProxyData withCredentials(net, c.user, c.password);
        testing::internal::CaptureStderr();
        const int result = VazaCurl::DownloadVideo(Url("/clip.mp4").c_str(), path.c_str(), 0,
                                                   withCredentials, nullptr, nullptr);
        const std::string trace = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0);
        // libcurl's own line about the proxy's authentication stays, without
        // the name.
        EXPECT_NE(trace.find("* Proxy auth using Basic with user [hidden]\n"), std::string::npos)
            << trace;
        EXPECT_EQ(trace.find(std::string("'") + c.user), std::string::npos) << trace;
        if (std::strlen(c.user) > 1) {
            EXPECT_EQ(trace.find(c.user), std::string::npos) << trace;
        }
        // A short name hides nothing else.
        EXPECT_NE(trace.find("> Accept: */*"), std::string::npos) << trace;
        EXPECT_NE(trace.find("> CONNECT media.video.test:80 HTTP/1.1"), std::string::npos) << trace;
    }
}

TEST_F(Download, TheTraceHidesCredentialsWhereTheyStandAndNothingElse) {
    // One-letter credentials: masking their text wherever it occurs would
    // punch holes into nearly every line.
    net.RequireProxyAuth("u", "p");
    testsupport::FakeProxyData withCredentials(net, "u", "p");
    // A server's credentials in an address, which libcurl prints and sends.
    net.Serve(kHost, "/signed",
              FakeResponse::Redirect(302, "http://w:q@media.video.test/clip.mp4"));
    testing::internal::CaptureStderr();
    const int result = VazaCurl::DownloadVideo(Url("/signed").c_str(), path.c_str(), 0,
                                               withCredentials, nullptr, nullptr);
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    ASSERT_EQ(net.HttpRequests().size(), 2u);
    EXPECT_EQ(net.HttpRequests()[1].proxyCredentials, "u:p");
    EXPECT_EQ(net.HttpRequests()[1].Header("Authorization"), "Basic dzpx");  // w:q

    const std::string kept[] = {
        std::string("> User-Agent: ") + kDefaultUserAgent + "\r\n",
        "> Accept: */*\r\n",
        "> GET /clip.mp4 HTTP/1.1\r\n",
        ") port " + std::to_string(net.Port()),
        "> Proxy-Authorization: [hidden]\r\n",
        "> Authorization: [hidden]\r\n",
        "* Proxy auth using Basic with user [hidden]\n",
        "< Location: http://[hidden]@media.video.test/clip.mp4\r\n",
        "* Issue another request to this URL: 'http://[hidden]@media.video.test/clip.mp4'",
    };
    for (const auto& text : kept) EXPECT_NE(trace.find(text), std::string::npos) << text;
    const char* const hidden[] = {"***", "dTpw", "dzpx", "'u'", "'w'", "w:q@", "u:p"};
    for (const char* text : hidden) EXPECT_EQ(trace.find(text), std::string::npos) << text;
    if (HasFailure()) std::cerr << trace;
}

TEST_F(Download, TheTraceHidesThePasswordOfTheEnvironmentsProxyInEveryForm) {
    // libcurl quotes the variable as it is in its trace, where an address's
    // end (a quote) or its scheme may be missing; these forms it takes.
    net.Serve("127.0.0.1", "/clip.mp4", FakeResponse::Generated(kSize));
    const std::string at = "@127.0.0.1:" + std::to_string(net.Port());
    const struct {
        const char* name;
        const char* scheme;
        const char* written;  // the password as the variable writes it
        const char* password;
    } cases[] = {
        {"without a scheme", "", "password", "password"},
        {"with a scheme", "http://", "password", "password"},
        {"with a scheme in capitals", "HTTP://", "password", "password"},
        {"a quote in the password", "http://", "Q'uote7731", "Q'uote7731"},
        {"a quote in the password, without a scheme", "", "Q'uote7731", "Q'uote7731"},
        {"an encoded @ in the password", "http://", "p%40ss7731", "p@ss7731"},
        {"an encoded blank in the password", "", "two%20words", "two words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.RequireProxyAuth("user", c.password);
        net.ClearRequests();
        std::string trace;

        EXPECT_EQ(RunWithEnvironmentProxy(c.scheme + std::string("user:") + c.written + at, &trace),
                  0);

        ASSERT_EQ(net.HttpRequests().size(), 1u);
        EXPECT_EQ(net.HttpRequests()[0].via, testsupport::Via::kAbsoluteUri);
        EXPECT_EQ(net.HttpRequests()[0].proxyCredentials, "user:" + std::string(c.password));
        ExpectNoPasswordIn(trace, "user", c.password);
        const std::string hidden = std::string("* Uses proxy env variable http_proxy == '") +
                                   c.scheme + "[hidden]" + at + "'\n";
        EXPECT_NE(trace.find(hidden), std::string::npos) << trace;
    }
}

TEST_F(Download, TheTraceHidesThePasswordOfAProxyThatLibcurlRefuses) {
    // libcurl names such a variable in its complaint, quoted as it is.
    const std::string at = "@127.0.0.1:" + std::to_string(net.Port());
    const char* const kSyntax = "* Unsupported proxy syntax in '";
    const struct {
        const char* name;
        const char* scheme;
        const char* password;
        const char* complaint;  // up to the quoted variable
    } cases[] = {
        {"a blank in the password", "http://", "two words", kSyntax},
        {"an @ in the password", "http://", "p@ss7731", kSyntax},
        {"a line end in the password", "http://", "Line7731\nEnd7731", kSyntax},
        {"characters that end an address", "", "a'b\"c<d>e#f?g7731", kSyntax},
        {"a scheme libcurl does not know", "socks9://", "secret7731",
         "* Unsupported proxy scheme for '"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.ClearRequests();
        std::string trace;

        EXPECT_EQ(
            RunWithEnvironmentProxy(c.scheme + std::string("user:") + c.password + at, &trace), 2);

        EXPECT_TRUE(net.Requests().empty()) << "nothing sent";
        ExpectNoPasswordIn(trace, "user", c.password);
        EXPECT_NE(trace.find(c.complaint + std::string(c.scheme) + "[hidden]" + at + "'\n"),
                  std::string::npos)
            << trace;
    }
}

TEST_F(Download, TheTraceHidesThePasswordOfAProxyAddressThatLibcurlCutsShort) {
    // libcurl cuts its messages before the trace sees them (a complaint at
    // about 255 bytes, other lines at 2047): a long variable arrives without
    // its closing quote, a longer one without its '@' as well.
    net.Serve("127.0.0.1", "/clip.mp4", FakeResponse::Generated(kSize));
    const std::string at = "@127.0.0.1:" + std::to_string(net.Port());
    const size_t kLong = 260;
    const auto withLongPath = [&](const std::string& start) {
        const std::string variable = start + at + "/";
        return variable + std::string(kLong - variable.size(), 'p');
    };
    const std::string blank = "Zq8Lw3Xv x";
    const std::string longBlank = Gibberish(kLong - 10).insert(120, " ");
    const std::string huge = Gibberish(2100);
    const std::string hugeQuoted = Gibberish(2100).insert(1000, "'");
    const std::string syntax = "* Unsupported proxy syntax in '";
    const std::string uses = "* Uses proxy env variable http_proxy == '";
    // A password of `length` bytes (a blank in it where `blank` is set) whose
    // `ending` stands where libcurl cuts `message` (of `textLength` bytes
    // without its line end) after "http://user:": the cut message then ends
    // as a whole one does, with a quote, or with a quote and a line end.
    const auto endingAtTheCut = [](size_t length, const std::string& message, size_t textLength,
                                   bool blank, const std::string& ending = "'") {
        std::string password = Gibberish(length);
        if (blank) password[10] = ' ';
        const size_t before = message.size() - 2 + std::strlen("http://user:");
        password.replace(textLength - before - ending.size(), ending.size(), ending);
        return password;
    };
    const std::string blankCutAtQuote = endingAtTheCut(kLong - 10, syntax, 255, true);
    const std::string hugeCutAtQuote = endingAtTheCut(2100, uses, 2047, false);
    const std::string lineEndAtTheCut = endingAtTheCut(213, syntax, 255, false, "'\n");
    const std::string hugeLineEndAtTheCut = endingAtTheCut(2100, uses, 2047, false, "'\n");
    const std::string token = Gibberish(320);
    const std::string rawAt = Gibberish(320).insert(150, "@");
    const std::string hugeRawAt = Gibberish(2200).insert(1500, "@");
    const std::string mail = "john.smith@corp.example.com";
    const struct {
        const char* name;
        std::string variable;
        std::string user;
        std::string password;
        int result;
        std::string shown;  // what the trace keeps of the cut message
    } cases[] = {
        {"a blank in the password, a long path", withLongPath("http://user:" + blank), "user",
         blank, 2, syntax + "http://[hidden]\n"},
        {"a blank in the password, a long path, no scheme", withLongPath("user:" + blank), "user",
         blank, 2, syntax + "[hidden]\n"},
        {"a long password with a blank, cut before its @", "http://user:" + longBlank + at, "user",
         longBlank, 2, syntax + "http://[hidden]\n"},
        {"a long password with a blank, no scheme", "user:" + longBlank + at, "user", longBlank, 2,
         syntax + "[hidden]\n"},
        {"a password of 2100 bytes", "http://user:" + huge + at, "user", huge, 0,
         uses + "http://[hidden]\n"},
        {"a password of 2100 bytes with a quote", "http://user:" + hugeQuoted + at, "user",
         hugeQuoted, 0, uses + "http://[hidden]\n"},
        {"a long password with a blank, cut right after a quote in it",
         "http://user:" + blankCutAtQuote + at, "user", blankCutAtQuote, 2,
         syntax + "http://[hidden]\n"},
        {"a password of 2100 bytes, cut right after a quote in it",
         "http://user:" + hugeCutAtQuote + at, "user", hugeCutAtQuote, 0,
         uses + "http://[hidden]\n"},
        // The cut leaves an '@' of the user information, not the host's.
        {"an e-mail address as user name with a long token", "http://" + mail + ":" + token + at,
         mail, token, 2, syntax + "http://[hidden]\n"},
        {"an e-mail address as user name with a long token, no scheme", mail + ":" + token + at,
         mail, token, 2, syntax + "[hidden]\n"},
        {"a raw @ in a password of 320 bytes", "http://user:" + rawAt + at, "user", rawAt, 2,
         syntax + "http://[hidden]\n"},
        {"a raw @ in a password of 2200 bytes", "http://user:" + hugeRawAt + at, "user", hugeRawAt,
         2, uses + "http://[hidden]\n"},
        // A password's own quote and line end where the cut falls: the cut
        // message ends as a whole one, with a quote and a line end.
        {"a quote and a line end in the password at the cut of a complaint",
         "http://user:" + lineEndAtTheCut + at, "user", lineEndAtTheCut, 2,
         syntax + "http://[hidden]\n"},
        {"a quote and a line end in the password at the cut of a long line",
         "http://user:" + hugeLineEndAtTheCut + at, "user", hugeLineEndAtTheCut, 2,
         uses + "http://[hidden]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.RequireProxyAuth(c.user, c.password);
        net.ClearRequests();
        std::string trace;

        EXPECT_EQ(RunWithEnvironmentProxy(c.variable, &trace), c.result);

        if (c.result == 0) {
            ASSERT_EQ(net.HttpRequests().size(), 1u);
            EXPECT_EQ(net.HttpRequests()[0].proxyCredentials, c.user + ":" + c.password);
        } else {
            EXPECT_TRUE(net.Requests().empty()) << "nothing sent";
        }
        ExpectNoPasswordIn(trace, c.user, c.password);
        ExpectNoPieceOfPasswordIn(trace, c.password);
        EXPECT_NE(trace.find(c.shown), std::string::npos) << c.shown << " not in\n" << trace;
    }
}

TEST_F(Download, TheTraceHidesTheUserInformationOfACutProxyAddressFromEverySource) {
    // Wherever the address comes from and whatever its scheme, libcurl's cut
    // leaves the '@' of an e-mail address as user name, not the host's.
    const std::string mail = "john.smith@corp.example.com";
    const std::string token = Gibberish(320);
    const std::string at = "@127.0.0.1:" + std::to_string(net.Port());
    const struct {
        const char* name;
        const char* variable;  // the environment's; null for a given proxy
        std::string address;
    } cases[] = {
        {"all_proxy", "all_proxy", "http://" + mail + ":" + token + at},
        {"ALL_PROXY with a SOCKS scheme", "ALL_PROXY", "socks5h://" + mail + ":" + token + at},
        {"http_proxy with a secure scheme", "http_proxy", "https://" + mail + ":" + token + at},
        {"a given proxy without a scheme", nullptr, mail + ":" + token + "@127.0.0.1"},
        {"a given proxy with a scheme", nullptr, "http://" + mail + ":" + token + "@127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string trace;
        if (c.variable != nullptr) {
            RunWithEnvironmentProxy(c.address, &trace, c.variable);
        } else {
            testsupport::FakeProxyData given(net);
            const std::string address = c.address;
            given.get()->address = const_cast<char*>(address.c_str());
            testing::internal::CaptureStderr();
            VazaCurl::DownloadVideo(Url("/clip.mp4").c_str(), path.c_str(), 0, given, nullptr,
                                    nullptr);
            trace = testing::internal::GetCapturedStderr();
        }
        EXPECT_NE(trace.find("proxy"), std::string::npos) << "libcurl said nothing of the proxy";
        ExpectNoPasswordIn(trace, mail, token);
        ExpectNoPieceOfPasswordIn(trace, token);
    }
}

TEST_F(Download, EightDownloadsAtOnceEachGetTheirOwnFile) {
    constexpr int kCount = 8;
    for (int i = 0; i < kCount; ++i) {
        auto body = FakeResponse::Generated(150000 + 1000 * i);
        body.bytesPerSecond = i % 2 == 0 ? 0 : 2000000;
        net.Serve(kHost, "/file" + std::to_string(i), body);
    }
    Hook hooks[kCount];
    int results[kCount];
    std::vector<std::thread> threads;
    for (int i = 0; i < kCount; ++i) {
        threads.emplace_back([&, i] {
            const std::string target = dir.File("file" + std::to_string(i));
            results[i] =
                VazaCurl::DownloadVideo(Url("/file" + std::to_string(i)).c_str(), target.c_str(), 1,
                                        proxy, &hooks[i], Hook::Callback);
        });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < kCount; ++i) {
        const uint64_t size = 150000 + 1000 * i;
        EXPECT_EQ(results[i], 0) << i;
        EXPECT_EQ(ReadAll(dir.File("file" + std::to_string(i))), GeneratedBody(0, size)) << i;
        const auto calls = hooks[i].Calls();
        ASSERT_FALSE(calls.empty()) << i;
        EXPECT_EQ(calls.back().done, size) << i;
        EXPECT_EQ(calls.back().total, size) << i;
    }
}

}  // namespace
