/*
 * Passes each report to the caller's hook and keeps a -1, so later reports and MayGoOn stop
 * without asking again.
 */
#include "clipcore/lookup_progress.h"

int LookupProgress::Relay(void* self, double done, double total, int reserved) {
    auto& lookup = *static_cast<LookupProgress*>(self);
    if (lookup.cancelled_) return -1;
    const int answer = lookup.hook_(lookup.user_, done, total, reserved);
    if (answer == -1) lookup.cancelled_ = true;
    return answer;
}

bool LookupProgress::MayGoOn() { return hook_ == nullptr || Relay(this, 0, 0, 0) != -1; }
