/*
 * Checks the registry that maps a content type code to its processor: lookup and the refusal of
 * duplicates, the reference it holds, and the passing on of driver messages. Fake processors are
 * registered beside the engine's own and report through a callback what reaches them. Since the
 * manager brings processors of its own, counts and positions are taken relative to those. The last
 * test uses a real Irrlicht device because it follows the driver's reference count through
 * destruction and creation messages.
 */
#include "engine/platform/device/CContentProcessorsManager.h"

#include "engine/core/CEventSystem.h"
#include "tests/engine/platform/content/FakeContentProcessor.h"
#include "tests/engine/platform/files/TestFiles.h"

#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <string>
#include <vector>

using namespace corvado;
using corvado::fakes::FakeProcessor;
using corvado::fakes::FakeSystemEvent;
using corvado::testing::CLogCapture;

namespace {

// The parameter type admits only a five-character array, four letters and the terminator, so a
// literal of another length does not compile. The caller holds the only reference.
CSharedRef<FakeProcessor> makeProcessor(const char (&code)[5], s32 priority = 0)
{
    return CSharedRef<FakeProcessor>(new FakeProcessor(makeContentType(code), priority, nullptr));
}

TEST(CContentProcessorsManager, FindsTheProcessorOfEachTypeAndRefusesASecond)
{
    CLogCapture log;
    CSharedRef<CContentProcessorsManager> manager(new CContentProcessorsManager(nullptr, nullptr, nullptr, nullptr));
    const u32 engine = manager->getProcessorCount(); // the engine's own come first
    // Codes the engine has no processor for, and one it has ("font").
    CSharedRef<FakeProcessor> fonts = makeProcessor("tstf");
    CSharedRef<FakeProcessor> images = makeProcessor("tsti");
    CSharedRef<FakeProcessor> scenes = makeProcessor("tsts");
    CSharedRef<FakeProcessor> secondFonts = makeProcessor("font");

    EXPECT_TRUE(manager->addProcessor(fonts.get()));
    EXPECT_TRUE(manager->addProcessor(images.get()));
    EXPECT_TRUE(manager->addProcessor(scenes.get()));
    EXPECT_FALSE(manager->addProcessor(secondFonts.get()));
    EXPECT_FALSE(manager->addProcessor(nullptr));

    EXPECT_EQ(fonts.get(), manager->getProcessor(makeContentType("tstf")));
    EXPECT_NE(secondFonts.get(), manager->getProcessor(makeContentType("font")));
    EXPECT_EQ(images.get(), manager->getProcessor(makeContentType("tsti")));
    EXPECT_EQ(scenes.get(), manager->getProcessor(makeContentType("tsts")));
    EXPECT_EQ(nullptr, manager->getProcessor(makeContentType("none")));
    EXPECT_EQ(engine + 3u, manager->getProcessorCount());
    // Positions follow the order of registration after the engine's own: tstf is at engine, tsti
    // at engine + 1 and tsts at engine + 2, so engine + 3 is one past the end and gives null.
    EXPECT_EQ(images.get(), manager->getProcessorAt(engine + 1));
    EXPECT_EQ(nullptr, manager->getProcessorAt(engine + 3));

    // Two registrations failed but only the duplicate is logged; null is refused silently.
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(1, log.lines[0].level);
    EXPECT_EQ("CContentProcessorsManager", log.lines[0].text);
    EXPECT_EQ("IContentProcessor for the type font is already present", log.lines[0].hint);
}

TEST(CContentProcessorsManager, HoldsOneReferenceToEachProcessorItRegistered)
{
    CSharedRef<FakeProcessor> kept = makeProcessor("tstx");
    CSharedRef<FakeProcessor> refused = makeProcessor("tstx");
    {
        CLogCapture quiet;
        CSharedRef<CContentProcessorsManager> manager(
            new CContentProcessorsManager(nullptr, nullptr, nullptr, nullptr));
        manager->addProcessor(kept.get());
        manager->addProcessor(refused.get());
        // One reference is the test's and the other the manager's; the refused processor gains
        // none.
        EXPECT_EQ(2, kept->getReferenceCount());
        EXPECT_EQ(1, refused->getReferenceCount());
    }
    EXPECT_EQ(1, kept->getReferenceCount());
}

TEST(CContentProcessorsManager, PassesDeviceMessagesToTheProcessorsThatFollowThem)
{
    CSharedRef<CContentProcessorsManager> manager(new CContentProcessorsManager(nullptr, nullptr, nullptr, nullptr));
    std::vector<std::string> order;
    const char* codes[] = {"tstx", "tsti", "tsts"};
    std::vector<CSharedRef<FakeProcessor>> made;
    for (const char* code : codes) {
        // The array of pointers has lost the length of the literals, so the four letters and the
        // terminator are copied into an array of five.
        const char text[5] = {code[0], code[1], code[2], code[3], '\0'};
        made.push_back(CSharedRef<FakeProcessor>(new FakeProcessor(makeContentType(text), 0, nullptr)));
        made.back()->onDriverMessage = [&order, code](s32 id) { order.push_back(code + std::to_string(id)); };
        manager->addProcessor(made.back().get());
    }
    // The masks are set after registration and must still decide who hears the messages below.
    made[0]->setEventMask(EEC_SYSTEM);
    made[2]->setEventMask(EEC_SYSTEM); // "tsti" keeps the empty mask

    CSharedRef<CEvent> messages[] = {
        CSharedRef<CEvent>(new CEventVideoDriverDestroyed()),
        CSharedRef<CEvent>(new CEventVideoDriverCreated(nullptr)),
        CSharedRef<CEvent>(new FakeSystemEvent(EET_AUDIO_DRIVER_DESTROYED)),
        CSharedRef<CEvent>(new CEventAudioDriverCreated(nullptr)),
        CSharedRef<CEvent>(new CEventTimeElapsed(10)), // another category: no processor takes it
    };
    for (const CSharedRef<CEvent>& msg : messages)
        EXPECT_FALSE(manager->dispatch(EDM_SELF_THEN_CHILDREN, msg.get()));

    // Each message visits the listening processors in the order of their registration before the
    // next is sent. Four system messages times two listeners make eight entries; the fakes return
    // false, so the first does not keep a message from the second.
    EXPECT_EQ((std::vector<std::string>{"tstx9", "tsts9", "tstx10", "tsts10", "tstx11", "tsts11", "tstx12",
                                        "tsts12"}),
              order);
    EXPECT_TRUE(made[1]->driverMessages.empty());
}

// Irrlicht's log stays out of the test output.
class CQuietReceiver : public irr::IEventReceiver {
public:
    bool OnEvent(const irr::SEvent& event) override { return event.EventType == irr::EET_LOG_TEXT_EVENT; }
};

TEST(CContentProcessorsManager, HoldsTheNewVideoDriverBeforeItsProcessorsHearOfIt)
{
    // Declared before the device is made, because the device keeps a pointer to it until the final
    // drop.
    CQuietReceiver quiet;
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = video::EDT_NULL;
    parameters.EventReceiver = &quiet;
    irr::IrrlichtDevice* device = irr::createDeviceEx(parameters);
    ASSERT_NE(nullptr, device);
    video::IVideoDriver* driver = device->getVideoDriver();
    const s32 base = driver->getReferenceCount();
    {
        CSharedRef<CContentProcessorsManager> manager(
            new CContentProcessorsManager(driver, nullptr, nullptr, nullptr));
        // The manager and the engine's texture processors each hold the driver.
        const s32 holders = driver->getReferenceCount() - base;
        EXPECT_GE(holders, 1);
        CSharedRef<FakeProcessor> textures = makeProcessor("tstx");
        textures->setEventMask(EEC_SYSTEM);
        std::vector<video::IVideoDriver*> seen;
        textures->onDriverMessage = [&](s32) { seen.push_back(manager->getVideoDriver()); };
        manager->addProcessor(textures.get());

        CSharedRef<CEvent> destroyed(new CEventVideoDriverDestroyed());
        CSharedRef<CEvent> created(new CEventVideoDriverCreated(driver));
        manager->dispatch(EDM_SELF_THEN_CHILDREN, destroyed.get());
        // Each holder has let go on the destruction message. The creation message already exists
        // here with the driver in it, so it holds no reference of its own.
        EXPECT_EQ(base, driver->getReferenceCount());
        manager->dispatch(EDM_SELF_THEN_CHILDREN, created.get());
        manager->dispatch(EDM_SELF_THEN_CHILDREN, created.get()); // twice: the old reference is released

        // The leading null shows that the manager clears its driver before it passes the
        // destruction on, so a processor asking for it then cannot get the dying one.
        EXPECT_EQ((std::vector<video::IVideoDriver*>{nullptr, driver, driver}), seen);
        // Two creation messages still give base + holders, not base + 2 * holders: each holder
        // releases the old reference when it takes the new one.
        EXPECT_EQ(base + holders, driver->getReferenceCount());
    }
    EXPECT_EQ(base, driver->getReferenceCount());
    device->drop();
}

} // namespace
