// Shared pieces of the transfer tests: a scratch folder, whole-file reads and
// writes, and a progress hook that records what it is told.
#ifndef TESTS_CLIPCORE_TRANSFER_FIXTURE_H
#define TESTS_CLIPCORE_TRANSFER_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "clipcore/clipcore.h"
#include "tests/support/curl_global.h"
#include "tests/support/fake_network.h"

namespace transfertest {

class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "clipcore-test-XXXXXX").string();
        if (::mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("no scratch folder");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A progress hook that records every call and answers through `answer`
// (0 when unset).
struct Hook {
    struct Call {
        double done;
        double total;
    };
    std::mutex mutex;
    std::vector<Call> calls;
    std::function<int(double done, double total, int callNumber)> answer;

    static int Callback(void* user, double done, double total, int reserved) {
        auto* self = static_cast<Hook*>(user);
        EXPECT_EQ(reserved, 0);
        std::function<int(double, double, int)> answer;
        int number;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->calls.push_back({done, total});
            number = static_cast<int>(self->calls.size());
            answer = self->answer;
        }
        return answer ? answer(done, total, number) : 0;
    }
    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
};

// A fake network with a proxy record of kind 1 pointing at it.
class NetTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testsupport::EnsureCurlGlobalInit(); }

    testsupport::FakeNetwork net;
    testsupport::FakeProxyData proxy{net};
    ScratchDir dir;
};

}  // namespace transfertest

#endif  // TESTS_CLIPCORE_TRANSFER_FIXTURE_H
