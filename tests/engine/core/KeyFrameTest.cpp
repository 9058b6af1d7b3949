/*
 * Runs the KeyFrame animator inside a state on a recording node and checks the node's tint, the
 * journal and the animator's own answers after each step of the clock. A test builds the state as
 * XML, load() parses it and adds it to the node, run() enters it, and tick() sends elapsed time to
 * the clock that drives the animator. The node must have its clock before a state is run, which
 * SetUp() sees to. Reports are read from the journal as whole entries: "N 65 end" and "N 65 loop"
 * come from the animator, "N 67 Run" from the state.
 */
#include "StateTestSupport.h"

#include "engine/core/CEventSystem.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataColor.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/KeyFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvado;
using namespace corvado::fakes;

namespace {

// A state named "Run" holding one KeyFrame whose bag animates TintColor;
// frames is the text of the KeyFrame elements, attributes those of the animator.
std::string tintState(const std::string& frames, const std::string& attributes = "",
                      const std::string& bag = "<color Name=\"TintColor\" Value=\"00000000\"/>")
{
    // The bag is written before the key frames because frames that come ahead of it carry no
    // values. Value0 belongs to the first entry of the bag, Value1 to the second.
    return "<State Name=\"Run\"><Animator Type=\"KeyFrame\" Name=\"K\"" + attributes + "><Properties>" + bag +
           "</Properties>" + frames + "</Animator></State>";
}

// Members are destroyed in reverse order, so the journal and the clock outlive the node and the
// state that use them. Keep them declared first. keyFrame is a plain pointer into the state and is
// good only as long as that state is held.
class KeyFrameTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this function, not the test that called it, so the test body
    // carries on after a failed load.
    void load(const std::string& xml)
    {
        state = readState(xml);
        ASSERT_TRUE(state);
        ASSERT_TRUE(node->addState(state.get()));
        keyFrame = static_cast<KeyFrame*>(state->getAnimator(0));
        ASSERT_NE(nullptr, keyFrame);
        ASSERT_TRUE(keyFrame->isKindOf(KeyFrame::typeId));
    }

    void run() { node->setState(CStringId("Run"), nullptr); }
    // Elapsed-time messages, as the device's frame loop delivers them.
    void tick(u32 times = 1)
    {
        for (u32 i = 0; i < times; ++i) {
            // Each message stands for 20 ms, so tick(5) is 100 ms of animation.
            CSharedRef<CEventTimeElapsed> elapsed(new CEventTimeElapsed(20));
            clock->handleMessage(elapsed.get());
        }
    }
    u32 tint() const { return node->getTintColor().color; }
    // Counts entries equal to the whole text, so a loop report is not taken for an end report.
    size_t count(const std::string& entry) const { return std::count(journal.begin(), journal.end(), entry); }

    Journal journal;
    CSharedRef<CTimersManager> clock{new CTimersManager()};
    RecordingRef node = makeRecordingNode("N", &journal);
    CSharedRef<State> state;
    KeyFrame* keyFrame = nullptr;

    void SetUp() override { node->setStateClock(clock.get()); }
};

TEST_F(KeyFrameTest, TintMovesLinearlyThenHoldsThenJumpsAndReportsOnceAtTheEnd)
{
    // The second key has i="0" and is reached by interpolation: 200 over 100 ms is 40, or 0x28,
    // for each tick. The third has no "i", so the colour before it is held until its time comes.
    load(tintState("<KeyFrame t=\"0\" Value0=\"00000000\"/>"
                   "<KeyFrame t=\"100\" i=\"0\" Value0=\"000000c8\"/>"
                   "<KeyFrame t=\"100\" Value0=\"0000ff00\"/>"));
    run();
    EXPECT_EQ(0x00000000u, tint());
    // The colour after each 20 ms tick: 100 ms of blue rising to 200, held,
    // then the third key frame's green at 200 ms, where it ends.
    const u32 expected[] = {0x28, 0x50, 0x78, 0xa0, 0xc8, 0xc8, 0xc8, 0xc8, 0xc8, 0xff00};
    for (u32 step = 0; step < 10; ++step) {
        SCOPED_TRACE(step + 1);
        tick();
        EXPECT_EQ(expected[step], tint());
        // The end is reported with the tenth tick, at 200 ms, and not with any tick before it.
        EXPECT_EQ(step == 9 ? 1u : 0u, count("N 65 end"));
    }
    EXPECT_EQ(1u, count("N 67 Run"));
    EXPECT_FALSE(keyFrame->isRunning());
    EXPECT_FALSE(keyFrame->isReportPending());

    // Finished: it stays at its last key frame and says nothing more.
    node->setTintColor(video::SColor(0x12345678));
    // The colour just set is in none of the key frames, so an animator that still wrote to its
    // target would be noticed.
    tick(5);
    EXPECT_EQ(0x12345678u, tint());
    EXPECT_EQ(1u, count("N 65 end"));
}

// A tick marks the target only when it sets a value other than the one it set
// before (the first tick after a start always): a held key or an
// interpolation between equal values leaves the picture as it was.
TEST_F(KeyFrameTest, ATickMarksItsTargetOnlyWhenItSetsAnotherValue)
{
    // In the first row the tick at 20 ms marks because it is the first, 40 ms sets true again and
    // marks nothing, 60 ms changes to false and marks, and the rest hold. In the second the jump
    // at 80 ms brings back true, and at 120 ms false returns, each with a mark.
    const struct {
        const char* what;
        std::string state;
        // Whether each 20 ms tick renewed the drawn version.
        std::vector<bool> marked;
    } cases[] = {
        // CanBeHit's setter marks nothing itself: the marks are the animator's.
        {"held keys", tintState("<KeyFrame t=\"0\" Value0=\"true\"/><KeyFrame t=\"60\" Value0=\"false\"/>"
                                "<KeyFrame t=\"60\" Value0=\"false\"/>",
                                "", "<bool Name=\"CanBeHit\" Value=\"true\"/>"),
         {true, false, true, false, false, false}},
        {"a loop back to another value",
         tintState("<KeyFrame t=\"0\" Value0=\"true\"/><KeyFrame t=\"40\" Value0=\"false\"/>"
                   "<KeyFrame t=\"40\" g=\"0\" Value0=\"false\"/>",
                   "", "<bool Name=\"CanBeHit\" Value=\"true\"/>"),
         {true, true, false, true, false, true}},
        {"equal colours interpolated", tintState("<KeyFrame t=\"0\" Value0=\"00000000\"/>"
                                                 "<KeyFrame t=\"200\" i=\"0\" Value0=\"00000000\"/>"),
         {true, false, false, false, false, false}},
        {"a colour rising", tintState("<KeyFrame t=\"0\" Value0=\"00000000\"/>"
                                      "<KeyFrame t=\"200\" i=\"0\" Value0=\"000000c8\"/>"),
         {true, true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Stops the node of the row before and then replaces it, so each row starts with a new
        // target and no earlier animator at work.
        node->stopAllStates(false);
        node = makeRecordingNode("N", &journal);
        node->setStateClock(clock.get());
        load(c.state);
        run();
        for (size_t step = 0; step < c.marked.size(); ++step) {
            SCOPED_TRACE(step + 1);
            // Read right before the tick, so that changes made by loading and starting the state
            // are not counted.
            const u64 before = node->getDrawnVersion();
            tick();
            EXPECT_EQ(c.marked[step], node->getDrawnVersion() != before);
        }
    }
}

TEST_F(KeyFrameTest, BackwardJumpLoopsForeverAndReportsOnlyTheFirstPass)
{
    load(tintState("<KeyFrame t=\"0\" Value0=\"00000000\"/>"
                   "<KeyFrame t=\"100\" i=\"0\" Value0=\"00000064\"/>"
                   "<KeyFrame t=\"100\" g=\"0\" Value0=\"000000c8\"/>"));
    run();
    // Up to 100 in 100 ms, held until 200 ms, where the jump back shows the
    // first key frame again; the second pass is the same.
    const u32 pass[] = {20, 40, 60, 80, 100, 100, 100, 100, 100, 0};
    // Two passes of ten ticks each. The jump happens exactly at 200 ms, so the tenth tick already
    // shows the first key frame and the second pass stays in step with the first.
    for (u32 step = 0; step < 20; ++step) {
        SCOPED_TRACE(step + 1);
        tick();
        EXPECT_EQ(pass[step % 10], tint());
    }
    EXPECT_EQ(1u, count("N 65 loop"));
    EXPECT_EQ(0u, count("N 65 end"));
    // The state counts the first pass as the animator's end; the loop goes on.
    EXPECT_EQ(1u, count("N 67 Run"));
    EXPECT_TRUE(keyFrame->isRunning());
    EXPECT_FALSE(keyFrame->isReportPending());
}

TEST_F(KeyFrameTest, TimeShiftStartsPartWayIn)
{
    load(tintState("<KeyFrame t=\"0\" Value0=\"00000000\"/>"
                   "<KeyFrame t=\"100\" i=\"0\" Value0=\"00000064\"/>"
                   "<KeyFrame t=\"400\" i=\"0\" Value0=\"000000f0\"/>",
                   " TimeShift=\"250\""));
    EXPECT_EQ(250, keyFrame->getTimeShift());
    run();
    // 150 of the second segment's 400 ms: 100 + 0.375 * 140.
    EXPECT_EQ(152u, tint());
    // The time includes the shift and has passed the key at 100 ms but not the one at 500 ms, so
    // the current key is 1.
    EXPECT_EQ(250, keyFrame->getTime());
    EXPECT_EQ(1u, keyFrame->getCurrentKey());
    tick(1);
    EXPECT_EQ(270, keyFrame->getTime());
}

TEST_F(KeyFrameTest, StopWithJumpShowsTheLastKeyFrameWithoutReporting)
{
    load(tintState("<KeyFrame t=\"0\" Value0=\"00000000\"/>"
                   "<KeyFrame t=\"100\" i=\"0\" Value0=\"000000c8\"/>"
                   "<KeyFrame t=\"100\" i=\"0\" Value0=\"0000ff00\"/>"));
    run();
    tick(2);
    EXPECT_EQ(0x50u, tint());
    // After 40 ms the tint is 0x50. The jump goes straight to the last key's green, past the 0xc8
    // of the key between.
    EXPECT_FALSE(keyFrame->stop(true, false));
    EXPECT_EQ(0xff00u, tint());
    // The animator is off the clock after the stop, which is why the 400 ms that follow change
    // nothing.
    EXPECT_EQ(nullptr, keyFrame->getManager());
    EXPECT_EQ(0u, count("N 65 end"));
    tick(20);
    EXPECT_EQ(0xff00u, tint());
}

TEST_F(KeyFrameTest, DurationCountsTheFirstKeyFrameButTheRunDoesNot)
{
    // An "i" other than 0 and -1 holds.
    load(tintState("<KeyFrame t=\"40\" Value0=\"00000000\"/>"
                   "<KeyFrame t=\"100\" i=\"5\" Value0=\"00000064\"/>"
                   "<KeyFrame t=\"100\" Value0=\"000000c8\"/>"));
    // 40 + 100 + 100 ms. The first key's 40 ms are left out when running, so the second key shows
    // at 100 ms, the fifth tick, and the end comes at 200 ms, the tenth.
    EXPECT_EQ(240, keyFrame->getDuration());
    // The 5 from the file is stored as -1, the value for holding.
    EXPECT_EQ(-1, keyFrame->getKeyInterpolation(1));
    run();
    tick(4);
    EXPECT_EQ(0u, tint());
    tick(1);
    EXPECT_EQ(0x64u, tint());
    tick(4);
    EXPECT_EQ(0u, count("N 65 end"));
    tick(1);
    EXPECT_EQ(0xc8u, tint());
    EXPECT_EQ(1u, count("N 65 end"));
}

TEST_F(KeyFrameTest, PropertiesTheTargetLacksAreLeftOut)
{
    // Value0 belongs to a property the node does not have. The colour must still be taken from
    // Value1: skipping the first entry may not shift the others. Half of 0x50 is 0x28 after 20 of
    // 40 ms.
    load(tintState("<KeyFrame t=\"0\" Value0=\"1\" Value1=\"00000000\"/>"
                   "<KeyFrame t=\"40\" i=\"0\" Value0=\"5\" Value1=\"00000050\"/>",
                   "", "<float Name=\"Nonexistent\" Value=\"0\"/><color Name=\"TintColor\" Value=\"0\"/>"));
    run();
    tick();
    EXPECT_EQ(0x28u, tint());
    tick();
    EXPECT_EQ(0x50u, tint());
    EXPECT_EQ(1u, count("N 65 end"));
}

TEST_F(KeyFrameTest, CloneStartsWithoutTimeShiftAndSharesTheKeyValues)
{
    load(tintState("<KeyFrame t=\"0\" Value0=\"00000000\"/><KeyFrame t=\"100\" i=\"0\" Value0=\"000000c8\"/>",
                   " Period=\"40\" TimeShift=\"100\""));
    CSharedRef<Base> copy(keyFrame->clone(nullptr, nullptr));
    ASSERT_TRUE(copy->isKindOf(KeyFrame::typeId));
    KeyFrame* clone = static_cast<KeyFrame*>(copy.get());
    EXPECT_EQ(0, clone->getTimeShift());
    EXPECT_EQ(40u, clone->getPeriodMs());
    EXPECT_EQ(keyFrame->getName(), clone->getName());
    EXPECT_EQ(nullptr, clone->getListener());
    ASSERT_EQ(2u, clone->getKeyFrameCount());
    // Both animators point to the same value object, so a change made inside it through one would
    // show in the other. The bag, compared next, is a separate object.
    EXPECT_EQ(keyFrame->getKeyValue(1).get(), clone->getKeyValue(1).get());
    EXPECT_NE(keyFrame->getPropertyBag(), clone->getPropertyBag());
    EXPECT_EQ(100u, clone->getKeyTime(1));
}

TEST_F(KeyFrameTest, UnsoundAttributesAreMadeSafe)
{
    // Made before load(), since the messages are written while the state is read and set up.
    LogCapture log;
    // A jump past the end, a period of 0 and a negative time shift.
    load(tintState("<KeyFrame t=\"0\" Value0=\"00000000\"/><KeyFrame t=\"60\" g=\"7\" Value0=\"00000030\"/>",
                   " Period=\"0\" TimeShift=\"-50\""));
    // Only keys 0 and 1 exist, so the jump to 7 is dropped and the animation ends after the last
    // key.
    EXPECT_EQ(-1, keyFrame->getKeyGoto(1));
    EXPECT_EQ(1u, keyFrame->getPeriodMs());
    EXPECT_EQ(0, keyFrame->getTimeShift());
    EXPECT_TRUE(log.contains("jump to a key frame that does not exist"));
    EXPECT_TRUE(log.contains("period below 1 ms"));
    run();
    // 1 ms per tick: 60 ticks finish it.
    for (u32 i = 0; i < 59; ++i)
        clock->update(1);
    // After 59 ms one is still missing. With the period raised to 1 ms, each update of 1 ms moves
    // the animator on, and the 60th ends it.
    EXPECT_EQ(0u, count("N 65 end"));
    clock->update(1);
    EXPECT_EQ(1u, count("N 65 end"));
    EXPECT_EQ(0x30u, tint());
}

TEST_F(KeyFrameTest, LoopOfSegmentsWithoutTimeDoesNotHang)
{
    // The jump leads back over 0 ms, so a loop that went on until the elapsed time was used up
    // would never return. Each tick has to come back, the loop is reported once, and the animator
    // stays on the clock.
    load(tintState("<KeyFrame t=\"0\" Value0=\"00000000\"/><KeyFrame t=\"0\" g=\"0\" Value0=\"00000030\"/>"));
    run();
    tick(3);
    EXPECT_EQ(1u, count("N 65 loop"));
    EXPECT_EQ(clock.get(), keyFrame->getManager());
}

TEST_F(KeyFrameTest, AnimatorsWithoutUsableFramesFinishAtTheFirstTick)
{
    // The second case holds ff in its key frame, so a value taken from it after all would replace
    // the tint set below.
    const std::string cases[] = {
        // A bag and no key frames.
        tintState(""),
        // Key frames before the bag carry no values.
        "<State Name=\"Run\"><Animator Type=\"KeyFrame\"><KeyFrame t=\"100\" Value0=\"ff\"/>"
        "<Properties><color Name=\"TintColor\" Value=\"0\"/></Properties></Animator></State>",
        // No bag at all, and a self-closing animator element.
        "<State Name=\"Run\"><Animator Type=\"KeyFrame\"/></State>",
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        journal.clear();
        // The states are removed for each case because every one of them adds a state named "Run"
        // to the same node.
        node->clearStates();
        node->setTintColor(video::SColor(0x11223344));
        load(xml);
        run();
        // Entering the state reports nothing yet. Even an animator with nothing to show waits for
        // a tick before it ends.
        EXPECT_EQ(0u, count("N 65 end"));
        tick(1);
        EXPECT_EQ(1u, count("N 65 end"));
        EXPECT_EQ(0x11223344u, tint());
    }
}

TEST_F(KeyFrameTest, GrownBagIsMappedAgainWithoutReadingPastTheIndex)
{
    load(tintState("<KeyFrame t=\"0\" Value0=\"00000000\"/><KeyFrame t=\"40\" i=\"0\" Value0=\"00000050\"/>"));
    run();
    // Entries the key frames have no values for change nothing.
    keyFrame->getPropertyBag()->setBool("Visible", false);
    // The bag now has three entries while each key frame holds one value, so entries 1 and 2 have
    // no value to read. The node stays visible although the bag now says false.
    keyFrame->getPropertyBag()->setInt("Other", 3);
    tick(2);
    EXPECT_EQ(0x50u, tint());
    EXPECT_TRUE(node->isVisible());
}

TEST_F(KeyFrameTest, KeyAccessorsChangeTheAnimation)
{
    load(tintState("<KeyFrame t=\"0\" Value0=\"00000000\"/><KeyFrame t=\"100\" i=\"0\" Value0=\"000000c8\"/>"));
    EXPECT_TRUE(keyFrame->setKeyTime(1, 40));
    EXPECT_TRUE(keyFrame->setKeyValue(1, 0, CPropertyDataColor::create(video::SColor(0x00000050))));
    // Keys 0 and 1 exist and each holds one value, so key 2 and value 1 are refused. Reading key 5
    // gives a null reference.
    EXPECT_FALSE(keyFrame->setKeyTime(2, 40));
    EXPECT_FALSE(keyFrame->setKeyValue(0, 1, CPropertyDataColor::create(video::SColor(0))));
    EXPECT_TRUE(keyFrame->getKeyValue(5).isNull());
    // Appended as the last key, 20 ms after the one before. The two -1 stand for no jump and no
    // interpolation, so 0x50 is held until the green appears at 60 ms.
    keyFrame->addKeyFrame(20, -1, -1, {CPropertyDataColor::create(video::SColor(0x0000ff00))});
    ASSERT_EQ(3u, keyFrame->getKeyFrameCount());
    EXPECT_EQ(60, keyFrame->getDuration());
    run();
    tick(1);
    EXPECT_EQ(0x28u, tint());
    tick(1);
    EXPECT_EQ(0x50u, tint());
    tick(1);
    EXPECT_EQ(0xff00u, tint());
    EXPECT_EQ(1u, count("N 65 end"));
}

TEST(KeyFrame, WritesWhatItReadsAndOnlyNonDefaultAttributes)
{
    const std::string xml = tintState("<KeyFrame t=\"0\" Value0=\"00000000\"/>"
                                      "<KeyFrame t=\"100\" g=\"0\" i=\"0\" Value0=\"000000c8\"/>",
                                      " Period=\"40\" TimeShift=\"30\"");
    CSharedRef<State> first = readState(xml);
    ASSERT_TRUE(first);
    const std::string written = writeState(first.get());
    // Searched as one piece, so the order in which the attributes are written matters too.
    EXPECT_NE(std::string::npos, written.find("Type=\"KeyFrame\" Name=\"K\" Period=\"40\" TimeShift=\"30\""))
        << written;
    EXPECT_NE(std::string::npos, written.find("t=\"100\" g=\"0\" i=\"0\" Value0=\"000000c8\"")) << written;
    CSharedRef<State> second = readState(written);
    ASSERT_TRUE(second);
    // Texts are compared, not objects: whatever the first writing lost would be missing from both,
    // which is why the attributes are looked up above as well.
    EXPECT_EQ(written, writeState(second.get()));

    CSharedRef<State> plain = readState(tintState("<KeyFrame t=\"0\" Value0=\"00000000\"/>"));
    ASSERT_TRUE(plain);
    const std::string plainText = writeState(plain.get());
    EXPECT_EQ(std::string::npos, plainText.find("Period")) << plainText;
    EXPECT_EQ(std::string::npos, plainText.find("TimeShift")) << plainText;
    // The blank in front keeps the search from matching the end of a longer attribute name.
    EXPECT_EQ(std::string::npos, plainText.find(" g=")) << plainText;
}

TEST(KeyFrame, TruncatedElementIsRefused)
{
    LogCapture log;
    // The text breaks off after a complete key frame, with the animator and the state still open.
    // What was read so far is not handed out as a state, and the log must say something about it.
    EXPECT_FALSE(readState("<State Name=\"Run\"><Animator Type=\"KeyFrame\"><Properties>"
                           "<color Name=\"TintColor\" Value=\"0\"/></Properties><KeyFrame t=\"0\" Value0=\"0\"/>"));
    EXPECT_FALSE(log.lines.empty());
}

} // namespace
