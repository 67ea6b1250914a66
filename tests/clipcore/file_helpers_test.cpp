// ymtool and the library's file functions built on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "clipcore/vaza_curl.h"
#include "tests/clipcore/transfer_fixture.h"
#include "ymtool/ymtool.h"

namespace {

using transfertest::ReadAll;
using transfertest::ScratchDir;
using transfertest::WriteAll;

TEST(FileHelpers, ExistenceAndSizeOfFilesFoldersAndMissingPaths) {
    ScratchDir dir;
    const std::string file = dir.File("seven.bin");
    WriteAll(file, "1234567");
    const std::string missing = dir.File("missing.bin");
    // An empty name gives the scratch folder's own path, so the checks below can ask about a
    // folder rather than a file.
    const std::string folder = dir.File("");

    EXPECT_NE(YMIsFileExists(file.c_str()), 0);
    EXPECT_EQ(YMGetFileSize(file.c_str()), 7u);
    EXPECT_EQ(HqIsFileExists(file.c_str()), 1);
    EXPECT_EQ(HqGetFileSize(file.c_str()), 7u);

    EXPECT_EQ(YMIsFileExists(missing.c_str()), 0);
    EXPECT_EQ(YMGetFileSize(missing.c_str()), 0u);
    EXPECT_EQ(HqIsFileExists(missing.c_str()), 0);
    EXPECT_EQ(HqGetFileSize(missing.c_str()), 0u);

    // A folder is not a file that a download could resume.
    EXPECT_EQ(YMIsFileExists(folder.c_str()), 0);
    // A null path must also report no file.
    EXPECT_EQ(YMIsFileExists(nullptr), 0);
}

TEST(FileHelpers, SizesBeyondFourGigabytesComeBackWhole) {
    ScratchDir dir;
    const std::string file = dir.File("sparse.bin");
    WriteAll(file, "");
    // 5 × 1073741824 + 3 = 5368709123 bytes, past 2^32 = 4294967296, so a size kept in 32 bits
    // would come back as 1073741827 instead.
    const uint64_t size = 5ULL * 1024 * 1024 * 1024 + 3;
    // Truncate grows the empty file to that length as a sparse file, so no 5 GiB of data is
    // written.
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(size)), 0);
    EXPECT_EQ(YMGetFileSize(file.c_str()), size);
    EXPECT_EQ(HqGetFileSize(file.c_str()), size);
}

TEST(FileHelpers, OpenForAppendCreatesAndAppends) {
    ScratchDir dir;
    const std::string file = dir.File("append.bin");
    // The first "ab+" open must create the file and the second must write after "ab" rather than
    // over it, giving "abcd".
    for (const char* piece : {"ab", "cd"}) {
        FILE* stream = YMfopen(file.c_str(), "ab+");
        ASSERT_NE(stream, nullptr);
        std::fputs(piece, stream);
        std::fclose(stream);
    }
    EXPECT_EQ(ReadAll(file), "abcd");
    // The mode does not create missing parent folders, so opening under a folder that does not
    // exist gives null.
    EXPECT_EQ(YMfopen(dir.File("no/such/folder").c_str(), "ab+"), nullptr);
}

}  // namespace
