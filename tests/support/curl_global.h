// libcurl's global initialisation for test programs: call it before the first
// transfer (SetUpTestSuite or the top of a test). Safe to call from any
// number of tests; the initialisation happens once and is never undone.
#ifndef TESTS_SUPPORT_CURL_GLOBAL_H
#define TESTS_SUPPORT_CURL_GLOBAL_H

namespace testsupport {
void EnsureCurlGlobalInit();
}

#endif  // TESTS_SUPPORT_CURL_GLOBAL_H
