/*
 * Tests a timer manager whose clock advances by the milliseconds handed to update(), so due times
 * are exact numbers and no real time passes. A registered Probe gets onTimer() for each due time
 * reached, and its next due time is the last one plus the period it has after the call. Callbacks
 * may add, remove, move or disable things during an update: a removed one gets no more calls at
 * once, but its reference is released in a sweep at the end. Reference counts show who holds a
 * probe, normally the test and one manager.
 */
#include "engine/core/CTimersManager.h"

#include "engine/core/CEventSystem.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimerCallback.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace corvado;

namespace {

// Records every call; the body, when set, decides the answer.
class Probe : public CTimerCallback {
public:
    explicit Probe(u32 periodMs, bool* destroyedFlag = nullptr) : destroyed(destroyedFlag) { setPeriodMs(periodMs); }
    ~Probe() override
    {
        if (destroyed)
            *destroyed = true;
    }

    bool onTimer(u32 periodMs) override
    {
        periods.push_back(periodMs);
        // Without a body the probe stays registered; an answer of false takes it off the manager.
        return body ? body() : true;
    }
    size_t calls() const { return periods.size(); }

    std::vector<u32> periods;
    // The bodies capture the test's locals by reference, so a body must not be called once those
    // are gone.
    std::function<bool()> body;
    bool* destroyed;
};

CSharedRef<Probe> probe(u32 periodMs)
{
    // Adopts the first reference, so an unregistered probe has a count of 1 and a registered one
    // 2.
    return CSharedRef<Probe>(new Probe(periodMs));
}

} // namespace

TEST(CTimersManager, PeriodTwentyOverSixtyFiveMsCallsThreeTimes)
{
    CTimersManager timers;
    auto p = probe(20);
    timers.add(p.get());
    EXPECT_EQ(&timers, p->getManager());
    EXPECT_EQ(2, p->getReferenceCount());

    // The due times 20, 40 and 60 are made up in one update, and each call gets the period, not
    // the 65 ms that passed.
    timers.update(65);
    EXPECT_EQ((std::vector<u32>{20, 20, 20}), p->periods);
    // Next due at 80.
    timers.update(14);
    EXPECT_EQ(3u, p->calls());
    timers.update(1);
    EXPECT_EQ(4u, p->calls());
}

TEST(CTimersManager, PeriodZeroRunsOncePerUpdate)
{
    CTimersManager timers;
    auto p = probe(0);
    timers.add(p.get());
    // An update of 0 ms still calls, and one of 250 ms calls only once: period 0 has no catching
    // up.
    for (u32 elapsed : {0u, 0u, 250u})
        timers.update(elapsed);
    EXPECT_EQ((std::vector<u32>{0, 0, 0}), p->periods);
}

TEST(CTimersManager, ThePeriodAfterACallSetsTheNextDueTime)
{
    CTimersManager timers;
    auto p = probe(10);
    p->body = [&] {
        p->setPeriodMs(50);
        return true;
    };
    timers.add(p.get());
    // Called at 10 with 10; next due 60, not 20.
    timers.update(59);
    EXPECT_EQ((std::vector<u32>{10}), p->periods);
    timers.update(1);
    // The second call is passed 50, the period set during the first.
    EXPECT_EQ((std::vector<u32>{10, 50}), p->periods);
}

TEST(CTimersManager, LeavingDuringItsOwnCallEndsTheCatchUp)
{
    // Either way of leaving: answering false, or removing itself.
    for (bool byAnswer : {true, false}) {
        SCOPED_TRACE(byAnswer ? "answer false" : "remove");
        CTimersManager timers;
        auto p = probe(20);
        p->body = [&] {
            if (byAnswer)
                return false;
            timers.remove(p.get());
            return true;
        };
        timers.add(p.get());
        // 100 ms would cover five due times; leaving in the first call cancels the other four.
        timers.update(100);
        EXPECT_EQ(1u, p->calls());
        // Released at the end of that update.
        EXPECT_EQ(nullptr, p->getManager());
        EXPECT_EQ(1, p->getReferenceCount());
        timers.update(100);
        EXPECT_EQ(1u, p->calls());
    }
}

TEST(CTimersManager, RemovedAndAddedAgainInsideItsCallKeepsItsDueTime)
{
    CTimersManager timers;
    auto p = probe(20);
    p->body = [&] {
        timers.remove(p.get());
        timers.add(p.get());
        return true;
    };
    timers.add(p.get());
    // Called at 30 for its due time 20; next due 40. A fresh schedule would say 50.
    timers.update(30);
    EXPECT_EQ(1u, p->calls());
    EXPECT_EQ(&timers, p->getManager());
    // Removing and adding again within the call neither loses nor doubles the manager's reference.
    EXPECT_EQ(2, p->getReferenceCount());
    timers.update(10);
    EXPECT_EQ(2u, p->calls());
}

TEST(CTimersManager, AddedDuringAnUpdateStartsWithTheNextOne)
{
    CTimersManager timers;
    auto adder = probe(0);
    auto added = probe(0);
    auto addedAndRemoved = probe(0);
    adder->body = [&] {
        // Adds on the first call only, since this body runs in the second update too.
        if (adder->calls() == 1) {
            timers.add(added.get());
            timers.add(addedAndRemoved.get());
            timers.remove(addedAndRemoved.get());
        }
        return true;
    };
    timers.add(adder.get());
    timers.update(10);
    EXPECT_EQ(0u, added->calls());
    // The manager has already let go of the probe that came and went within one update.
    EXPECT_EQ(1, addedAndRemoved->getReferenceCount());
    timers.update(10);
    EXPECT_EQ(1u, added->calls());
    EXPECT_EQ(0u, addedAndRemoved->calls());
}

TEST(CTimersManager, AReleasedOwnerIsDestroyedByTheNextSweepEvenWhenDisabled)
{
    CTimersManager timers;
    bool destroyed = false;
    Probe* p = new Probe(20, &destroyed);
    timers.add(p);
    // The manager now holds the last reference, so p stays valid only until the next sweep.
    p->drop();
    EXPECT_FALSE(destroyed);
    timers.setEnabled(false);
    // A disabled manager calls nothing but still sweeps, even for 0 ms.
    timers.update(0);
    EXPECT_TRUE(destroyed);
}

TEST(CTimersManager, ADisabledManagerStopsItsCallbacksTogether)
{
    CTimersManager timers;
    auto fast = probe(20);
    auto slow = probe(30);
    timers.add(fast.get());
    timers.add(slow.get());
    // The clock stands at 10, with the fast probe due at 20 and the slow one at 30.
    timers.update(10);

    timers.setEnabled(false);
    EXPECT_FALSE(timers.isEnabled());
    timers.update(500);
    EXPECT_EQ(0u, fast->calls());
    EXPECT_EQ(0u, slow->calls());

    // As if the 500 ms had not passed: the clock resumes at 10.
    timers.setEnabled(true);
    // Now 20, which reaches only the fast probe; the next step to 30 reaches only the slow one, as
    // the fast one is due again at 40.
    timers.update(10);
    EXPECT_EQ(1u, fast->calls());
    EXPECT_EQ(0u, slow->calls());
    timers.update(10);
    EXPECT_EQ(1u, fast->calls());
    EXPECT_EQ(1u, slow->calls());
}

TEST(CTimersManager, DisablingFromInsideACallbackStopsTheRestAtOnce)
{
    CTimersManager timers;
    auto pausing = probe(10);
    auto other = probe(10);
    pausing->body = [&] {
        timers.setEnabled(false);
        return true;
    };
    timers.add(pausing.get());
    timers.add(other.get());
    // The clock is at 30 when the first call, due at 10, disables the manager. Its own due times
    // 20 and 30 are left waiting, and the other probe is not reached at all.
    timers.update(30);
    EXPECT_EQ(1u, pausing->calls());
    EXPECT_EQ(0u, other->calls());

    // Resumed, the other one makes up the time up to the pause.
    pausing->body = nullptr;
    timers.setEnabled(true);
    // Adds no time; the clock is still 30, so the due times 10, 20 and 30 give the other probe its
    // three calls.
    timers.update(0);
    EXPECT_EQ(3u, other->calls());
}

TEST(CTimersManager, ACallbackMovedDuringAnUpdateRunsOnlyOnItsNewManager)
{
    CTimersManager from;
    CTimersManager to;
    auto mover = probe(10);
    auto moved = probe(10);
    mover->body = [&] {
        // The mover was added first and is called first, so this happens while the old manager
        // still has the moved probe ahead of it in the same update.
        moved->setManager(&to);
        return true;
    };
    from.add(mover.get());
    from.add(moved.get());

    from.update(10);
    EXPECT_EQ(1u, mover->calls());
    EXPECT_EQ(0u, moved->calls());
    EXPECT_EQ(&to, moved->getManager());
    // The old manager let go of it in its sweep.
    EXPECT_EQ(2, moved->getReferenceCount());

    mover->body = nullptr;
    from.update(10);
    EXPECT_EQ(0u, moved->calls());
    // The new manager has its own clock, still at 0 when the probe joined, so 10 ms reach its
    // first due time.
    to.update(10);
    EXPECT_EQ(1u, moved->calls());
}

TEST(CTimersManager, ACallbackMovingItselfStopsCatchingUpOnTheOldManager)
{
    CTimersManager from;
    CTimersManager to;
    auto p = probe(10);
    p->body = [&] {
        p->setManager(&to);
        return true;
    };
    from.add(p.get());
    // 50 ms would cover five due times; the move during the first call ends the catching up.
    from.update(50);
    EXPECT_EQ(1u, p->calls());
    EXPECT_EQ(&to, p->getManager());
    EXPECT_EQ(2, p->getReferenceCount());
}

TEST(CTimersManager, TheClockWrapsWithoutSpinning)
{
    CTimersManager timers;
    // Puts the 32-bit clock 16 ms before its wrap, so a period of 20 falls due at 4.
    timers.update(0xFFFFFFF0u);
    auto p = probe(20);
    // Bounded, so that a wrong comparison fails instead of spinning for hours.
    p->body = [&] { return p->calls() < 100; };
    timers.add(p.get()); // due at 4, past the wrap

    // Now 0xFFFFFFF1 with the probe due at 4. A plain comparison of the two numbers would take it
    // for long overdue.
    timers.update(1);
    EXPECT_EQ(0u, p->calls());
    timers.update(19); // now 4
    EXPECT_EQ(1u, p->calls());
    timers.update(19);
    EXPECT_EQ(1u, p->calls());
    timers.update(1); // now 24
    EXPECT_EQ(2u, p->calls());
}

TEST(CTimersManager, ADueTimeBeforeTheWrapIsCalledAfterIt)
{
    CTimersManager timers;
    timers.update(0xFFFFFFE0u);
    auto p = probe(20);
    timers.add(p.get()); // due at 0xFFFFFFF4
    // The opposite case: a plain comparison of 0 with 0xFFFFFFF4 would find the probe not yet due.
    timers.update(0x20); // now 0, 12 ms late
    EXPECT_EQ(1u, p->calls());
    timers.update(8); // due at 8
    EXPECT_EQ(2u, p->calls());
}

TEST(CTimersManager, TheTimeElapsedMessageDrivesIt)
{
    CTimersManager timers;
    auto p = probe(20);
    timers.add(p.get());
    // The manager asks for flow events only, the group that brings it the elapsed time.
    EXPECT_EQ(static_cast<u32>(EEC_FLOW), timers.getEventMask());

    CSharedRef<CEvent> repaint(new CEventRepaint());
    EXPECT_FALSE(IEventHandler::dispatchTo(&timers, EDM_SELF, repaint.get()));
    // 45 ms cover the due times 20 and 40, hence two calls.
    CSharedRef<CEvent> time(new CEventTimeElapsed(45));
    // Never consumed: the other receivers get it too.
    EXPECT_FALSE(IEventHandler::dispatchTo(&timers, EDM_SELF, time.get()));
    EXPECT_EQ(2u, p->calls());
}

TEST(CTimersManager, AnUpdateFromInsideACallbackDoesNothing)
{
    CTimersManager timers;
    auto p = probe(10);
    p->body = [&] {
        // The nested call is ignored together with its 1000 ms; had they counted, the probe would
        // be due again and called more than once.
        timers.update(1000);
        return true;
    };
    timers.add(p.get());
    timers.update(10);
    EXPECT_EQ(1u, p->calls());
}

TEST(CTimersManager, SetManagerMovesACallbackThatOnlyAManagerHolds)
{
    CTimersManager from;
    CTimersManager to;
    bool destroyed = false;
    Probe* p = new Probe(10, &destroyed);
    // Registers from the callback's side, with the same effect as add() on the manager.
    p->setManager(&from);
    p->drop();
    // The old manager's release must not destroy it before the new one takes it.
    p->setManager(&to);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(&to, p->getManager());
    // The old manager's sweep must not release a probe that it no longer holds.
    from.update(10);
    EXPECT_FALSE(destroyed);
    // Only the manager holds it: the sweep lets it go.
    to.update(10);
    EXPECT_TRUE(destroyed);
}

TEST(CTimersManager, DestroyingAManagerUnregistersItsCallbacks)
{
    auto p = probe(10);
    CTimersManager* timers = new CTimersManager();
    timers->add(p.get());
    // This drops the only reference and destroys the manager, which must clear the probe's pointer
    // to it and give back its reference.
    timers->drop();
    EXPECT_EQ(nullptr, p->getManager());
    EXPECT_EQ(1, p->getReferenceCount());
}

TEST(CTimersManager, AManagerReleasedInsideItsOwnUpdateFinishesIt)
{
    CTimersManager* timers = new CTimersManager();
    auto first = probe(10);
    auto second = probe(10);
    first->body = [&] {
        // Gives up the test's only reference while update() is running. The manager has to keep
        // itself alive until the update ends, and the pointer must not be used after update()
        // returns.
        timers->drop();
        return true;
    };
    timers->add(first.get());
    timers->add(second.get());
    timers->update(10);
    // Both called; the manager went away once the update was over.
    EXPECT_EQ(1u, first->calls());
    EXPECT_EQ(1u, second->calls());
    EXPECT_EQ(nullptr, first->getManager());
    EXPECT_EQ(1, second->getReferenceCount());
}
