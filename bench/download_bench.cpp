// Downloads one address into one file with VazaCurl::DownloadVideo and
// prints the result code, the bytes on disk and the seconds it took.
//   bench_download URL FILE
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "clipcore/vaza_curl.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s URL FILE\n", argv[0]);
        return 64;
    }
    curl_global_init(CURL_GLOBAL_ALL);
    const auto start = std::chrono::steady_clock::now();
    const int result = VazaCurl::DownloadVideo(argv[1], argv[2], 0, nullptr, nullptr, nullptr);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::error_code error;
    const auto size = std::filesystem::file_size(argv[2], error);
    std::printf("result %d bytes %llu seconds %.3f\n", result,
                static_cast<unsigned long long>(error ? 0 : size), took.count());
    curl_global_cleanup();
    return result;
}
