// Test entry for programs that need the toolkit: starts a wxApp without a main
// loop, turns toolkit assertions into test failures and keeps log messages on
// stderr so that no message box can block a test.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <csignal>
#include <cstring>

#include "tests/support/silent_name_server.h"

namespace {

void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data()
        << " " << msg.utf8_str().data();
}

bool OnlyListing(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Listing needs no display. Ask before gtest takes its own flags out of argv.
    const bool onlyListing = OnlyListing(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (onlyListing) return RUN_ALL_TESTS();

    // The tests send the end signals and expect the program to hear them; a
    // harness started in the background or under nohup hands them down
    // ignored, and the program keeps an ignore it was started with.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
    // Before the toolkit starts its threads: only a single-threaded process
    // can move into a mount namespace of its own.
    testsupport::EnterPrivateMountNamespace();
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    wxTheApp->OnInit();
    wxInitAllImageHandlers();
    wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler(ReportAssert);
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
