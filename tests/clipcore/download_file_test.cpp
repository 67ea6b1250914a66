// The download's own file buffer: large writes, and failures that stick
// whether they happen when the buffer fills, at the last flush or at close.
#include "clipcore/download_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A stream whose writes and close behave as a test says (glibc's custom
// streams), recording every write it is handed.
class FakeDisk {
  public:
    // Writes fail once `room` bytes have been taken; the close fails when
    // `closeFails` is set.
    FakeDisk(size_t room, bool closeFails) : room_(room), closeFails_(closeFails) {}

    FILE* Open() {
        const cookie_io_functions_t functions = {nullptr, &FakeDisk::Write, nullptr,
                                                 &FakeDisk::Close};
        return fopencookie(this, "a", functions);
    }

    const std::string& Bytes() const { return bytes_; }
    const std::vector<size_t>& Writes() const { return writes_; }

  private:
    static ssize_t Write(void* cookie, const char* data, size_t length) {
        auto* self = static_cast<FakeDisk*>(cookie);
        self->writes_.push_back(length);
        if (self->bytes_.size() + length > self->room_) return -1;
        self->bytes_.append(data, length);
        return static_cast<ssize_t>(length);
    }
    static int Close(void* cookie) { return static_cast<FakeDisk*>(cookie)->closeFails_ ? -1 : 0; }

    size_t room_;
    bool closeFails_;
    std::string bytes_;
    std::vector<size_t> writes_;
};

std::string Piece(size_t length, char fill) { return std::string(length, fill); }

TEST(DownloadFileTest, PiecesReachTheFileInWritesOfTheWholeBuffer) {
    FakeDisk disk(SIZE_MAX, false);
    DownloadFile file(disk.Open());
    std::string expected;
    for (int i = 0; i < 200; ++i) {  // 200 pieces of 16 KiB: 3.125 MiB
        const std::string piece = Piece(16 * 1024, static_cast<char>('a' + i % 26));
        ASSERT_TRUE(file.Append(piece.data(), piece.size()));
        expected += piece;
    }
    EXPECT_EQ(disk.Writes().size(), 3u) << "three full buffers so far";
    for (size_t write : disk.Writes()) EXPECT_EQ(write, DownloadFile::kBufferSize);

    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(disk.Bytes(), expected) << "a flush hands over every byte appended";
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(disk.Bytes(), expected);
}

TEST(DownloadFileTest, AFailedWriteFailsTheFileWhereverItHappens) {
    const size_t buffer = DownloadFile::kBufferSize;
    const struct {
        const char* name;
        size_t room;      // bytes the disk takes before its writes fail
        bool closeFails;  // the close itself reports an error
        size_t appended;  // bytes appended before the close
        bool appendsOk;   // whether every Append still succeeded
        bool flushOk;     // whether a Flush after the appends succeeds
    } cases[] = {
        {"when the buffer fills", buffer / 2, false, buffer + 1000, false, false},
        {"at the last flush", 0, false, 1000, true, false},
        {"at the close", SIZE_MAX, true, 1000, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDisk disk(c.room, c.closeFails);
        DownloadFile file(disk.Open());
        const std::string bytes = Piece(c.appended, 'x');
        EXPECT_EQ(file.Append(bytes.data(), bytes.size()), c.appendsOk);
        EXPECT_EQ(file.Flush(), c.flushOk);
        EXPECT_FALSE(file.Close());
    }
}

TEST(DownloadFileTest, AFailureSticksAfterTheDiskRecovers) {
    FakeDisk disk(0, false);
    DownloadFile file(disk.Open());
    ASSERT_TRUE(file.Append("abc", 3));
    EXPECT_FALSE(file.Flush());
    // Nothing that follows may hide the hole where "abc" should be.
    EXPECT_FALSE(file.Append("def", 3));
    EXPECT_FALSE(file.Flush());
    EXPECT_FALSE(file.Close());
}

}  // namespace
