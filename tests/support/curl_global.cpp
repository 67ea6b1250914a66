/*
 * Runs libcurl's global set-up once per process, however many tests ask for it.
 */
#include "tests/support/curl_global.h"

#include <curl/curl.h>

#include <mutex>

namespace testsupport {

void EnsureCurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

}  // namespace testsupport
