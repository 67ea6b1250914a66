// Downloads one address into one file with VazaCurl::DownloadVideo and
// prints the result code, the bytes on disk and the seconds it took.
//   bench_download URL FILE [--hook]
// With --hook the download gets a progress hook, as the program's downloads
// always do; it only counts its calls and lets the transfer go on.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "clipcore/vaza_curl.h"

namespace {

int CountCall(void* user, double, double, int) {
    ++*static_cast<unsigned long*>(user);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool withHook = argc == 4 && std::strcmp(argv[3], "--hook") == 0;
    if (argc != 3 && !withHook) {
        std::fprintf(stderr, "usage: %s URL FILE [--hook]\n", argv[0]);
        return 64;
    }
    curl_global_init(CURL_GLOBAL_ALL);
    unsigned long calls = 0;
    const auto start = std::chrono::steady_clock::now();
    const int result = VazaCurl::DownloadVideo(argv[1], argv[2], 0, nullptr, &calls,
                                               withHook ? CountCall : nullptr);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::error_code error;
    const auto size = std::filesystem::file_size(argv[2], error);
    std::printf("result %d bytes %llu seconds %.3f hook calls %lu\n", result,
                static_cast<unsigned long long>(error ? 0 : size), took.count(), calls);
    curl_global_cleanup();
    return result;
}
