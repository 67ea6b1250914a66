#include "src/foundation/proxy_password_store.h"

#include <libsecret/secret.h>

#include <map>
#include <mutex>
#include <string>

#include "src/foundation/app_util.h"
#include "src/foundation/file_util.h"

namespace {

const SecretSchema* ProxySchema() {
    static const SecretSchema schema = {"com.calverin.clipgrabber.ProxyPassword",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"product", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"address", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// Passwords that could not reach the Secret Service during this run, by proxy
// address. Guarded by gMemoryMutex.
std::mutex gMemoryMutex;
std::map<wxString, wxString> gInMemory;

void LogNoService(const char* what, const GError* error) {
    FileUtil::WriteToLogFile(wxString::Format(
        "Secret Service not reachable (%s: %s); the proxy password is kept in memory for this "
        "run only\n",
        what, error != nullptr && error->message != nullptr ? error->message : "unknown error"));
}

void KeepInMemory(const wxString& address, const wxString& password) {
    std::lock_guard<std::mutex> lock(gMemoryMutex);
    if (password.empty()) {
        gInMemory.erase(address);
    } else {
        gInMemory[address] = password;
    }
}

}  // namespace

const char* ProxyPasswordStore::SchemaName() { return ProxySchema()->name; }

bool ProxyPasswordStore::Save(const wxString& address, const wxString& password) {
    if (password.empty()) {
        Clear(address);
        return true;
    }
    const std::string product = GetProductName().utf8_string();
    const std::string host = address.utf8_string();
    const std::string secret = password.utf8_string();
    const std::string label =
        (GetProductAlias() + " proxy password (" + address + ")").utf8_string();
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(
        ProxySchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
        "product", product.c_str(), "address", host.c_str(), nullptr);
    if (stored) {
        KeepInMemory(address, wxString());
        return true;
    }
    LogNoService("store", error);
    if (error != nullptr) g_error_free(error);
    KeepInMemory(address, password);
    return false;
}

wxString ProxyPasswordStore::Load(const wxString& address) {
    {
        std::lock_guard<std::mutex> lock(gMemoryMutex);
        const auto found = gInMemory.find(address);
        if (found != gInMemory.end()) return found->second;
    }
    const std::string product = GetProductName().utf8_string();
    const std::string host = address.utf8_string();
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(ProxySchema(), nullptr, &error, "product",
                                                product.c_str(), "address", host.c_str(), nullptr);
    if (error != nullptr) {
        LogNoService("lookup", error);
        g_error_free(error);
    }
    if (secret == nullptr) return wxString();
    const wxString password = wxString::FromUTF8(secret);
    secret_password_free(secret);  // wipes the copy before freeing it
    return password;
}

void ProxyPasswordStore::Clear(const wxString& address) {
    KeepInMemory(address, wxString());
    const std::string product = GetProductName().utf8_string();
    const std::string host = address.utf8_string();
    GError* error = nullptr;
    secret_password_clear_sync(ProxySchema(), nullptr, &error, "product", product.c_str(),
                               "address", host.c_str(), nullptr);
    if (error != nullptr) g_error_free(error);  // nothing stored there is nothing to remove
}
