#pragma once
// The proxy record that the jobs hand to the library, built from the saved
// proxy settings for each request and released right after it.
#include "clipcore/clipcore.h"

// A C-allocated ProxyData of kind 1 whose four texts are C-allocated copies
// of the ASCII form of the saved address, port, user name and password (empty
// texts when nothing is saved). Null when the copies cannot be made; the
// caller then passes no proxy.
ProxyData* NewJobProxyData();
// Releases a record from NewJobProxyData with its texts; null is allowed.
void FreeJobProxyData(ProxyData* proxy);
