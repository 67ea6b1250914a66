// A separate process for the configuration store tests that need one:
//   save-loop PATH    opens the store at PATH, prints "ready" after its first
//                     save and then saves in a loop until it is killed;
//   no-service DIR    stores a proxy password with no Secret Service
//                     reachable, opens the store again in the same run and
//                     prints the password it reads back;
//   open DIR          opens the store in DIR, prints the proxy password it
//                     read and writes the settings back as the exit does;
//   set-password DIR TEXT  opens the store in DIR, makes TEXT the proxy
//                     password and writes the settings back as the exit does;
//   open-loop PATH    opens the store at PATH over and over, as programs
//                     started beside a running one do, and prints "ready"
//                     after the first time; runs until it is killed;
//   save-check PATH N records N progress texts in the first task of the
//                     store at PATH, reads the file back after each save and
//                     prints "lost L of N", L being the saves not found there.
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "src/foundation/app_util.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/file_util.h"

namespace {

int SaveLoop(const wxString& path) {
    DomainConfig config(path);
    config.SetLastProcess("0:start", 0);
    std::printf("ready\n");
    std::fflush(stdout);
    for (unsigned i = 0;; ++i) {
        // Texts of changing length make every save a different size, so a torn
        // file could not pass for a whole one.
        const std::string filler(i % 700, static_cast<char>('a' + i % 26));
        config.SetLastProcess(wxString::Format("%u:%s", i % 100, filler), static_cast<int>(i % 3));
        config.ExchangeInfo(static_cast<int>(i % 2));
    }
}

int NoService(const wxString& dir) {
    kAppSupportDir = dir;
    const wxString path = dir + "/ZARODIVORUZAZ_FREE_VELQ.cfg";
    {
        DomainConfig config(path);
        ProxyInfo proxy;
        proxy.address = "127.0.0.1";
        proxy.port = "3128";
        proxy.username = "me";
        proxy.password = "no-service-secret";
        config.SetLastProxy(proxy);
    }
    DomainConfig again(path);
    std::printf("%s\n", static_cast<const char*>(again.GetLastProxy().password.utf8_str()));
    return 0;
}

int OpenAndPrint(const wxString& dir) {
    kAppSupportDir = dir;
    DomainConfig config(dir + "/ZARODIVORUZAZ_FREE_VELQ.cfg");
    std::printf("%s\n", static_cast<const char*>(config.GetLastProxy().password.utf8_str()));
    std::fflush(stdout);
    return 0;
}

int SetPassword(const wxString& dir, const wxString& password) {
    kAppSupportDir = dir;
    DomainConfig config(dir + "/ZARODIVORUZAZ_FREE_VELQ.cfg");
    ProxyInfo proxy = config.GetLastProxy();
    proxy.password = password;
    config.SetLastProxy(proxy);
    return 0;
}

int OpenLoop(const wxString& path) {
    for (unsigned n = 0;; ++n) {
        // Never destroyed: writing the settings back would be another change
        // to the file, and this process stands only for the openings.
        new DomainConfig(path);
        if (n == 0) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}

int SaveCheck(const wxString& path, unsigned saves) {
    DomainConfig config(path);
    unsigned lost = 0;
    for (unsigned i = 0; i < saves; ++i) {
        const wxString text = wxString::Format("%u:save %u", i % 100, i);
        config.SetLastProcess(text, 0);
        std::string bytes;
        const std::string expected = "Process=\"" + text.utf8_string() + "\"";
        if (!FileUtil::ReadFileBytes(path, bytes) || bytes.find(expected) == std::string::npos) {
            ++lost;
        }
    }
    std::printf("lost %u of %u\n", lost, saves);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer toolkit;
    if (!toolkit.IsOk() || argc < 3) return 2;
    const wxString arg = wxString::FromUTF8(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "set-password") == 0) {
        return SetPassword(arg, wxString::FromUTF8(argv[3]));
    }
    if (argc == 4 && std::strcmp(argv[1], "save-check") == 0) {
        kAppSupportDir = arg.BeforeLast('/');
        return SaveCheck(arg, static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
    }
    if (argc != 3) return 2;
    if (std::strcmp(argv[1], "save-loop") == 0) {
        kAppSupportDir = arg.BeforeLast('/');
        return SaveLoop(arg);
    }
    if (std::strcmp(argv[1], "open-loop") == 0) {
        kAppSupportDir = arg.BeforeLast('/');
        return OpenLoop(arg);
    }
    if (std::strcmp(argv[1], "no-service") == 0) return NoService(arg);
    if (std::strcmp(argv[1], "open") == 0) return OpenAndPrint(arg);
    return 2;
}
