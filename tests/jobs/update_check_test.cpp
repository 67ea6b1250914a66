// The update check against the local fake network: reply reading, proxy use,
// receivers by target name, and ends that still deliver a result.
#include "src/jobs/update_check.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/app.h>

#include <chrono>
#include <cstdio>

#include "src/foundation/domain_option.h"
#include "src/foundation/task_thread.h"
#include "src/jobs/job_thread_start.h"
#include "tests/jobs/job_test_support.h"
#include "tests/support/curl_global.h"
#include "tests/support/fake_network.h"
#include "tests/support/gui_wait.h"
#include "tests/support/silent_name_server.h"

namespace {

using testsupport::FakeResponse;

constexpr const char* kUpdateHost = "updates.example.test";
constexpr const char* kUpdatePath = "/clip-update.xml";

std::string Reply(const std::string& version) {
    return "<?xml version=\"1.0\"?><updates>"
           "<product name=\"Another Program\" version=\"9.9\"/>"
           "<product name=\"Calverin Clip Grabber\" version=\"" +
           version + "\"/></updates>";
}

// A port on 127.0.0.1 that accepts connections (the kernel completes them)
// and never answers.
class SilentServer {
  public:
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd_, 8);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() { close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

bool FailToStart(TaskThread* thread) {
    delete thread;  // what a thread that the system refuses does
    return false;
}

// A thread that starts only when the test says so.
TaskThread* gHeldThread = nullptr;
bool HoldBack(TaskThread* thread) {
    gHeldThread = thread;
    return true;
}

class UpdateCheckTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { testsupport::EnsureCurlGlobalInit(); }

    void SetUp() override {
        net.Serve(kUpdateHost, kUpdatePath, FakeResponse::Text(Reply("2.3"), "text/xml"));
        kOption = new DomainOption();
        kOption->updateUrl = wxString("http://") + kUpdateHost + kUpdatePath;
        SetProxy("127.0.0.1", std::to_string(net.Port()));
        top = new jobtest::ReportCollector(2000);
        wxTheApp->SetTopWindow(top);
        dialog = new jobtest::ReportCollector(1008);
    }

    void TearDown() override {
        SetJobThreadStarter(nullptr);
        SetUpdateCheckLimits(UpdateCheckLimits());
        wxTheApp->SetTopWindow(nullptr);
        jobtest::DestroyWindow(top);
        jobtest::DestroyWindow(dialog);
        delete kOption;
        kOption = nullptr;
    }

    void SetProxy(const std::string& address, const std::string& port, const std::string& user = "",
                  const std::string& password = "") {
        ProxyInfo proxy;
        proxy.address = address;
        proxy.port = port;
        proxy.username = user;
        proxy.password = password;
        kConfig->SetLastProxy(proxy);
    }

    // Runs one check and returns the result its receiver got.
    wxString Check(const char* target, jobtest::ReportCollector* receiver) {
        const size_t before = receiver->updateResults.size();
        StartUpdateCheck(target);
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return receiver->updateResults.size() == before + 1; }, 30000));
        return receiver->updateResults.size() > before ? receiver->updateResults.back()
                                                       : wxString("<none>");
    }

    jobtest::AppFolders folders;
    testsupport::FakeNetwork net;
    jobtest::ReportCollector* top = nullptr;
    jobtest::ReportCollector* dialog = nullptr;
};

TEST_F(UpdateCheckTest, DialogTargetGetsVersionFetchedThroughProxy) {
    EXPECT_EQ(Check("process", dialog), "2.3");
    EXPECT_TRUE(top->updateResults.empty());

    const auto requests = net.HttpRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].host, kUpdateHost);
    EXPECT_EQ(requests[0].Path(), kUpdatePath);
    EXPECT_EQ(requests[0].via, testsupport::Via::kConnect);
}

TEST_F(UpdateCheckTest, OtherTargetNamesGoToTopWindow) {
    // Names are compared exactly: "Process" is not the dialog's name.
    for (const char* target : {"macmain", "Process", ""}) {
        EXPECT_EQ(Check(target, top), "2.3") << target;
    }
    EXPECT_TRUE(dialog->updateResults.empty());
}

TEST_F(UpdateCheckTest, ResultOfMissingReceiverIsDropped) {
    // No window has id 2002; the check still ends and nothing else hears it.
    StartUpdateCheck("winmain");
    EXPECT_EQ(Check("process", dialog), "2.3");
    EXPECT_TRUE(top->updateResults.empty());
}

TEST_F(UpdateCheckTest, SecondCheckReadsOnlyItsOwnReply) {
    EXPECT_EQ(Check("process", dialog), "2.3");
    net.Serve(kUpdateHost, kUpdatePath, FakeResponse::Text(Reply("2.4"), "text/xml"));
    EXPECT_EQ(Check("process", dialog), "2.4");
}

TEST_F(UpdateCheckTest, TwoChecksAtOnceEachDeliverOneResult) {
    StartUpdateCheck("macmain");
    StartUpdateCheck("process");
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return top->updateResults.size() == 1 && dialog->updateResults.size() == 1; },
        30000));
    EXPECT_EQ(top->updateResults, std::vector<wxString>{"2.3"});
    EXPECT_EQ(dialog->updateResults, std::vector<wxString>{"2.3"});
}

TEST_F(UpdateCheckTest, FailedRepliesGiveEmptyResult) {
    struct Case {
        const char* what;
        FakeResponse response;
    };
    const Case cases[] = {
        {"error status", FakeResponse::Error(404)},
        {"malformed XML", FakeResponse::Text("<updates><product a=\"Calverin Clip Grabber\" "
                                             "b=\"2.3\"></updates>")},
        {"no pair for this product",
         FakeResponse::Text(Reply("2.3").replace(Reply("2.3").find("Calverin"), 8, "Other"))},
        {"connection cut", FakeResponse::Generated(4000)},
    };
    for (Case c : cases) {
        if (std::string(c.what) == "connection cut") c.response.dropAfterBytes = 10;
        net.Serve(kUpdateHost, kUpdatePath, c.response);
        EXPECT_EQ(Check("process", dialog), "") << c.what;
    }
}

TEST_F(UpdateCheckTest, ProxyPortWithoutAddressSendsNoRequest) {
    SetProxy("", std::to_string(net.Port()));
    EXPECT_EQ(Check("process", dialog), "");
    EXPECT_TRUE(net.Requests().empty());
}

TEST_F(UpdateCheckTest, ProxyAddressWithoutPortChecksWithoutProxy) {
    kOption->updateUrl = net.DirectUrl(kUpdatePath);
    net.Serve("127.0.0.1", kUpdatePath, FakeResponse::Text(Reply("3.0"), "text/xml"));
    SetProxy("127.0.0.1", "");
    EXPECT_EQ(Check("process", dialog), "3.0");
    const auto requests = net.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].via, testsupport::Via::kDirect);
}

TEST_F(UpdateCheckTest, ProxyCredentialsAreNeverSent) {
    SetProxy("127.0.0.1", std::to_string(net.Port()), "user", "secret");
    EXPECT_EQ(Check("process", dialog), "2.3");
    for (const auto& r : net.Requests()) EXPECT_EQ(r.proxyCredentials, "") << r.method;
}

TEST_F(UpdateCheckTest, StalledServerEndsInFailedCheck) {
    SilentServer silent;
    kOption->updateUrl = wxString::Format("http://127.0.0.1:%d%s", silent.port(), kUpdatePath);
    SetProxy("", "");
    UpdateCheckLimits limits;
    limits.connectSeconds = 2;
    limits.lowSpeedSeconds = 1;
    limits.totalSeconds = 4;
    SetUpdateCheckLimits(limits);
    EXPECT_EQ(Check("process", dialog), "");
}

TEST_F(UpdateCheckTest, ACheckUsesWhatItWasGivenAtItsStartWhenTheStoresGoFirst) {
    // The window closes before the check's thread runs: the application's
    // exit deletes the stores, and the check still fetches from the address
    // and through the proxy that were saved when it started.
    SetJobThreadStarter(&HoldBack);
    gHeldThread = nullptr;
    ASSERT_TRUE(StartUpdateCheck("process"));
    ASSERT_NE(gHeldThread, nullptr);
    delete kOption;
    kOption = nullptr;
    DomainConfig* config = kConfig;
    kConfig = nullptr;

    const size_t before = dialog->updateResults.size();
    ASSERT_EQ(gHeldThread->Execute(), wxTHREAD_NO_ERROR);
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return dialog->updateResults.size() == before + 1; }, 30000));
    kConfig = config;
    EXPECT_EQ(dialog->updateResults, std::vector<wxString>{"2.3"});
    const auto requests = net.HttpRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Path(), kUpdatePath);
    EXPECT_EQ(requests[0].via, testsupport::Via::kConnect);
}

TEST_F(UpdateCheckTest, ExitEndsAStalledCheckWithinItsBoundAndDropsItsResult) {
    // The start-up check hangs on a server that never answers while the user
    // closes the program; the application object must not be reached for
    // after exit began.
    SilentServer silent;
    kOption->updateUrl = wxString::Format("http://127.0.0.1:%d%s", silent.port(), kUpdatePath);
    SetProxy("", "");
    ASSERT_TRUE(StartUpdateCheck("process"));
    testsupport::Settle(300);  // connected and waiting for the answer

    const auto start = std::chrono::steady_clock::now();
    // A generous bound: the time it takes is printed, not judged.
    EXPECT_TRUE(EndUpdateChecks(std::chrono::seconds(10)));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("a stalled update check ended %lld ms after exit began\n",
                static_cast<long long>(took.count()));
    testsupport::Settle(300);
    EXPECT_TRUE(dialog->updateResults.empty());
    EXPECT_TRUE(top->updateResults.empty());

    // Checks started afterwards run as before.
    kOption->updateUrl = wxString("http://") + kUpdateHost + kUpdatePath;
    SetProxy("127.0.0.1", std::to_string(net.Port()));
    EXPECT_EQ(Check("process", dialog), "2.3");
}

TEST_F(UpdateCheckTest, ExitEndsACheckStuckInANameLookupBeforeLibcurlIsCleanedUp) {
    // The start-up check waits for a name server that never answers (30 s)
    // while the user closes the program.
    testsupport::SilentNameServer dns;
    if (!dns.Ready()) GTEST_SKIP() << "no silent name server: " << dns.Why();
    kOption->updateUrl = wxString("http://") + testsupport::kSilentHost + kUpdatePath;
    SetProxy("", "");
    ASSERT_TRUE(StartUpdateCheck("macmain"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return dns.Queries() > 0; }));
    testsupport::Settle(1200);  // stuck for a while, not just begun

    std::size_t runningAtRelease = 0;
    bool released = false;
    const bool ended = EndUpdateChecksThenRelease(kUpdateCheckExitWait, [&] {
        released = true;
        runningAtRelease = RunningUpdateChecks();
    });

    EXPECT_TRUE(ended) << "the check ended within the exit's bound";
    EXPECT_TRUE(released);
    EXPECT_EQ(runningAtRelease, 0u) << "libcurl was cleaned up under a running check";
    testsupport::Settle(300);
    EXPECT_TRUE(top->updateResults.empty());
}

TEST_F(UpdateCheckTest, ExitLeavesLibcurlSetUpWhileACheckHasNotEnded) {
    // A check whose thread cannot end within the bound (here: it has not even
    // begun) must not have libcurl cleaned up under it.
    SetJobThreadStarter(&HoldBack);
    gHeldThread = nullptr;
    ASSERT_TRUE(StartUpdateCheck("macmain"));
    ASSERT_NE(gHeldThread, nullptr);
    bool released = false;
    EXPECT_FALSE(
        EndUpdateChecksThenRelease(std::chrono::milliseconds(300), [&] { released = true; }));
    EXPECT_FALSE(released);
    EXPECT_EQ(RunningUpdateChecks(), 1u);

    // Let go, the check ends at its first progress call and delivers nothing.
    ASSERT_EQ(gHeldThread->Execute(), wxTHREAD_NO_ERROR);
    EXPECT_TRUE(EndUpdateChecks(std::chrono::seconds(10)));
    EXPECT_EQ(RunningUpdateChecks(), 0u);
    testsupport::Settle(300);
    EXPECT_TRUE(top->updateResults.empty());
}

TEST_F(UpdateCheckTest, CheckWhoseThreadCannotStartStillReports) {
    SetJobThreadStarter(&FailToStart);
    EXPECT_EQ(Check("process", dialog), "");
    EXPECT_TRUE(net.Requests().empty());
}

}  // namespace
