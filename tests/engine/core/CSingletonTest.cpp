/*
 * Checks how objects reached through CSingleton are created, found again and torn down. Teardown
 * happens at process exit, so the death tests run their statement in a child process that ends
 * with std::exit, and match what it printed to stderr. One instance per type lasts for the whole
 * process, which is why the tests use separate types or numbers.
 */
#include "engine/core/CEngineLog.h"
#include "engine/core/CRandom.h"
#include "engine/core/CSingleton.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace corvado;

namespace {

// Each N is a type of its own and so has its own instance; the number identifies it in the output
// of its destructor.
template <int N>
struct Service : public virtual IReferenceCounted {
    static Service& Instance() { return CSingleton<Service>::Instance(); }
    ~Service() override { std::fprintf(stderr, "destroyed %d\n", N); }
};

// Reaches its own accessor from its constructor.
struct SelfReaching : public virtual IReferenceCounted {
    static SelfReaching& Instance() { return CSingleton<SelfReaching>::Instance(); }
    SelfReaching()
    {
        // Publishing first lets the accessor on the next line find this object while its
        // constructor is still running.
        CSingleton<SelfReaching>::publish(this);
        seenFromInside = &Instance();
    }
    SelfReaching* seenFromInside = nullptr;
};

// Has no reference count, which shows that CSingleton also takes types that do not derive from
// IReferenceCounted.
struct Plain {
    static Plain& Instance() { return CSingleton<Plain>::Instance(); }
    int value = 42;
};

// Runs as an exit handler, where an escaping exception would end the process through
// std::terminate, so the expected one is caught. The second attempt shows that the access throws
// again, not just once.
void useAfterExit()
{
    try {
        CRandom::Instance();
        std::fprintf(stderr, "random alive\n");
    } catch (const std::logic_error& e) {
        std::fprintf(stderr, "random: %s\n", e.what());
    }
    try {
        CRandom::Instance();
    } catch (const std::logic_error& e) {
        std::fprintf(stderr, "again: %s\n", e.what());
    }
    // The log is made anew: its level is 0, not the 2 that was set before exit.
    CEngineLog& log = CEngineLog::Instance();
    std::fprintf(stderr, "log level %d\n", log.getLevel());
}

} // namespace

class CSingletonDeathTest : public ::testing::Test {
protected:
    // The threadsafe style starts the test program afresh for the child, so singletons made by
    // earlier tests do not exist in it and cannot disturb the order.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CSingletonDeathTest, DestroyedInReverseOrderOfCreation)
{
    EXPECT_EXIT(
        {
            Service<1>::Instance();
            Service<2>::Instance();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "destroyed 2\ndestroyed 1\n");
    // The same two types created the other way round, to show that the order follows creation and
    // not the type.
    EXPECT_EXIT(
        {
            Service<2>::Instance();
            Service<1>::Instance();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "destroyed 1\ndestroyed 2\n");
}

TEST_F(CSingletonDeathTest, UseAfterExitThrowsButTheLogComesBack)
{
    EXPECT_EXIT(
        {
            // Registered first, so it runs after both services are gone.
            std::atexit(&useAfterExit);
            CRandom::Instance().next();
            CEngineLog::Instance().setLevel(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "random: Dead Reference Detected\nagain: Dead Reference Detected\nlog level 0\n");
}

TEST(CSingleton, OneInstanceAndSelfReachingConstruction)
{
    EXPECT_EQ(&Service<3>::Instance(), &Service<3>::Instance());
    SelfReaching& s = SelfReaching::Instance();
    EXPECT_EQ(&s, s.seenFromInside);
    EXPECT_EQ(&s, &SelfReaching::Instance());
    EXPECT_EQ(42, Plain::Instance().value);
}
