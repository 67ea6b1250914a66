#pragma once
// A minimal subject: hands an untyped message to every registered observer,
// in the order they were added.

#include <list>

#include "src/window/base/rvo_observer.h"

class RvoSubject {
  public:
    RvoSubject() = default;
    // The observers are neither told nor destroyed.
    virtual ~RvoSubject() = default;

    // No duplicate test: an observer added twice is called twice.
    void AddObserver(RvoObserver* observer);
    // Removes every entry of `observer`.
    void RemoveObserver(RvoObserver* observer);
    // Calls AcceptMessage(this, message) on each observer, synchronously.
    // An observer must not add or remove observers from inside that call.
    virtual void Notify(void* message);

  private:
    std::list<RvoObserver*> m_observers;  // not owned
};
