// The caller's hook for the span of one link lookup. A lookup makes several
// requests (pages, probes, the preview, the link service); once the caller
// has answered -1 to any of them the lookup is over for good, so that a
// cancelled lookup sends nothing more, even to a hook that says -1 only once.
#ifndef CLIPCORE_LOOKUP_PROGRESS_H
#define CLIPCORE_LOOKUP_PROGRESS_H

#include "clipcore/clipcore.h"

class LookupProgress {
  public:
    // `hook` may be null: the lookup then reports nothing and is never
    // cancelled.
    LookupProgress(void* user, ProgressCallback hook) : user_(user), hook_(hook) {}
    LookupProgress(const LookupProgress&) = delete;
    LookupProgress& operator=(const LookupProgress&) = delete;

    // What to hand on in place of the caller's user pointer and hook (null
    // when the caller gave no hook).
    void* User() { return hook_ != nullptr ? this : nullptr; }
    ProgressCallback Hook() const { return hook_ != nullptr ? &LookupProgress::Relay : nullptr; }

    // Passes a report on; after a -1 answers -1 itself without asking again.
    static int Relay(void* self, double done, double total, int reserved);

    // Asks, with (0, 0), before a further request: false once the lookup has
    // been cancelled.
    bool MayGoOn();

  private:
    void* user_;
    ProgressCallback hook_;
    bool cancelled_ = false;
};

#endif  // CLIPCORE_LOOKUP_PROGRESS_H
