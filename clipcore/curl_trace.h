// libcurl's diagnostic trace of a file download, written to stderr without
// the credentials it may carry.
#ifndef CLIPCORE_CURL_TRACE_H
#define CLIPCORE_CURL_TRACE_H

#include <curl/curl.h>

#include <cstddef>

// A CURLOPT_DEBUGFUNCTION: connection events and the request and answer
// header lines, with the authorization headers, the user named in libcurl's
// "auth using ... with user" lines and the user information of addresses
// masked where they stand; that of a proxy address libcurl quotes (the
// environment's or the given one, in any form it takes) whatever characters
// it holds, and all of such an address past its scheme where libcurl cut its
// message short. Body data is left out.
int TraceToStderr(CURL* handle, curl_infotype type, char* data, size_t size, void* userdata);

#endif  // CLIPCORE_CURL_TRACE_H
