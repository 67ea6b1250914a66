// The program as a separate process, answered through the keyboard: it
// starts the browser with the user's environment. Pressing keys on the shared
// X server, these cases run alone (a GUI test program runs serially).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/fake_network.h"
#include "tests/window/toplevel/program_launch.h"

namespace {

namespace fs = std::filesystem;

const char* const kTitle = apptest::kProgramTitle;

using apptest::ReadAll;

// A fresh data home whose configuration points the proxy at the fake network.
class ProgramEnvironment : public testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(home.path().empty()); }

    testsupport::FakeNetwork net;
    apptest::ProgramDataHome home{net.Port()};
};

// Sets an environment variable of this process (nullptr: removes it) for as
// long as it lives; programs launched meanwhile inherit it.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = std::string(old);
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// The program starts the browser (here through its answer to a newer
// version) with the user's environment: the setting that keeps the toolkit
// from probing OpenGL is the program's own and does not reach the browser,
// while the program itself still starts without loading a GL driver.
TEST_F(ProgramEnvironment, ProgramsItStartsGetTheUsersEnvironment) {
    apptest::ServeUpdateReply(net, "9.9.9");
    // A stand-in for xdg-open, first on the search path, writes the GDK_GL it
    // got and its argument.
    const std::string bin = home.path() + "/bin";
    const std::string seen = home.path() + "/seen";
    fs::create_directories(bin);
    std::ofstream(bin + "/xdg-open")
        << "#!/bin/sh\n"
           "printf '%s\\n%s\\n' \"${GDK_GL-<unset>}\" \"$1\" > '"
        << seen << ".part'\nmv '" << seen << ".part' '" << seen << "'\n";
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    ScopedVariable path("PATH", (bin + ":" + std::getenv("PATH")).c_str());

    const struct {
        const char* name;
        const char* userValue;  // nullptr: the user did not set GDK_GL
        std::string browserSees;
    } cases[] = {
        {"not set by the user", nullptr, "<unset>"},
        {"set by the user", "gles", "gles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(seen);
        ScopedVariable gl("GDK_GL", c.userValue);
        apptest::LaunchedProgram program(home.path());
        ASSERT_TRUE(program.WaitForWindow(kTitle, 20000));
        if (c.userValue == nullptr) {
            EXPECT_FALSE(program.Maps("libGLX"));
        }

        // The question about the newer version, answered with its default: Yes.
        ASSERT_TRUE(program.PressReturnInOtherWindow(kTitle, 20000));
        ASSERT_TRUE(apptest::WaitUntil([&] { return fs::exists(seen); }, 20000))
            << "the browser was not started";
        const std::string got = ReadAll(seen);
        EXPECT_EQ(got.substr(0, got.find('\n')), c.browserSees) << got;

        program.CloseWindow();
        const std::optional<int> status = program.WaitExit(20000);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0);
    }
}

}  // namespace
