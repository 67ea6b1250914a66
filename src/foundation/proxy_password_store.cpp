/*
 * Keeps each proxy password in the Secret Service, under the schema below and keyed by product
 * name and proxy address, with a process-wide map as the fallback when the service refuses a
 * store. Save writes to the service and drops any memory copy, or keeps the password in memory
 * when the write fails; Clear removes both. Load looks in the memory map first, then in the
 * service. The variant with storedUnder then also searches all of the product's items for an
 * address that XmlSafeText turns into the requested one. The map is shared by all callers and
 * guarded by one mutex.
 */
#include "src/foundation/proxy_password_store.h"

#include <libsecret/secret.h>

#include <map>
#include <mutex>
#include <string>

#include "src/foundation/app_util.h"
#include "src/foundation/file_util.h"
#include "src/foundation/xml_bytes.h"

namespace {

const SecretSchema* ProxySchema() {
    // A function-local static is built once on first call and its address stays valid, since
    // libsecret takes the schema by pointer; the attribute list ends at the entry with a null
    // name.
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
// Keys are addresses exactly as passed; no empty password is ever stored, because KeepInMemory
// erases instead.
std::map<wxString, wxString> gInMemory;

void LogNoService(const char* what, const GError* error) {
    // A null error, or one without a message, is logged as "unknown error".
    FileUtil::WriteToLogFile(wxString::Format(
        "Secret Service not reachable (%s: %s); the proxy password is kept in memory for this "
        "run only\n",
        what, error != nullptr && error->message != nullptr ? error->message : "unknown error"));
}

void KeepInMemory(const wxString& address, const wxString& password) {
    std::lock_guard<std::mutex> lock(gMemoryMutex);
    // Erasing lets a later Find go past memory to the service.
    if (password.empty()) {
        gInMemory.erase(address);
    } else {
        gInMemory[address] = password;
    }
}

// A password the service holds under an address other than `address` that
// XmlSafeText turns into `address`; `storedUnder` becomes that address.
wxString FindAlike(const wxString& address, wxString* storedUnder) {
    const std::string product = GetProductName().utf8_string();
    GError* error = nullptr;
    // SECRET_SEARCH_ALL returns every match rather than the first, and SECRET_SEARCH_UNLOCK asks
    // to unlock locked items so their secrets can be read; only the product is matched, so items
    // under every address come back.
    GList* items = secret_password_search_sync(
        ProxySchema(), static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK),
        nullptr, &error, "product", product.c_str(), nullptr);
    if (error != nullptr) g_error_free(error);  // then there is nothing to find
    wxString found;
    // The loop stops at the first item with a non-empty secret; when none qualifies, storedUnder
    // keeps the value Find gave it.
    for (GList* item = items; item != nullptr && found.empty(); item = item->next) {
        auto* stored = static_cast<SecretRetrievable*>(item->data);
        GHashTable* attributes = secret_retrievable_get_attributes(stored);
        const auto* host = static_cast<const char*>(g_hash_table_lookup(attributes, "address"));
        const wxString under = host != nullptr ? wxString::FromUTF8(host) : wxString();
        g_hash_table_unref(attributes);
        // The exact address was already looked up by Find, so it is skipped; an item qualifies
        // only when XmlSafeText of its stored address equals `address`.
        if (under == address || XmlSafeText(under) != address) continue;
        SecretValue* value = secret_retrievable_retrieve_secret_sync(stored, nullptr, nullptr);
        const gchar* text = value != nullptr ? secret_value_get_text(value) : nullptr;
        if (text != nullptr && text[0] != '\0') {
            found = wxString::FromUTF8(text);
            *storedUnder = under;
        }
        if (value != nullptr) secret_value_unref(value);
    }
    // Frees the list and drops the reference to each item.
    g_list_free_full(items, g_object_unref);
    return found;
}

// The password kept in memory or in the service for `address`; with `alike`,
// when there is none there, one that FindAlike finds.
wxString Find(const wxString& address, bool alike, wxString* storedUnder) {
    *storedUnder = address;
    {
        // Memory wins: a password the service refused during this run is newer than anything the
        // service may still hold.
        std::lock_guard<std::mutex> lock(gMemoryMutex);
        const auto found = gInMemory.find(address);
        if (found != gInMemory.end()) return found->second;
    }
    const std::string product = GetProductName().utf8_string();
    const std::string host = address.utf8_string();
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(ProxySchema(), nullptr, &error, "product",
                                                product.c_str(), "address", host.c_str(), nullptr);
    // A service error ends the lookup empty, without trying FindAlike.
    if (error != nullptr) {
        LogNoService("lookup", error);
        g_error_free(error);
        return wxString();
    }
    // A null result with no error means nothing is stored under the address; the alike search is
    // skipped for an empty address.
    if (secret == nullptr)
        return alike && !address.empty() ? FindAlike(address, storedUnder) : wxString();
    const wxString password = wxString::FromUTF8(secret);
    secret_password_free(secret);  // wipes the copy before freeing it
    return password;
}

}  // namespace

const char* ProxyPasswordStore::SchemaName() { return ProxySchema()->name; }

bool ProxyPasswordStore::Save(const wxString& address, const wxString& password) {
    // An empty password counts as success once Clear has run.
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
        // Drops the memory copy so that later Loads read the service's value instead.
        KeepInMemory(address, wxString());
        return true;
    }
    LogNoService("store", error);
    if (error != nullptr) g_error_free(error);
    // The password is usable for the rest of the run, but Save still reports false.
    KeepInMemory(address, password);
    return false;
}

wxString ProxyPasswordStore::Load(const wxString& address) {
    wxString storedUnder;
    return Find(address, false, &storedUnder);
}

wxString ProxyPasswordStore::Load(const wxString& address, wxString* storedUnder) {
    return Find(address, true, storedUnder);
}

void ProxyPasswordStore::Clear(const wxString& address) {
    // Memory is cleared first, whatever the service then does.
    KeepInMemory(address, wxString());
    const std::string product = GetProductName().utf8_string();
    const std::string host = address.utf8_string();
    GError* error = nullptr;
    secret_password_clear_sync(ProxySchema(), nullptr, &error, "product", product.c_str(),
                               "address", host.c_str(), nullptr);
    if (error != nullptr) g_error_free(error);  // nothing stored there is nothing to remove
}
