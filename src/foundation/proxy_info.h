#pragma once
// The saved proxy settings; all empty means no proxy. A plain value: readers
// get copies from the configuration store.
#include <wx/string.h>

class ProxyInfo {
  public:
    ProxyInfo() = default;
    ProxyInfo(const ProxyInfo&) = default;
    ProxyInfo& operator=(const ProxyInfo&) = default;
    ~ProxyInfo() = default;

    wxString address;  // proxy host
    wxString port;     // proxy port as text
    wxString username;
    wxString password;  // kept in the Secret Service, never in the configuration file
};
