#pragma once
// Waiting on the toolkit in tests: let events run until a condition holds.
#include <functional>

namespace testsupport {

// Runs pending events until `done` returns true or `timeoutMs` passes.
// Returns the last value of `done`.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

// Lets pending events run for a short while (for paints and moves to settle).
void Settle(int ms = 100);

}  // namespace testsupport
