/*
 * Repeatedly checks a condition and yields to the toolkit's pending events every 5 ms, until the
 * condition holds or the deadline passes.
 */
#include "tests/support/gui_wait.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>

namespace testsupport {

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        // Past the deadline, `done` is asked one last time, so a change made during the final
        // yield still counts.
        if (std::chrono::steady_clock::now() > deadline) return done();
        if (wxTheApp) wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return true;
}

void Settle(int ms) {
    WaitFor([] { return false; }, ms);
}

}  // namespace testsupport
