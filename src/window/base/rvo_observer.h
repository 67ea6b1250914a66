#pragma once
// The observer side of RvoSubject: a window that wants another window's
// result takes this as a second base.

class RvoSubject;

class RvoObserver {
  public:
    virtual ~RvoObserver() = default;
    // `message` is agreed between the two sides and valid only during the
    // call: copy what is needed.
    virtual void AcceptMessage(RvoSubject* subject, void* message) = 0;
};
