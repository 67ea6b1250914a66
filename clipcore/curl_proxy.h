#pragma once
// Applying a proxy record to a transfer handle. The library's own transfers
// and the program's update check both go through this one routine, so that a
// proxy behaves the same for every exchange.
#include <curl/curl.h>

#include "clipcore/clipcore.h"

// No record, or an empty address or port, sets nothing and returns false.
// Otherwise sets "address:port", the credentials when both user name and
// password are given (empty texts included), the proxy kind, and returns true.
bool ApplyCurlProxy(CURL* handle, const ProxyData* proxy);
