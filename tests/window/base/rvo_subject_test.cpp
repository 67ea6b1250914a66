// The subject hands its message to its observers in the order they were
// added.

#include "src/window/base/rvo_subject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One notification as an observer received it; the two pointers are only compared for identity in
// the tests, never dereferenced.
struct Call {
    std::string observer;
    RvoSubject* subject;
    void* message;
};

// Each AcceptMessage appends one Call to a vector shared by every observer in the fixture, so the
// vector's order is the order in which the subject reached them.
class RecordingObserver : public RvoObserver {
  public:
    RecordingObserver(std::string name, std::vector<Call>* calls)
        : m_name(std::move(name)), m_calls(calls) {}
    void AcceptMessage(RvoSubject* subject, void* message) override {
        m_calls->push_back({m_name, subject, message});
    }

  private:
    std::string m_name;
    std::vector<Call>* m_calls;
};

std::vector<std::string> Names(const std::vector<Call>& calls) {
    std::vector<std::string> names;
    for (const Call& call : calls) names.push_back(call.observer);
    return names;
}

// Member order matters: calls is built before the observers that point at it, and subject,
// declared last, is destroyed before the observers it holds.
class RvoSubjectTest : public testing::Test {
  protected:
    std::vector<Call> calls;
    RecordingObserver first{"first", &calls};
    RecordingObserver second{"second", &calls};
    RvoSubject subject;
};

TEST_F(RvoSubjectTest, NotifyWithoutObserversDoesNothing) {
    int message = 7;
    subject.Notify(&message);
    EXPECT_TRUE(calls.empty());
}

TEST_F(RvoSubjectTest, ObserversHearTheSameSubjectAndMessageInAddingOrder) {
    subject.AddObserver(&second);
    subject.AddObserver(&first);
    int message = 7;
    subject.Notify(&message);
    // ASSERT stops the test on a wrong order or count, before the per-call checks of subject and
    // message below.
    ASSERT_EQ((std::vector<std::string>{"second", "first"}), Names(calls));
    for (const Call& call : calls) {
        EXPECT_EQ(&subject, call.subject);
        EXPECT_EQ(&message, call.message);
    }
}

TEST_F(RvoSubjectTest, AnObserverAddedTwiceHearsTwiceAndIsRemovedEntirely) {
    subject.AddObserver(&first);
    subject.AddObserver(&second);
    subject.AddObserver(&first);
    subject.Notify(nullptr);
    // Duplicates are kept: first is told at both of the positions where it was added.
    EXPECT_EQ((std::vector<std::string>{"first", "second", "first"}), Names(calls));

    calls.clear();
    // One RemoveObserver drops both registrations of first, while second keeps its place.
    subject.RemoveObserver(&first);
    subject.Notify(nullptr);
    EXPECT_EQ(std::vector<std::string>{"second"}, Names(calls));
}

TEST_F(RvoSubjectTest, RemovingAnObserverNeverAddedChangesNothing) {
    subject.AddObserver(&first);
    subject.RemoveObserver(&second);
    subject.Notify(nullptr);
    EXPECT_EQ(std::vector<std::string>{"first"}, Names(calls));
}

TEST_F(RvoSubjectTest, DestroyingTheSubjectLeavesItsObserversAlone) {
    auto shortLived = std::make_unique<RvoSubject>();
    shortLived->AddObserver(&first);
    // reset destroys the subject while first is still registered with it; the check below shows
    // the destruction tells no observer.
    shortLived.reset();
    EXPECT_TRUE(calls.empty()) << "observers are not told";
    // Still a working observer of another subject.
    subject.AddObserver(&first);
    subject.Notify(nullptr);
    EXPECT_EQ(std::vector<std::string>{"first"}, Names(calls));
}

}  // namespace
