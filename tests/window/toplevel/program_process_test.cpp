// The program itself, started as a user starts it: from the stage folder,
// with a fresh per-user folder whose configuration points the proxy at a
// local fake network. It shows its main window, checks for updates once
// through that proxy and ends cleanly when the window is closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/fake_network.h"
#include "tests/window/toplevel/program_launch.h"

namespace {


using apptest::kUpdateHost;
const char* const kTitle = apptest::kProgramTitle;

using apptest::ReadAll;

class ProgramProcess : public testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
        ASSERT_FALSE(home.path().empty());
        apptest::ServeUpdateReply(net, "2.1.12");
    }

    size_t UpdateRequests() const { return apptest::UpdateRequests(net); }

    testsupport::FakeNetwork net;
    apptest::ProgramDataHome home{net.Port()};
};

TEST_F(ProgramProcess, ShowsItsWindowChecksForUpdatesOnceAndExitsWhenClosed) {
    apptest::LaunchedProgram program(home.path());
    ASSERT_TRUE(program.WaitForWindow(kTitle, 20000)) << "no window titled " << kTitle;
    ASSERT_TRUE(apptest::WaitUntil([&] { return UpdateRequests() > 0; }, 20000));

    program.CloseWindow();
    const std::optional<int> status = program.WaitExit(20000);
    ASSERT_TRUE(status.has_value()) << "the program did not end after its window was closed";
    EXPECT_EQ(*status, 0);
    // The start-up check ran once, through the saved proxy; nothing else was
    // asked of the network.
    EXPECT_EQ(UpdateRequests(), 1u);
    for (const auto& r : net.Requests()) {
        EXPECT_EQ(r.via, testsupport::Via::kConnect) << r.host << r.target;
        EXPECT_EQ(r.host, kUpdateHost) << r.target;
    }
    // The configuration store wrote itself back on the way out.
    const std::string config = ReadAll(home.ConfigFile());
    EXPECT_NE(config.find("address=\"127.0.0.1\""), std::string::npos) << config;
}

}  // namespace
