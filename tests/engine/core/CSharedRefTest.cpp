/*
 * Pins down the reference-counting rules: a new object starts at one, a CSharedRef built from a
 * raw pointer adopts that reference, a copy adds one, and the drop that reaches zero destroys the
 * object. Tracked raises a counter owned by the test when it is destroyed, so a test can tell that
 * an object is gone without touching it. The last test checks that one thread can nest locks on a
 * CMutex.
 */
#include "engine/core/CMutex.h"
#include "engine/core/CSharedRef.h"

#include <gtest/gtest.h>

using namespace corvado;

namespace {

struct Tracked : public virtual IReferenceCounted {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    // Points at a variable of the test, which must outlive the object because the destructor
    // writes to it.
    int* deaths;
};

struct Other : public virtual IReferenceCounted {};
// Two interfaces over one virtual base share one count.
struct Both : public Tracked, public Other {
    explicit Both(int* deaths) : Tracked(deaths) {}
};

} // namespace

TEST(IReferenceCounted, DropReportsTheLastReference)
{
    int deaths = 0;
    Tracked* t = new Tracked(&deaths);
    EXPECT_EQ(1, t->getReferenceCount());
    t->grab();
    // The result is true only for the drop that destroyed the object; after that the pointer must
    // not be used.
    EXPECT_FALSE(t->drop());
    EXPECT_EQ(0, deaths);
    EXPECT_TRUE(t->drop());
    EXPECT_EQ(1, deaths);
}

TEST(IReferenceCounted, InterfacesShareOneCount)
{
    int deaths = 0;
    Both* b = new Both(&deaths);
    static_cast<Other*>(b)->grab();
    EXPECT_EQ(2, static_cast<Tracked*>(b)->getReferenceCount());
    EXPECT_FALSE(static_cast<Tracked*>(b)->drop());
    // The last drop comes through the other interface, yet the virtual destructor still reaches
    // Tracked and counts the death.
    EXPECT_TRUE(static_cast<Other*>(b)->drop());
    EXPECT_EQ(1, deaths);
}

TEST(CSharedRef, AdoptsCopiesAndReleases)
{
    int deaths = 0;
    {
        CSharedRef<Tracked> a(new Tracked(&deaths));
        EXPECT_EQ(1, a->getReferenceCount());
        {
            CSharedRef<Tracked> b = a;
            EXPECT_EQ(2, a->getReferenceCount());
        }
        EXPECT_EQ(1, a->getReferenceCount());
        EXPECT_EQ(0, deaths);
    }
    EXPECT_EQ(1, deaths);
}

TEST(CSharedRef, AssignmentKeepsCountsRight)
{
    int deaths = 0;
    CSharedRef<Tracked> a(new Tracked(&deaths));
    CSharedRef<Tracked> same = a;
    same = a;  // same object: no change
    EXPECT_EQ(2, a->getReferenceCount());

    CSharedRef<Tracked>& alias = a;
    a = alias;  // self-assignment
    EXPECT_EQ(2, a->getReferenceCount());

    same = nullptr;
    EXPECT_EQ(1, a->getReferenceCount());

    CSharedRef<Tracked> b(new Tracked(&deaths));
    a = b;  // the first object loses its last reference
    // Both objects raise the same counter, so 1 means that the first is gone and the second is
    // still alive.
    EXPECT_EQ(1, deaths);
    EXPECT_EQ(2, b->getReferenceCount());

    CSharedRef<Tracked> empty;
    EXPECT_TRUE(empty.isNull());
    empty = empty;
    EXPECT_FALSE(static_cast<bool>(empty));
}

TEST(CSharedRef, AssigningAnObjectItsOwnOwnerIsSafe)
{
    // Holder owns the only reference to next; assigning next's content over the
    // holder's own slot must grab before it drops.
    struct Node : public virtual IReferenceCounted {
        CSharedRef<Node> next;
    };
    CSharedRef<Node> head(new Node);
    head->next = CSharedRef<Node>(new Node);
    head = head->next;  // the old head dies while its field is being read
    // The second node goes from 1 to 2 when head grabs it, and back to 1 when the old head dies
    // and takes its next field along.
    EXPECT_EQ(1, head->getReferenceCount());
    EXPECT_TRUE(head->next.isNull());
}

TEST(CSharedRef, ShareGrabsAndReleaseHandsTheReferenceOver)
{
    int deaths = 0;
    Tracked* raw = new Tracked(&deaths);
    {
        // Unlike the constructor, share() adds a reference, so the raw pointer's own one is still
        // owed after the scope ends.
        CSharedRef<Tracked> shared = CSharedRef<Tracked>::share(raw);
        EXPECT_EQ(2, raw->getReferenceCount());
    }
    EXPECT_EQ(1, raw->getReferenceCount());
    CSharedRef<Tracked> owner(raw);
    // release() empties the reference without dropping, so the caller now owes the drop.
    Tracked* out = owner.release();
    EXPECT_TRUE(owner.isNull());
    EXPECT_TRUE(out->drop());
    EXPECT_EQ(1, deaths);
}

TEST(CSharedRef, ConvertsToABaseInterface)
{
    int deaths = 0;
    CSharedRef<Both> both(new Both(&deaths));
    CSharedRef<Other> other = both;
    EXPECT_EQ(2, both->getReferenceCount());
    // The object lives on through its other interface until that reference goes too.
    both.reset();
    EXPECT_EQ(0, deaths);
    other.reset();
    EXPECT_EQ(1, deaths);
}

TEST(CMutex, IsRecursive)
{
    CSharedRef<CMutex> m(new CMutex);
    m->lock();
    // A mutex that was not recursive could block here for good, as the same thread already holds
    // it.
    m->lock();
    m->unlock();
    m->unlock();
    // Declared after m, so it is destroyed first, while the mutex it was given still exists.
    CMutexLock hold(*m);
    SUCCEED();
}
