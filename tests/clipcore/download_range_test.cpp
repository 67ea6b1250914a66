// Answers to a download that do not bring the rest of the file in one piece:
// servers that cap their ranges, and whole answers (files or pages) to a range
// request. Only the whole file counts as done, and no answer may cost the
// partial file a byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clipcore/vaza_curl.h"
#include "tests/clipcore/transfer_fixture.h"

namespace {

using testsupport::FakeResponse;
using testsupport::Framing;
using testsupport::GeneratedBody;
using testsupport::RecordedRequest;
using transfertest::Hook;
using transfertest::ReadAll;
using transfertest::WriteAll;

const char* const kHost = "media.video.test";
const char* const kUrl = "http://media.video.test/clip.mp4";
const uint64_t kSize = 3145745;
const uint64_t kResumeAt = 1000000;
const uint64_t kCap = 512 * 1024;

// Where "Range: bytes=N-" starts; 0 without a range.
uint64_t RangeStart(const RecordedRequest& request) {
    const std::string range = request.Header("Range");
    return range.rfind("bytes=", 0) == 0 ? std::stoull(range.substr(6)) : 0;
}

// A 206 whose Content-Range names [first, first + claimed) of a file of
// `size` bytes and whose body is the first `sent` bytes of that piece.
FakeResponse Piece(uint64_t first, uint64_t claimed, uint64_t size, uint64_t sent) {
    FakeResponse r;
    r.status = 206;
    r.body = GeneratedBody(first, sent);
    r.Header("Content-Type", "video/mp4");
    r.Header("Content-Range", "bytes " + std::to_string(first) + "-" +
                                  std::to_string(first + claimed - 1) + "/" + std::to_string(size));
    return r;
}

FakeResponse CappedPiece(uint64_t first, uint64_t cap) {
    const uint64_t length = std::min(cap, kSize - first);
    return Piece(first, length, kSize, length);
}

// Piece, but its Content-Range names no total: "bytes FIRST-LAST/*".
FakeResponse UntotalledPiece(uint64_t first, uint64_t claimed, uint64_t sent) {
    FakeResponse r = Piece(first, claimed, kSize, sent);
    r.headers.back().second =
        "bytes " + std::to_string(first) + "-" + std::to_string(first + claimed - 1) + "/*";
    return r;
}

// An untotalled piece without a length, whose connection closes after `sent`
// of its bytes: to the client, a piece that ended there.
FakeResponse ClosedUntotalledPiece(uint64_t first, uint64_t claimed, uint64_t sent) {
    FakeResponse r = UntotalledPiece(first, claimed, claimed);
    r.framing = Framing::kClose;
    r.dropAfterBytes = static_cast<int64_t>(sent);
    return r;
}

// A server that does not know the file's size: its pieces name no total
// ("bytes FIRST-LAST/*"), and past the end it has nothing: `end`.
FakeResponse PieceWithoutTotal(uint64_t first, uint64_t cap, const FakeResponse& end) {
    if (first >= kSize) return end;
    const uint64_t length = std::min(cap, kSize - first);
    return UntotalledPiece(first, length, length);
}

// 416 with `contentRange` as its Content-Range (none when empty).
FakeResponse NothingFrom(const std::string& contentRange) {
    FakeResponse r = FakeResponse::Error(416);
    if (!contentRange.empty()) r.Header("Content-Range", contentRange);
    return r;
}

// The answer to the n-th request (from 1), given where its range starts.
using Answer = std::function<FakeResponse(int number, uint64_t from)>;

// What a caller can see of the reports: done never shrinks, the total is the
// whole file's once known, and done reaches it only with the last byte.
void ExpectHonestReports(const std::vector<Hook::Call>& calls, uint64_t kept, bool finished) {
    ASSERT_FALSE(calls.empty());
    double last = 0;
    bool reachedTotal = false;
    for (const auto& call : calls) {
        EXPECT_GE(call.done, last) << "done only grows";
        last = call.done;
        if (call.total == 0) continue;
        EXPECT_EQ(call.total, kSize) << "the total is the whole file's";
        if (reachedTotal) {
            EXPECT_EQ(call.done, call.total) << "nothing after the last byte";
        }
        if (call.done == call.total) reachedTotal = true;
    }
    EXPECT_EQ(reachedTotal, finished) << "done == total only for a finished file";
    EXPECT_EQ(calls.back().done, kept) << "the file holds what the last report said";
}

class RangeDownload : public transfertest::NetTest {
  protected:
    void SetUp() override { path = dir.File("clip.mp4"); }

    void Route(Answer answer) {
        auto count = std::make_shared<std::atomic<int>>(0);
        net.Handle(kHost, "/clip.mp4", [answer, count](const RecordedRequest& request) {
            return answer(++*count, RangeStart(request));
        });
    }

    int Run(Hook& hook) {
        return VazaCurl::DownloadVideo(kUrl, path.c_str(), 1, proxy, &hook, Hook::Callback);
    }

    // The names in the download's folder: the file and nothing beside it.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::string path;
};

TEST_F(RangeDownload, APieceThatEndsEarlyIsFollowedByARequestForTheRest) {
    const auto firstShort = [](int number, uint64_t from) {
        return number == 1 ? Piece(from, 1000, kSize, 1000) : CappedPiece(from, kSize);
    };
    const auto capped = [](int, uint64_t from) { return CappedPiece(from, kCap); };
    const auto untotalled = [](const FakeResponse& end) {
        return [end](int, uint64_t from) { return PieceWithoutTotal(from, kCap, end); };
    };
    // Pieces that name bytes past the end and bring none of them: no end of
    // the file, whatever frames them.
    FakeResponse emptyChunkedPiece = UntotalledPiece(kSize, 1000, 0);
    emptyChunkedPiece.framing = Framing::kChunked;
    const FakeResponse emptyPiece = UntotalledPiece(kSize, 1000, 0);  // Content-Length: 0
    FakeResponse emptyRange = UntotalledPiece(kSize, 1000, 0);
    emptyRange.headers.back().second =
        "bytes " + std::to_string(kSize) + "-" + std::to_string(kSize - 1) + "/*";
    // A fresh download whose first piece without a total is cut by the close
    // of its connection after 50 of its 150 bytes, then `next` from there.
    const auto cutThen = [](const FakeResponse& next) {
        return [next](int number, uint64_t) {
            return number == 1 ? ClosedUntotalledPiece(0, 150, 50) : next;
        };
    };
    const struct {
        const char* name;
        uint64_t onDisk;  // 0: a fresh download
        Answer answer;
        int result;
        uint64_t kept;  // bytes in the file afterwards
        size_t requests;
    } cases[] = {
        {"resumed, the first piece has 1000 bytes", kResumeAt, firstShort, 0, kSize, 2},
        {"resumed, every piece capped at 512 KiB", kResumeAt, capped, 0, kSize, 5},
        {"fresh, every piece capped at 512 KiB", 0, capped, 0, kSize, 7},
        {"resumed, pieces without a total, then 416", kResumeAt, untotalled(NothingFrom("")), 0,
         kSize, 6},
        {"fresh, pieces without a total, then 416 for bytes */*", 0,
         untotalled(NothingFrom("bytes */*")), 0, kSize, 8},
        {"resumed, pieces without a total, then 416 for the size reached", kResumeAt,
         untotalled(NothingFrom("bytes */" + std::to_string(kSize))), 0, kSize, 6},
        {"resumed, pieces without a total, then an empty piece", kResumeAt, untotalled(emptyPiece),
         2, kSize, 6},
        {"resumed, pieces without a total, then a piece that brings no byte", kResumeAt,
         untotalled(emptyChunkedPiece), 2, kSize, 6},
        {"resumed, pieces without a total, then an empty range", kResumeAt, untotalled(emptyRange),
         2, kSize, 6},
        {"resumed, a piece without a total closes before its first byte", kResumeAt,
         [](int, uint64_t from) { return ClosedUntotalledPiece(from, 1000, 0); }, 2, kResumeAt, 1},
        {"fresh, a cut piece without a total, then one that closes before its first byte", 0,
         cutThen(ClosedUntotalledPiece(50, 100, 0)), 2, 50, 2},
        {"fresh, a cut piece without a total, then one with Content-Length 0", 0,
         cutThen(UntotalledPiece(50, 100, 0)), 2, 50, 2},
        {"pieces without a total, then 416 for another size", kResumeAt,
         untotalled(NothingFrom("bytes */" + std::to_string(kSize + 5))), 2, kSize, 6},
        {"pieces without a total, then an error", kResumeAt, untotalled(FakeResponse::Error(503)),
         2, kSize, 6},
        {"fresh, the first piece has 1000 bytes", 0,
         [](int number, uint64_t from) {
             return number == 1 ? Piece(0, 1000, kSize, 1000) : CappedPiece(from, kSize);
         },
         0, kSize, 2},
        {"the rest comes as the whole file", kResumeAt,
         [](int number, uint64_t from) {
             return number == 1 ? Piece(from, 1000, kSize, 1000) : FakeResponse::Generated(kSize);
         },
         0, kSize, 2},
        {"a follow-up brings no byte", kResumeAt,
         [](int number, uint64_t from) { return Piece(from, 1000, kSize, number == 1 ? 1000 : 0); },
         2, kResumeAt + 1000, 2},
        {"a follow-up is an error", kResumeAt,
         [](int number, uint64_t from) {
             return number == 1 ? Piece(from, 1000, kSize, 1000) : FakeResponse::Error(503);
         },
         2, kResumeAt + 1000, 2},
        {"a follow-up is a piece of another file", kResumeAt,
         [](int number, uint64_t from) {
             return Piece(from, 1000, number == 1 ? kSize : kSize + 1, 1000);
         },
         2, kResumeAt + 1000, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.ClearRequests();
        Route(c.answer);
        if (c.onDisk > 0)
            WriteAll(path, GeneratedBody(0, c.onDisk));
        else
            std::filesystem::remove(path);
        Hook hook;

        EXPECT_EQ(Run(hook), c.result);

        EXPECT_TRUE(ReadAll(path) == GeneratedBody(0, c.kept)) << "the file is a prefix";
        const auto requests = net.HttpRequests();
        ASSERT_EQ(requests.size(), c.requests);
        EXPECT_EQ(requests[0].HasHeader("Range"), c.onDisk > 0);
        EXPECT_EQ(RangeStart(requests[0]), c.onDisk);
        for (size_t i = 1; i < requests.size(); ++i)
            EXPECT_GT(RangeStart(requests[i]), RangeStart(requests[i - 1])) << "from the new end";
        ExpectHonestReports(hook.Calls(), c.kept, c.result == 0);
        if (c.result == 0) {
            EXPECT_EQ(hook.Calls().back().total, kSize);
        }
    }
}

TEST_F(RangeDownload, TheHookStopsAndPausesInAFollowUpRequest) {
    Route([](int, uint64_t from) { return CappedPiece(from, kCap); });
    const auto inThirdRequest = [this] { return net.HttpRequests().size() >= 3; };

    WriteAll(path, GeneratedBody(0, kResumeAt));
    Hook stopping;
    stopping.answer = [&](double, double, int) { return inThirdRequest() ? -1 : 0; };
    EXPECT_EQ(Run(stopping), 2);
    const auto stopped = stopping.Calls();
    ASSERT_FALSE(stopped.empty());
    EXPECT_GE(stopped.back().done, kResumeAt + 2 * kCap);
    EXPECT_LT(stopped.back().done, kSize);
    EXPECT_TRUE(ReadAll(path) == GeneratedBody(0, static_cast<uint64_t>(stopped.back().done)))
        << "the file keeps what the last report counted";
    EXPECT_EQ(net.HttpRequests().size(), 3u) << "no request after the stop";

    // Paused at the first report of the third request, continued three
    // reports later: nothing arrives in between, and the file completes.
    net.ClearRequests();
    WriteAll(path, GeneratedBody(0, kResumeAt));
    Hook pausing;
    std::atomic<int> pausedAt{0};
    pausing.answer = [&](double, double, int number) {
        if (pausedAt == 0 && inThirdRequest()) {
            pausedAt = number;
            return -2;
        }
        if (pausedAt == 0) return 0;
        return number < pausedAt + 3 ? 0 : 1;
    };
    EXPECT_EQ(Run(pausing), 0);
    EXPECT_TRUE(ReadAll(path) == GeneratedBody(0, kSize));
    const auto paused = pausing.Calls();
    ASSERT_GT(pausedAt.load(), 0);
    ASSERT_GT(paused.size(), static_cast<size_t>(pausedAt + 2));
    for (int i = pausedAt; i < pausedAt + 3; ++i)
        EXPECT_EQ(paused[i].done, paused[pausedAt - 1].done) << "paused in place";
    ExpectHonestReports(paused, kSize, true);
}

TEST_F(RangeDownload, TheHookStopsTheDownloadOnTheCallThatEndsAPiece) {
    // A piece without a length is ended by the download itself once its last
    // byte is in; libcurl's last report of that transfer comes after, and
    // the hook's -1 there must still end the download.
    const uint64_t size = 100000;
    const uint64_t piece = 30000;
    const auto framed = [](FakeResponse r, Framing framing) {
        r.framing = framing;
        return r;
    };
    const auto totalled = [=](Framing framing) -> Answer {
        return [=](int, uint64_t from) {
            const uint64_t length = std::min(piece, size - from);
            return framed(Piece(from, length, size, length), framing);
        };
    };
    const auto untotalled = [=](Framing framing) -> Answer {
        return [=](int, uint64_t from) {
            if (from >= size) return NothingFrom("");
            const uint64_t length = std::min(piece, size - from);
            return framed(UntotalledPiece(from, length, length), framing);
        };
    };
    const struct {
        const char* name;
        Answer answer;
    } cases[] = {
        {"chunked pieces with a total", totalled(Framing::kChunked)},
        {"pieces ended by close with a total", totalled(Framing::kClose)},
        {"chunked pieces without a total", untotalled(Framing::kChunked)},
        {"pieces ended by close without a total", untotalled(Framing::kClose)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.ClearRequests();
        Route(c.answer);
        std::filesystem::remove(path);
        Hook hook;
        std::atomic<double> stoppedAt{-1};
        hook.answer = [&](double done, double, int) {
            if (stoppedAt >= 0 || done < piece) return 0;
            stoppedAt = done;
            return -1;
        };

        EXPECT_EQ(Run(hook), 2);

        ASSERT_GE(stoppedAt.load(), static_cast<double>(piece)) << "the hook never stopped";
        const auto counted = static_cast<uint64_t>(stoppedAt.load());
        EXPECT_TRUE(ReadAll(path) == GeneratedBody(0, counted))
            << "kept " << ReadAll(path).size() << " bytes, counted " << counted;
        EXPECT_EQ(hook.Calls().back().done, stoppedAt.load()) << "no report after the stop";
        EXPECT_EQ(net.HttpRequests().size(), 1u) << "no request after the stop";
    }
}

TEST_F(RangeDownload, AWholeAnswerToARangeRequestNeverCostsThePartialFileAByte) {
    const uint64_t onDisk = 200000;
    const uint64_t whole = kSize;
    // Old bytes unlike any served body, so that "untouched" shows.
    const std::string partial(onDisk, 'o');
    const auto page = [](Framing framing) {
        auto r = FakeResponse::Text("This link expired.");  // 18 bytes
        r.ignoreRange = true;
        r.framing = framing;
        return r;
    };
    const auto file = [](Framing framing, int64_t dropAfter) {
        auto r = FakeResponse::Generated(kSize);
        r.ignoreRange = true;
        r.framing = framing;
        r.dropAfterBytes = dropAfter;
        return r;
    };
    // Stalls short of the old size, so that the hook's stop comes before it.
    auto stalled = file(Framing::kContentLength, -1);
    stalled.stallAfterBytes = 100000;
    const struct {
        const char* name;
        FakeResponse answer;
        bool stopWhenSized;  // the hook answers -1 once it hears of a size
        int result;
        uint64_t kept;  // 0: the partial file untouched, else a prefix of the served file
    } cases[] = {
        {"an expired page with its length", page(Framing::kContentLength), false, 2, 0},
        {"an expired page, chunked", page(Framing::kChunked), false, 2, 0},
        {"an expired page ended by close", page(Framing::kClose), false, 2, 0},
        {"the whole file with its length", file(Framing::kContentLength, -1), false, 0, whole},
        {"the whole file, chunked", file(Framing::kChunked, -1), false, 0, whole},
        {"the whole file ended by close", file(Framing::kClose, -1), false, 0, whole},
        {"the whole file breaks off before the old size", file(Framing::kContentLength, 100000),
         false, 2, 0},
        {"the whole file, chunked, breaks off before the old size", file(Framing::kChunked, 100000),
         false, 2, 0},
        {"the whole file ended by close is shorter than the old size",
         file(Framing::kClose, 100000), false, 2, 0},
        {"the whole file breaks off after the old size", file(Framing::kContentLength, 400000),
         false, 2, 400000},
        {"the whole file, chunked, breaks off after the old size", file(Framing::kChunked, 400000),
         false, 2, 400000},
        {"the hook stops the whole file before the old size", stalled, true, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.Serve(kHost, "/clip.mp4", c.answer);
        WriteAll(path, partial);
        Hook hook;
        if (c.stopWhenSized)
            hook.answer = [](double, double total, int) { return total > 0 ? -1 : 0; };

        EXPECT_EQ(Run(hook), c.result);

        const std::string expected = c.kept == 0 ? partial : GeneratedBody(0, c.kept);
        EXPECT_TRUE(ReadAll(path) == expected) << "kept " << ReadAll(path).size() << " bytes";
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"clip.mp4"}) << "no temporary left";
        const auto calls = hook.Calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().done, static_cast<double>(expected.size()));
        double last = 0;
        for (const auto& call : calls) {
            EXPECT_GE(call.done, last) << "done only grows";
            last = call.done;
            if (c.result != 0) {
                EXPECT_FALSE(call.total > 0 && call.done >= call.total);
            }
        }
    }
}

TEST_F(RangeDownload, AWholeAnswerReplacesThePartialFileUnderEveryNameTheProgramMakes) {
    auto whole = FakeResponse::Generated(kSize);
    whole.ignoreRange = true;
    net.Serve(kHost, "/clip.mp4", whole);
    const std::string partial(200000, 'o');
    // The program's names take up to 255 bytes, the most a file system
    // allows: the replacement's temporary cannot add to the name.
    const std::string names[] = {"clip.mp4", std::string(251, 'n') + ".mp4"};
    for (const auto& name : names) {
        SCOPED_TRACE(name.size());
        path = dir.File(name);
        WriteAll(path, partial);
        Hook hook;

        EXPECT_EQ(Run(hook), 0);

        EXPECT_TRUE(ReadAll(path) == GeneratedBody(0, kSize)) << ReadAll(path).size() << " bytes";
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{name}) << "no temporary left";
        std::filesystem::remove(path);
    }
}

TEST_F(RangeDownload, AFileReachedThroughALinkIsCompletedWhereItLiesAndTheLinkStays) {
    // As dotfile managers leave them: the name in the folder is a link to a
    // file elsewhere. A piece is written through the link; a whole answer
    // must take the place of the file the link leads to, not of the link.
    const std::string real = dir.File("real");
    std::filesystem::create_directory(real);
    const std::string linked = real + "/clip.mp4";
    for (const bool ignoreRange : {true, false}) {
        SCOPED_TRACE(ignoreRange ? "the server ignores the range" : "the server sends a piece");
        auto whole = FakeResponse::Generated(kSize);
        whole.ignoreRange = ignoreRange;
        net.Serve(kHost, "/clip.mp4", whole);
        std::filesystem::remove(path);
        WriteAll(linked, GeneratedBody(0, 200000));
        std::filesystem::create_symlink("real/clip.mp4", path);
        Hook hook;

        EXPECT_EQ(Run(hook), 0);

        EXPECT_TRUE(std::filesystem::is_symlink(path)) << "the link was replaced";
        EXPECT_EQ(std::filesystem::read_symlink(path), "real/clip.mp4");
        EXPECT_TRUE(ReadAll(linked) == GeneratedBody(0, kSize)) << ReadAll(linked).size();
        EXPECT_EQ(FolderEntries().size(), 2u) << "the link and the folder, nothing else";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(real),
                                std::filesystem::directory_iterator()),
                  1)
            << "no temporary beside the file";
    }
}

TEST_F(RangeDownload, AFileMadeThroughADanglingLinkIsMadeWhereItPointsAndTheLinkStays) {
    // The name in the folder is a link whose file is still to be made. The
    // first answer is a piece, the next the whole file, which replaces it:
    // the replacement must take the place of the file the link leads to.
    const Answer pieceThenWhole = [](int number, uint64_t) {
        if (number == 1) return Piece(0, 1000, kSize, 1000);
        auto whole = FakeResponse::Generated(kSize);
        whole.ignoreRange = true;
        return whole;
    };
    const std::string real = dir.File("real");
    std::filesystem::create_directory(real);
    const std::string linked = real + "/clip.mp4";
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // (link, its target)
    } cases[] = {
        {"an absolute target", {{path, linked}}},
        {"a relative target", {{path, "real/clip.mp4"}}},
        // The second target is relative to the folder of its own link.
        {"a chain of links", {{path, "real/next"}, {real + "/next", "clip.mp4"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.ClearRequests();
        Route(pieceThenWhole);
        for (const auto& link : c.links) std::filesystem::create_symlink(link.second, link.first);
        Hook hook;

        EXPECT_EQ(Run(hook), 0);

        for (const auto& link : c.links) {
            std::error_code noLink;
            EXPECT_EQ(std::filesystem::read_symlink(link.first, noLink), link.second)
                << link.first << " is no longer the link";
        }
        EXPECT_TRUE(ReadAll(linked) == GeneratedBody(0, kSize)) << ReadAll(linked).size();
        EXPECT_EQ(net.HttpRequests().size(), 2u) << "a piece, then the whole file";
        EXPECT_EQ(FolderEntries().size(), 2u) << "the link and the folder, nothing else";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(real),
                                std::filesystem::directory_iterator()),
                  static_cast<long>(c.links.size()))
            << "the file and the links in its folder, no temporary";
        for (const auto& link : c.links) std::filesystem::remove(link.first);
        std::filesystem::remove(linked);
    }
}

TEST_F(RangeDownload, OnlyAWholeFileReachesItsTotalAndARefusedAnswerReportsNoSize) {
    // A task shows "Finished" the moment done reaches total: that may only
    // happen for a download that then returns 0. An answer that is refused
    // has no size to tell of.
    const auto sizedWhole = [](uint64_t size, int64_t dropAfter) {
        auto r = FakeResponse::Generated(size);
        r.ignoreRange = true;
        r.dropAfterBytes = dropAfter;
        return r;
    };
    FakeResponse nonAuthoritative;
    nonAuthoritative.status = 203;
    nonAuthoritative.body = GeneratedBody(0, 1000);
    const struct {
        const char* name;
        uint64_t onDisk;
        FakeResponse answer;
        int result;
        bool refused;  // the answer is turned away before its body: no size, file untouched
    } cases[] = {
        {"a 203 with a length over a partial file", 500, nonAuthoritative, 2, true},
        {"a 206 whose body runs past its range", 500, Piece(500, 500, 1000, 600), 2, true},
        {"a 206 whose body falls short of its range", 500, Piece(500, 500, 1000, 400), 2, true},
        {"a whole answer of the old size breaks off", 200000, sizedWhole(200000, 100000), 2, false},
        {"a whole answer of the old size completes", 200000, sizedWhole(200000, -1), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.Serve(kHost, "/clip.mp4", c.answer);
        const std::string partial(c.onDisk, 'o');
        WriteAll(path, partial);
        Hook hook;

        EXPECT_EQ(Run(hook), c.result);

        const std::string kept = ReadAll(path);
        if (c.result == 0) {
            EXPECT_TRUE(kept == GeneratedBody(0, c.onDisk)) << kept.size() << " bytes";
        } else {
            EXPECT_TRUE(kept == partial) << kept.size() << " bytes";
        }
        const auto calls = hook.Calls();
        ASSERT_FALSE(calls.empty());
        for (size_t i = 0; i < calls.size(); ++i) {
            const bool atTotal = calls[i].total > 0 && calls[i].done >= calls[i].total;
            EXPECT_EQ(atTotal, c.result == 0 && i + 1 == calls.size())
                << "call " << i << ": (" << calls[i].done << ", " << calls[i].total << ")";
            if (c.refused) {
                EXPECT_EQ(calls[i].total, 0) << "call " << i;
            }
        }
        EXPECT_EQ(calls.back().done, static_cast<double>(kept.size()));
    }
}

}  // namespace
