/*
 * Checks the common device base through StubDevice, a subclass whose window and cursor operations
 * do nothing. The tests cover the default settings, the services and managers the device hands
 * out, the version warning, the running flag and above all the list of message receivers. A
 * message goes in through send, walks that list by priority and mask, and comes back as true when
 * a receiver consumed it. The fixture empties the list first, so tests that need the device's own
 * sound manager, or their own device lifetime, use plain TEST cases. Reference counts are compared
 * throughout to show who still holds an object.
 */
#include "engine/platform/device/CIrrDeviceStub.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/core/CTimersManager.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/CVideoModeList.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/sound/CNullAudioDriver.h"
#include "engine/platform/sound/CSoundManager.h"
#include "tests/engine/platform/device/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvado {
namespace test {
namespace {

// The stub with the platform operations filled in by nothing.
class StubDevice : public CIrrDeviceStub {
public:
    // The clock starts with the reference that new gave it and nobody here keeps that pointer, so
    // the reference is dropped through timer once the base has been built.
    explicit StubDevice(const c8* version = engineVersion) : CIrrDeviceStub(version, new FakeClock) { timer->drop(); }
    void sleep(u32, bool) override {}
    ICursorControl* getCursorControl() override { return nullptr; }
    void setWindowCaption(const wchar_t*) override {}
    void setResizable(bool) override {}
    bool isWindowActive() const override { return false; }
    bool isWindowFocused() const override { return false; }
    bool isWindowMinimized() const override { return false; }
    bool openUrl(const c8*) override { return false; }

    // Lets a test put a message through the receiver list directly; the result is true when some
    // receiver consumed it.
    bool send(CEvent* msg) { return sendDeviceMessage(msg); }
    // Copies the list as bare pointers without taking references, so the result is good for
    // comparing only while the test still holds the receivers.
    std::vector<IEventHandler*> order() const
    {
        std::vector<IEventHandler*> out;
        for (u32 i = 0; i < getReceiverCount(); ++i)
            out.push_back(getReceiver(i));
        return out;
    }
};

// The default mask has every bit set, so such a receiver is passed over by no category. The
// returned reference takes over the one from new: a receiver outside the device's list has a count
// of 1.
CSharedRef<RecordingReceiver> receiver(u32 mask = 0xFFFFFFFF)
{
    return CSharedRef<RecordingReceiver>(new RecordingReceiver(mask));
}

// Used as a temporary in send(timeMessage().get()): the event lives until the end of that full
// expression, which covers the whole delivery.
CSharedRef<CEvent> timeMessage(u32 ms = 10)
{
    return CSharedRef<CEvent>(new CEventTimeElapsed(ms));
}

class CIrrDeviceStubTest : public ::testing::Test {
protected:
    // The receiver-list tests start from an empty list: the sound-cue manager
    // the device registers itself is taken off again (see its own test).
    CIrrDeviceStubTest() { device->removeMessageReceiver(device->getSoundManager()); }

    // The initialiser runs before the constructor's body, which is why the body can already use
    // the device. Each test gets a fresh one, as gtest builds a new fixture per test.
    CSharedRef<StubDevice> device{new StubDevice};
};

TEST_F(CIrrDeviceStubTest, SettingsHoldTheEngineDefaultsAsWideTextInOrder)
{
    const char* keys[] = {"PublisherName", "TitleName", "ProfilesCryptKey", "AssetsCryptKey", "AssetsFolder"};
    // No key of a game: the game sets its own at start-up.
    const wchar_t* values[] = {L"Durnavel", L"Corvado2d Title", L"", L"", L"assets"};
    // An ASSERT, because the loop below indexes the settings up to 4 and must not run on a shorter
    // list.
    ASSERT_EQ(5u, device->getSettings()->getCount());
    for (u32 i = 0; i < 5; ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(core::stringc(keys[i]), device->getSettings()->getNameAt(i));
        const CPropertyRef value = device->getSettings()->getAt(i);
        ASSERT_TRUE(value);
        // The type is checked apart from the text, or a value of another type that converts to the
        // same text would pass.
        EXPECT_EQ(CPropertyDataStringW::typeId, value->getType());
        EXPECT_EQ(core::stringw(values[i]), value->toStringW());
    }
    EXPECT_EQ(5u, device->getFramePeriodMs());
    EXPECT_EQ(15u, device->getFrameStepMs());
    EXPECT_EQ(0u, device->getCreationParams().driverType);
    EXPECT_EQ(core::dimension2d<s32>(800, 600), device->getCreationParams().windowSize);
    EXPECT_EQ(EEC_SYSTEM, device->getEventMask());
}

TEST_F(CIrrDeviceStubTest, TheFileSystemReadsTheSettingsWhenItNeedsThem)
{
    EXPECT_EQ(core::stringc("Durnavel"), device->getFileSystem()->getSetting("PublisherName"));
    // Changed after the file system has already answered once, so a copy kept since construction
    // or since the first call would fail the next check.
    device->getSettings()->setString("PublisherName", "Other House");
    EXPECT_EQ(core::stringc("Other House"), device->getFileSystem()->getSetting("PublisherName"));

    // A file system on its own knows the same defaults, and no asset key.
    CSharedRef<IFileSystem> alone(createFileSystem());
    EXPECT_EQ(core::stringc("Durnavel"), alone->getSetting("PublisherName"));
    EXPECT_EQ(core::stringc(), alone->getSetting("AssetsCryptKey"));
}

TEST_F(CIrrDeviceStubTest, IsTheProcessDeviceWhileItLives)
{
    EXPECT_EQ(static_cast<IDevice*>(device.get()), &IDevice::Instance());
}

TEST_F(CIrrDeviceStubTest, ServicesAndCreatedManagersAreThere)
{
    EXPECT_TRUE(device->getTimer());
    EXPECT_TRUE(device->getFileSystem());
    EXPECT_TRUE(device->getDictionary());
    EXPECT_TRUE(device->getVideoModeList().isEmpty());
    EXPECT_FALSE(device->getAudioDriver());
    EXPECT_EQ(nullptr, device->getVideoDriver());

    CSharedRef<CTimersManager> first(device->createTimersManager());
    // Both managers are held at the same time, so different addresses prove two objects. Had the
    // first been released, the second might have been given its memory.
    CSharedRef<CTimersManager> second(device->createTimersManager());
    ASSERT_TRUE(first);
    EXPECT_NE(first.get(), second.get());
    // The caller's reference is the only one: the device keeps none to a manager it creates, and
    // the manager goes when the caller lets go.
    EXPECT_EQ(1, first->getReferenceCount());

    CSharedRef<CContentManager> content(device->createContentManager());
    CSharedRef<CContentManager> other(device->createContentManager());
    ASSERT_TRUE(content);
    EXPECT_NE(content.get(), other.get());
    EXPECT_EQ(1, content->getReferenceCount());
}

TEST(CIrrDeviceStub, RegistersItsSoundManagerWhichFollowsTheAudioDriver)
{
    // Made without the fixture, whose constructor would have taken the sound manager off the list.
    CSharedRef<StubDevice> device(new StubDevice);
    ASSERT_NE(nullptr, device->getSoundManager());
    ASSERT_EQ(1u, device->getReceiverCount());
    EXPECT_EQ(static_cast<IEventHandler*>(device->getSoundManager()), device->getReceiver(0));
    EXPECT_EQ(CIrrDeviceStub::soundManagerPriority, device->getReceiverPriority(0));
    EXPECT_EQ(u32(EEC_SYSTEM | EEC_FLOW), device->getSoundManager()->getEventMask());
    // The device's reference and the list's.
    EXPECT_EQ(2, device->getSoundManager()->getReferenceCount());

    CSharedRef<IAudioDriver> driver(new CNullAudioDriver(nullptr));
    CSharedRef<CEvent> created(new CEventAudioDriverCreated(driver.get()));
    // The driver reaches the sound manager only through the receiver list, as a message; nothing
    // here sets it directly.
    device->send(created.get());
    EXPECT_EQ(driver.get(), device->getSoundManager()->getAudioDriver());
    // Ends the device and its sound manager. The one reference left is the test's own, and since
    // the event is still alive at this point, the event holds none either.
    device.reset();
    EXPECT_EQ(1, driver->getReferenceCount());
}

TEST(CIrrDeviceStub, AVersionMismatchIsAWarningOnly)
{
    // Must exist before the device, as the version lines are written while the device is being
    // constructed.
    LogCapture log;
    CSharedRef<StubDevice> device(new StubDevice("1.3.0"));
    EXPECT_TRUE(log.has("Irrlicht Engine version 1.4.2"));
    EXPECT_TRUE(log.has("Warning: The library version of the Irrlicht Engine (1.4.2) does not match the version "
                        "the application was compiled with (1.3.0). This may cause problems."));
    EXPECT_TRUE(CIrrDeviceStub::checkVersion("1.4.2"));
    // A null version counts as a mismatch and is not read as text.
    EXPECT_FALSE(CIrrDeviceStub::checkVersion(nullptr));
}

TEST_F(CIrrDeviceStubTest, RunAndCloseDeviceSetAndClearRunning)
{
    LogCapture log;
    EXPECT_TRUE(device->run());
    EXPECT_TRUE(device->isRunning());
    device->closeDevice();
    EXPECT_FALSE(device->isRunning());
    EXPECT_TRUE(log.has("closeDevice() was called"));
}

TEST_F(CIrrDeviceStubTest, ReceiversAreVisitedInAscendingPriority)
{
    auto two = receiver(), minusOne = receiver(), one = receiver(), zero = receiver(), zeroLater = receiver();
    std::vector<IEventHandler*> visits;
    // The lambda takes r by value because the loop variable moves on to the next receiver, while
    // visits is shared by reference so that all five write into one list.
    for (RecordingReceiver* r : {two.get(), minusOne.get(), one.get(), zero.get(), zeroLater.get()})
        r->onMessage = [&visits, r](CEvent*) {
            visits.push_back(r);
            return false;
        };
    // The additions come out of order on purpose. The priorities in the list read 2, then -1 2,
    // then -1 1 2, then -1 0 1 2, and at last -1 0 0 1 2, with the later zero behind the earlier
    // one.
    ASSERT_TRUE(device->addMessageReceiver(two.get(), 2));
    ASSERT_TRUE(device->addMessageReceiver(minusOne.get(), -1));
    ASSERT_TRUE(device->addMessageReceiver(one.get(), 1));
    ASSERT_TRUE(device->addMessageReceiver(zero.get(), 0));
    ASSERT_TRUE(device->addMessageReceiver(zeroLater.get(), 0));

    EXPECT_FALSE(device->send(timeMessage().get()));
    // Equal priorities keep the order they came in.
    const std::vector<IEventHandler*> expected = {minusOne.get(), zero.get(), zeroLater.get(), one.get(), two.get()};
    EXPECT_EQ(expected, visits);
    // The stored order is compared as well as the visits, so the walk must follow the list from
    // its first entry to its last.
    EXPECT_EQ(expected, device->order());
    EXPECT_EQ(-1, device->getReceiverPriority(0));
    EXPECT_EQ(2, device->getReceiverPriority(4));
}

TEST_F(CIrrDeviceStubTest, MasksFilterAndAConsumerStopsTheDelivery)
{
    auto keyboardOnly = receiver(EEC_KEYBOARD), flow = receiver(EEC_FLOW), consumer = receiver(EEC_FLOW),
         after = receiver();
    consumer->consumeAll = true;
    device->addMessageReceiver(keyboardOnly.get(), 0);
    device->addMessageReceiver(flow.get(), 1);
    device->addMessageReceiver(consumer.get(), 2);
    device->addMessageReceiver(after.get(), 3);

    // The consumer at priority 2 ends the walk. The receiver at 3 accepts every category, so its
    // empty record can only come from the stop and not from its mask.
    EXPECT_TRUE(device->send(timeMessage().get()));
    EXPECT_TRUE(keyboardOnly->ids.empty());
    EXPECT_EQ(1u, flow->count(EET_TIME_ELAPSED));
    EXPECT_EQ(1u, consumer->count(EET_TIME_ELAPSED));
    EXPECT_TRUE(after->ids.empty());

    // A key message passes the flow receivers by and reaches the others.
    CSharedRef<CEvent> key(new CEventKeyDown('a', irr::KEY_KEY_A, false, false));
    // False although the consumer takes all it is given: its mask admits flow messages only, so
    // the key message is never offered to it.
    EXPECT_FALSE(device->send(key.get()));
    EXPECT_EQ(1u, keyboardOnly->count(EET_KEY_DOWN));
    EXPECT_EQ(0u, flow->count(EET_KEY_DOWN));
    EXPECT_EQ(1u, after->count(EET_KEY_DOWN));
}

TEST_F(CIrrDeviceStubTest, AddingTwiceOrNullIsRefusedAndUnknownRemovalIgnored)
{
    auto r = receiver();
    EXPECT_FALSE(device->addMessageReceiver(nullptr, 0));
    EXPECT_TRUE(device->addMessageReceiver(r.get(), 0));
    EXPECT_FALSE(device->addMessageReceiver(r.get(), 5));
    // One reference is the test's and one the list's. The refused second addition must not take a
    // third, or the receiver would never be freed.
    EXPECT_EQ(2, r->getReferenceCount());
    EXPECT_EQ(1u, device->getReceiverCount());

    auto stranger = receiver();
    device->removeMessageReceiver(stranger.get());
    device->removeMessageReceiver(nullptr);
    EXPECT_EQ(1u, device->getReceiverCount());
    device->removeMessageReceiver(r.get());
    EXPECT_EQ(0u, device->getReceiverCount());
    EXPECT_EQ(1, r->getReferenceCount());
}

TEST_F(CIrrDeviceStubTest, ChangesDuringADeliveryWaitForItsEnd)
{
    auto leaver = receiver(), watcher = receiver(), newcomer = receiver();
    device->addMessageReceiver(leaver.get(), 0);
    device->addMessageReceiver(watcher.get(), 1);
    leaver->onMessage = [&](CEvent*) {
        device->removeMessageReceiver(leaver.get());
        // The addition reports success at once although the receiver is not in the list yet; the
        // answer tells that the request was accepted.
        EXPECT_TRUE(device->addMessageReceiver(newcomer.get(), -5));
        // Nothing moves while the message is on its way.
        EXPECT_EQ(2u, device->getReceiverCount());
        leaver->onMessage = nullptr;
        return false;
    };
    device->send(timeMessage().get());
    EXPECT_EQ(1u, watcher->ids.size()) << "the delivery went on past the receiver that left";
    EXPECT_TRUE(newcomer->ids.empty()) << "a receiver added during a delivery waits for the next message";
    // The requests are carried out by the time send returns: the leaver is gone and the newcomer,
    // at -5, stands before the watcher at 1.
    EXPECT_EQ((std::vector<IEventHandler*>{newcomer.get(), watcher.get()}), device->order());
    EXPECT_EQ(1, leaver->getReferenceCount());

    device->send(timeMessage().get());
    EXPECT_EQ(1u, newcomer->ids.size());
    // Still the single message from the first delivery, as the second one no longer visits it.
    EXPECT_EQ(1u, leaver->ids.size());
}

// A receiver's handler makes the device send again (as a device reset does):
// changes asked for in the inner delivery must wait for the outer one too, or
// the outer walk would run over a list that changed under it.
TEST_F(CIrrDeviceStubTest, NestedDeliveriesKeepChangesUntilTheOutermostEnds)
{
    auto resetter = receiver(), leaver = receiver(), late = receiver(), newcomer = receiver();
    device->addMessageReceiver(resetter.get(), 0);
    device->addMessageReceiver(leaver.get(), 1);
    device->addMessageReceiver(late.get(), 2);

    // Acts on the inner message only, so both changes are asked for while two deliveries are under
    // way.
    leaver->onMessage = [&](CEvent* msg) {
        if (msg->getType() == EET_VIDEO_DRIVER_DESTROYED) {
            device->removeMessageReceiver(leaver.get());
            device->addMessageReceiver(newcomer.get(), 1);
        }
        return false;
    };
    // Both start at 0, a value the checks below reject, so the test fails if the resetter's
    // handler never ran.
    u32 countAfterInner = 0;
    u32 depthInside = 0;
    resetter->onMessage = [&](CEvent* msg) {
        if (msg->getType() == EET_TIME_ELAPSED) {
            depthInside = device->getDeliveryDepth();
            CSharedRef<CEvent> inner(new CEventVideoDriverDestroyed);
            device->send(inner.get());
            // Read between the end of the inner delivery and the end of the outer one. It must
            // still be 3; changes applied when the inner send ended would already show here.
            countAfterInner = device->getReceiverCount();
            EXPECT_EQ(1u, device->getDeliveryDepth());
        }
        return false;
    };

    device->send(timeMessage().get());
    EXPECT_EQ(1u, depthInside);
    EXPECT_EQ(3u, countAfterInner);
    EXPECT_EQ(1u, leaver->count(EET_TIME_ELAPSED)) << "the outer message still reached the receiver that left";
    EXPECT_EQ(1u, late->count(EET_TIME_ELAPSED));
    EXPECT_EQ(1u, late->count(EET_VIDEO_DRIVER_DESTROYED));
    EXPECT_TRUE(newcomer->ids.empty());
    EXPECT_EQ(0u, device->getDeliveryDepth());
    // The newcomer asked for priority 1, the leaver's old one, and so lands between the resetter
    // at 0 and the late receiver at 2.
    EXPECT_EQ((std::vector<IEventHandler*>{resetter.get(), newcomer.get(), late.get()}), device->order());
    EXPECT_EQ(1, leaver->getReferenceCount());
    EXPECT_EQ(2, newcomer->getReferenceCount());
}

TEST_F(CIrrDeviceStubTest, RepeatedChangesWithinOneDeliveryEndInOneCorrectEntry)
{
    auto host = receiver(), member = receiver(), stranger = receiver(), visitor = receiver();
    device->addMessageReceiver(host.get(), 0);
    device->addMessageReceiver(member.get(), 5);
    host->onMessage = [&](CEvent*) {
        // Removed, then added again with another priority.
        device->removeMessageReceiver(member.get());
        // Accepted although the member is still in the list, because its removal is already
        // waiting. Requests are judged against the list as the waiting changes will leave it.
        EXPECT_TRUE(device->addMessageReceiver(member.get(), -3));
        // By the same rule this one is refused: the member already counts as added at -3, and 7
        // does not replace that.
        EXPECT_FALSE(device->addMessageReceiver(member.get(), 7));
        // Added twice: the second is refused as it would be outside a delivery.
        EXPECT_TRUE(device->addMessageReceiver(stranger.get(), 9));
        EXPECT_FALSE(device->addMessageReceiver(stranger.get(), 9));
        // Added and removed again: nothing at all.
        EXPECT_TRUE(device->addMessageReceiver(visitor.get(), 1));
        device->removeMessageReceiver(visitor.get());
        device->removeMessageReceiver(visitor.get());
        host->onMessage = nullptr;
        return false;
    };
    device->send(timeMessage().get());

    ASSERT_EQ(3u, device->getReceiverCount());
    EXPECT_EQ((std::vector<IEventHandler*>{member.get(), host.get(), stranger.get()}), device->order());
    EXPECT_EQ(-3, device->getReceiverPriority(0));
    // The removal gave back the list's old reference and the addition took a new one, so the count
    // ends where it began.
    EXPECT_EQ(2, member->getReferenceCount());
    EXPECT_EQ(2, stranger->getReferenceCount());
    EXPECT_EQ(1, visitor->getReferenceCount());
}

// Writes its tag into the given vector when it is destroyed. It keeps a reference to that vector,
// which therefore has to outlive the receiver.
class Tracked : public RecordingReceiver {
public:
    Tracked(std::vector<int>& log, int tag) : order(log), id(tag) {}
    ~Tracked() override { order.push_back(id); }
    std::vector<int>& order;
    int id;
};

TEST(CIrrDeviceStub, DestructionReleasesTheReceiversFromTheLastToTheFirst)
{
    // Declared outside the block because the receivers write into it while the device is being
    // destroyed at the block's end.
    std::vector<int> released;
    {
        CSharedRef<StubDevice> device(new StubDevice);
        for (int i = 0; i < 4; ++i) {
            IEventHandler* r = new Tracked(released, i);
            device->addMessageReceiver(r, i);
            // Leaves the list as the only owner, so each receiver is destroyed at the moment the
            // device releases it. The empty record checked after the loop shows that the list took
            // its own reference.
            r->drop();
        }
        EXPECT_TRUE(released.empty());
    }
    EXPECT_EQ((std::vector<int>{3, 2, 1, 0}), released);
}

} // namespace
} // namespace test
} // namespace corvado
