#pragma once
// Keeps the proxy password out of the configuration file: it lives in the
// Secret Service (libsecret), under a schema of our own keyed by the product
// name and the proxy address. When no service is reachable the password is
// kept in this process's memory for the rest of the run only, and a log line
// says so; it is never written anywhere in clear.
#include <wx/string.h>

class ProxyPasswordStore {
  public:
    // Stores `password` for the proxy `address`; an empty password removes
    // what is stored for that address. True when the Secret Service holds
    // the password now, false when it is only kept in memory.
    static bool Save(const wxString& address, const wxString& password);
    // The password stored for `address`; empty text when there is none.
    static wxString Load(const wxString& address);
    // The same; when nothing is stored for `address`, a password stored under
    // an address that differs from it only by characters XML cannot hold
    // (older versions stored it under the address as typed, and wrote it to
    // the file without them). `storedUnder` becomes the address it was found
    // under, or `address` when none was found.
    static wxString Load(const wxString& address, wxString* storedUnder);
    // Removes what is stored for `address`.
    static void Clear(const wxString& address);

    // The name of the schema the items are stored under.
    static const char* SchemaName();
};
