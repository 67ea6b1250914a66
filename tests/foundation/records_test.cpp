/*
 * Checks the small records the download code shares. VideoInfo must survive copying, assignment
 * and self-assignment with every field intact. DownloadUserData must replace its status only from
 * an expected value and hold 64-bit byte counts in its rate sample. The record must also be usable
 * at the same time by the main thread and a worker. ProxyInfo must start with all four strings
 * empty.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "src/foundation/download_user_data.h"
#include "src/foundation/proxy_info.h"
#include "src/foundation/video_info.h"

namespace {

// Every field gets a distinct, non-empty value, so a field lost in a copy shows up as a mismatch
// in ExpectSame.
VideoInfo Filled() {
    VideoInfo info;
    info.Website = "http://www.youtube.com/watch?v=abc";
    info.Name = "Title";
    info.Image = "/tmp/1.jpeg";
    info.Url = "http://media/abc";
    info.Type = "MP4 360P(1)";
    info.Suffix = ".mp4";
    info.Output = "/home/u/Videos";
    info.Process = "42:Pause";
    return info;
}

void ExpectSame(const VideoInfo& a, const VideoInfo& b) {
    EXPECT_EQ(a.Website, b.Website);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Image, b.Image);
    EXPECT_EQ(a.Url, b.Url);
    EXPECT_EQ(a.Type, b.Type);
    EXPECT_EQ(a.Suffix, b.Suffix);
    EXPECT_EQ(a.Output, b.Output);
    EXPECT_EQ(a.Process, b.Process);
}

TEST(VideoInfoRecord, CopyAssignmentAndSelfAssignmentKeepEveryField) {
    const VideoInfo original = Filled();
    VideoInfo copy(original);
    ExpectSame(copy, original);
    VideoInfo assigned;
    assigned = original;
    ExpectSame(assigned, original);
    // Assigning through a reference to the same object is the self-assignment case, and it must
    // leave all eight fields as they were.
    VideoInfo& alias = assigned;
    assigned = alias;
    ExpectSame(assigned, original);
}

// ReplaceStatus compares and swaps: it returns true and changes the status only when the current
// status equals the first argument. With "Pause" it returns false and leaves the status alone.
TEST(DownloadUserDataRecord, StatusReplacementHappensOnlyFromTheExpectedStatus) {
    DownloadUserData data;
    data.SetStatus("Downloading");
    EXPECT_TRUE(data.ReplaceStatus("Downloading", "Finished"));
    data.SetStatus("Pause");
    EXPECT_FALSE(data.ReplaceStatus("Downloading", "Finished"));
    EXPECT_EQ(data.GetStatus(), "Pause");
}

// 6000000000 does not fit in 32 bits, so a narrower bytes field would not read back equal. A time
// of 0 marks the empty sample, before any set and after ResetLastSample.
TEST(DownloadUserDataRecord, RateSampleHoldsByteCountsBeyondFourGigabytes) {
    DownloadUserData data;
    EXPECT_EQ(data.GetLastSample().time, 0);
    data.SetLastSample({1399471389, 6000000000LL});
    EXPECT_EQ(data.GetLastSample().bytes, 6000000000LL);
    data.ResetLastSample();
    EXPECT_EQ(data.GetLastSample().time, 0);
    EXPECT_EQ(data.GetLastSample().bytes, 0);
}

// The main thread pauses (status, reset sample) while the worker reports
// progress (sample, rate text, status check). A sample is never seen torn and
// the strings are never half written; the ThreadSanitizer build checks the
// accesses themselves.
TEST(DownloadUserDataRecord, MainThreadAndWorkerShareTheRecordWithoutTearing) {
    DownloadUserData data;
    data.SetStatus("Downloading");
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};

    std::thread worker([&] {
        for (std::int64_t t = 1; !stop.load(); ++t) {
            // Each sample the worker writes has bytes equal to three times time, and the main
            // thread's reset writes 0 and 0, which also fits. A read that breaks the rule would
            // mix two writes.
            data.SetLastSample({t, t * 3});
            data.SetSpeedText(wxString::Format("%lld KB/s", static_cast<long long>(t)));
            const DownloadUserData::RateSample sample = data.GetLastSample();
            if (sample.bytes != sample.time * 3) ++torn;
            const wxString status = data.GetStatus();
            if (status != "Downloading" && status != "Pause") ++torn;
            (void)data.row.load();
            (void)data.removed.load();
        }
    });
    for (int i = 0; i < 20000; ++i) {
        data.SetStatus(i % 2 ? "Pause" : "Downloading");
        data.ResetLastSample();
        data.row = i;
        const wxString text = data.GetSpeedText();
        if (!text.empty() && !text.EndsWith(" KB/s")) ++torn;
    }
    // removed is set before stop, so the worker may read it on its last passes and the final check
    // sees the main thread's write.
    data.removed = true;
    stop = true;
    worker.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_TRUE(data.removed.load());
}

TEST(ProxyInfoRecord, DefaultIsNoProxy) {
    const ProxyInfo proxy;
    EXPECT_TRUE(proxy.address.empty() && proxy.port.empty() && proxy.username.empty() &&
                proxy.password.empty());
}

}  // namespace
