// A name server that never answers, for tests of transfers stuck in a host
// name lookup. The test program moves into a mount namespace of its own at
// the very start of main (EnterPrivateMountNamespace, while it has one
// thread only); a SilentNameServer then binds a UDP port 53 on a loopback
// address, reads every query and answers none, and bind-mounts a resolv.conf
// naming it ("options timeout:30 attempts:1") over /etc/resolv.conf, inside
// that namespace only, for its own lifetime. A lookup of kSilentHost then
// hangs for 30 s; nothing leaves the loopback.
//
//   testsupport::SilentNameServer dns;
//   if (!dns.Ready()) GTEST_SKIP() << dns.Why();
//   ... transfer to "http://" + std::string(testsupport::kSilentHost) + "/x" ...
//   dns.Queries() > 0 once the lookup has begun.
//
// Where the set-up is not possible (not root, no namespaces, a name that
// would not reach the name server) Ready() is false and Why() says why;
// the real /etc/resolv.conf is never touched.
#ifndef TESTS_SUPPORT_SILENT_NAME_SERVER_H
#define TESTS_SUPPORT_SILENT_NAME_SERVER_H

#include <atomic>
#include <string>
#include <thread>

namespace testsupport {

// A host name that is in no hosts file and that no name server answers.
extern const char* const kSilentHost;

// Moves the process into a private mount namespace (no mount propagates to
// the machine). Call it first thing in main: it works only while the
// process has a single thread. Failure is remembered, not fatal: a
// SilentNameServer then reports it.
void EnterPrivateMountNamespace();

class SilentNameServer {
  public:
    SilentNameServer();
    ~SilentNameServer();
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;

    bool Ready() const { return why_.empty(); }
    // Why the server cannot be used; empty when it can.
    const std::string& Why() const { return why_; }
    // The queries that have arrived so far.
    int Queries() const { return queries_.load(); }

  private:
    bool Bind();
    bool MountResolvConf();
    void Serve();

    std::string why_;
    std::string address_;
    std::string folder_;  // holds the resolv.conf that is mounted
    int fd_ = -1;
    bool mounted_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> queries_{0};
    std::thread reader_;
};

}  // namespace testsupport

#endif  // TESTS_SUPPORT_SILENT_NAME_SERVER_H
