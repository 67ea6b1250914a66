/*
 * Sets up a local name server that reads DNS queries and answers none, and points this process's
 * resolver at it. EnterPrivateMountNamespace runs first and records in the shared NamespaceState
 * whether both the unshare and the private remount succeeded. Each SilentNameServer then checks
 * that state, the mount namespace of every thread and the lookup configuration. After that it
 * binds a UDP socket, starts its reading thread and bind-mounts a resolv.conf that names its
 * address. Any failing step leaves a reason in why_, and the destructor undoes whatever was made.
 */
#include "tests/support/silent_name_server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testsupport {

const char* const kSilentHost = "video.silent.invalid";

namespace {

constexpr const char* kResolvConf = "/etc/resolv.conf";

// What EnterPrivateMountNamespace achieved, for the servers made later.
struct NamespaceState {
    std::string before;  // the namespace the process started in
    // The reason starts non-empty, so a server made without a call to EnterPrivateMountNamespace
    // reports it; only a fully successful call clears it.
    std::string why = "the test program did not enter a mount namespace of its own at its start";
};

NamespaceState& Namespace() {
    static NamespaceState state;
    return state;
}

std::string LinkTarget(const std::string& path) {
    char target[256];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Empty when every thread of the process lives in a private namespace that is
// not the one the process started in, so a mount reaches nothing else.
std::string NamespaceProblem() {
    const NamespaceState& state = Namespace();
    if (!state.why.empty()) return state.why;
    const std::string own = LinkTarget("/proc/self/ns/mnt");
    // A namespace link equal to the one recorded before unshare means the process never left the
    // namespace it started in.
    if (own.empty() || own == state.before) return "the mount namespace is not a private one";
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) return Errno("cannot list the threads");
    std::string problem;
    // Every entry except . and .. is a thread; any thread whose mount namespace differs from this
    // one fails the check, because the bind mount would not reach it.
    while (dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        const std::string ns =
            LinkTarget(std::string("/proc/self/task/") + entry->d_name + "/ns/mnt");
        if (!ns.empty() && ns != own) problem = "a thread lives outside the private namespace";
    }
    ::closedir(tasks);
    return problem;
}

// Empty when a lookup of kSilentHost asks the name servers of resolv.conf and
// nothing else: the hosts file does not name it and the name service switch
// uses only the hosts file and DNS.
std::string LookupProblem() {
    if (ReadText("/etc/hosts").find(kSilentHost) != std::string::npos)
        return std::string("/etc/hosts names ") + kSilentHost;
    std::istringstream nsswitch(ReadText("/etc/nsswitch.conf"));
    std::string line;
    while (std::getline(nsswitch, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word != "hosts:") continue;
        bool dns = false;
        while (words >> word) {
            if (word == "dns") {
                dns = true;
            } else if (word != "files" && word.front() != '[') {
                return "the hosts line of /etc/nsswitch.conf uses \"" + word +
                       "\", which a local name server cannot stand in for";
            }
        }
        return dns ? std::string() : "the hosts line of /etc/nsswitch.conf does not use DNS";
    }
    return "/etc/nsswitch.conf has no hosts line";
}

}  // namespace

void EnterPrivateMountNamespace() {
    NamespaceState& state = Namespace();
    state.before = LinkTarget("/proc/self/ns/mnt");
    // A failure is stored rather than fatal, so each later server reports it through Why().
    if (::unshare(CLONE_NEWNS) != 0) {
        state.why = Errno("cannot enter a mount namespace of its own (unshare; needs root)");
        return;
    }
    // Without this a mount could propagate back to the machine's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        state.why = Errno("cannot make the mount namespace private");
        return;
    }
    state.why.clear();
}

SilentNameServer::SilentNameServer() {
    why_ = NamespaceProblem();
    if (why_.empty()) why_ = LookupProblem();
    // The thread starts only after a successful bind; if MountResolvConf then fails, why_ makes
    // Ready() false while the thread runs until destruction.
    if (!why_.empty() || !Bind()) return;
    reader_ = std::thread([this] { Serve(); });
    MountResolvConf();
}

SilentNameServer::~SilentNameServer() {
    // Unmounting comes before the folder is removed; if the plain unmount fails, the mount is
    // detached lazily instead.
    if (mounted_ && ::umount2(kResolvConf, 0) != 0) ::umount2(kResolvConf, MNT_DETACH);
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // Serve sees stop_ within its 100 ms poll timeout, so the join is short, and the socket is
    // closed only after the thread has finished.
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
}

bool SilentNameServer::Bind() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        why_ = Errno("no UDP socket");
        return false;
    }
    // An address of its own in 127.53.0.0/16, so that no other name server
    // on this machine is in the way.
    const unsigned seed = static_cast<unsigned>(::getpid());
    for (unsigned attempt = 0; attempt < 64; ++attempt) {
        // n runs from 256 to 64255, so the third octet is 1 to 250. Example: pid 1000 on attempt 0
        // gives n 1256, that is 127.53.4.232. Each EADDRINUSE moves on by 7919, for up to 64
        // attempts; any other error stops the search.
        const unsigned n = (seed + attempt * 7919u) % 64000u + 256u;
        address_ = "127.53." + std::to_string(n / 256) + "." + std::to_string(n % 256);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(53);
        ::inet_pton(AF_INET, address_.c_str(), &addr.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return true;
        if (errno != EADDRINUSE) break;
    }
    why_ = Errno("cannot bind a name server to port 53 of a loopback address");
    return false;
}

bool SilentNameServer::MountResolvConf() {
    std::string pattern = (std::filesystem::temp_directory_path() / "silent-dns-XXXXXX").string();
    if (::mkdtemp(&pattern[0]) == nullptr) {
        why_ = Errno("no folder for the resolv.conf");
        return false;
    }
    folder_ = pattern;
    const std::string file = folder_ + "/resolv.conf";
    // A 30-second timeout with a single attempt keeps a lookup waiting on this one silent server.
    const std::string text = "nameserver " + address_ + "\noptions timeout:30 attempts:1\n";
    std::ofstream(file, std::ios::binary) << text;
    if (::mount(file.c_str(), kResolvConf, nullptr, MS_BIND, nullptr) != 0) {
        why_ = Errno("cannot mount a resolv.conf over /etc/resolv.conf");
        return false;
    }
    mounted_ = true;
    // mounted_ is already set at this point, so the destructor unmounts even when this check
    // fails.
    if (ReadText(kResolvConf) != text) {
        why_ = "/etc/resolv.conf does not read as the mounted one";
        return false;
    }
    return true;
}

void SilentNameServer::Serve() {
    char query[4096];
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        // Each received datagram counts as one query, and none is ever answered.
        if (::poll(&p, 1, 100) <= 0) continue;
        if (::recv(fd_, query, sizeof query, 0) > 0) ++queries_;
    }
}

}  // namespace testsupport
