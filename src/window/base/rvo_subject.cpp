/*
 * Keeps borrowed observer pointers in a list and passes each, in order, the same message pointer.
 */
#include "src/window/base/rvo_subject.h"

void RvoSubject::AddObserver(RvoObserver* observer) { m_observers.push_back(observer); }

void RvoSubject::RemoveObserver(RvoObserver* observer) { m_observers.remove(observer); }

void RvoSubject::Notify(void* message) {
    for (RvoObserver* observer : m_observers) observer->AcceptMessage(this, message);
}
