#pragma once
// Shared pieces of the scene and scene-manager tests: a device stub without a
// window whose clock is stepped by hand through elapsed-time messages, a
// cursor at a fixed place, a scene that writes the scene and control messages
// it receives into a journal, a message box and its builder, and children with
// timed transition states.
#include "StateTestSupport.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/ControlNode.h"
#include "engine/core/ICursorControl.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/platform/device/CIrrDeviceStub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvado {
namespace fakes {

class FixedCursor : public ICursorControl {
public:
    void setVisible(bool) override {}
    bool isVisible() const override { return true; }
    void setNodeCursorEnabled(bool) override {}
    bool isNodeCursorEnabled() const override { return false; }
    bool isCursorNodeShown() const override { return false; }
    bool isSystemCursorShown() const override { return true; }
    void updatePosition() override {}
    void setPosition(s32 x, s32 y) override { where.set(x, y); }
    core::vector2d<s32> getPosition() const override { return where; }
    void setCursorImage(video::IImage*, s32, s32) override {}
    void setCursorNode(BaseNode*) override {}
    BaseNode* getCursorNode() const override { return nullptr; }

    core::vector2d<s32> where{0, 0};
};

// The device's receiver list and create operations without any window.
class TestDevice : public CIrrDeviceStub {
public:
    TestDevice() : CIrrDeviceStub(engineVersion) {}
    void sleep(u32, bool) override {}
    ICursorControl* getCursorControl() override { return cursor.get(); }
    void setWindowCaption(const wchar_t*) override {}
    void setResizable(bool) override {}
    bool isWindowActive() const override { return true; }
    bool isWindowFocused() const override { return true; }
    bool isWindowMinimized() const override { return false; }
    bool openUrl(const c8*) override { return false; }

    bool send(CEvent* msg) { return sendDeviceMessage(msg); }

    CSharedRef<FixedCursor> cursor{new FixedCursor};
};

// "33", "36 A>B", "38 A>-", "37 A>B back", "39 2", "44 Play", "20 5,6" ...
inline std::string describeSceneMessage(CEvent* msg)
{
    const s32 type = msg->getType();
    switch (type) {
    case EET_SCENE_TRANSITION:
    case EET_SCENE_TRANSITION_END:
    case EET_SCENE_TRANSITION_START: {
        auto* t = static_cast<CEventSceneTransition*>(msg);
        return std::to_string(type) + " " + nodeText(t->from) + ">" + nodeText(t->to) + (t->forward ? "" : " back");
    }
    case EET_MESSAGE_BOX_RESULT:
        return "39 " + std::to_string(static_cast<CEventMessageBoxResult*>(msg)->result);
    case EET_CONTROL_PRESS_ON_NOTIFY:
    case EET_CONTROL_FOCUS_ON_NOTIFY:
        return std::to_string(type) + " " + nodeText(static_cast<CEventControlPressOn*>(msg)->to);
    case EET_CONTROL_CLICK_NOTIFY:
    case EET_CONTROL_CLICKED_NOTIFY:
        return std::to_string(type) + " " + nodeText(static_cast<CEventControlClick*>(msg)->control);
    case EET_MOUSE_MOVE: {
        auto* m = static_cast<CEventMouse*>(msg);
        return "20 " + std::to_string(m->x) + "," + std::to_string(m->y);
    }
    default:
        return std::to_string(type);
    }
}

// The messages a scene's code reacts to: transitions, message-box results,
// control notifications and mouse moves. State reports are left out.
inline bool isJournalled(s32 type)
{
    return type == EET_SCENE_ACTIVATED || (type >= EET_SCENE_TRANSITION && type <= EET_MESSAGE_BOX_RESULT) ||
           type == EET_CONTROL_PRESS_ON_NOTIFY || type == EET_CONTROL_FOCUS_ON_NOTIFY ||
           type == EET_CONTROL_CLICK_NOTIFY || type == EET_CONTROL_CLICKED_NOTIFY || type == EET_MOUSE_MOVE;
}

class JournalScene : public TNodeClass<JournalScene, SceneNode, ENT_GAME + 61> {
public:
    static const wchar_t* staticClassName() { return L"JournalScene"; }
    JournalScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }

    bool handleMessage(CEvent* msg) override
    {
        if (isJournalled(msg->getType()))
            journal.push_back(describeSceneMessage(msg));
        const bool consumed = SceneNode::handleMessage(msg);
        // Control notifications end at the scene, as the game's screens do.
        return consumed || (msg->getType() >= EET_CONTROL_PRESS_ON && msg->getType() <= EET_CONTROL_CLICKED_NOTIFY);
    }

    Journal journal;
};

// Stands in for the message-box widget: a scene with the message-box type id.
class TestMessageBox : public TNodeClass<TestMessageBox, SceneNode, ENT_MESSAGE_BOX_NODE> {
public:
    static const wchar_t* staticClassName() { return L"TestMessageBox"; }
    TestMessageBox(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }

    u32 pressed = 0;
    core::stringw title;
};

class TestMessageBoxBuilder : public IMessageBoxBuilder {
public:
    SceneNode* createMessageBox(SceneManager* manager, const CStringId& templateName, const BaseNode* templateNode,
                                const core::array<core::stringw>& buttonTexts, const core::stringw& title,
                                const core::stringw& body) override
    {
        TestMessageBox* box = new TestMessageBox(CContentKey(), nullptr, manager);
        box->setName(CStringId("Box"));
        box->setBounds(templateNode->getBounds());
        box->title = title;
        made.push_back(box);
        return box;
    }
    u32 getMessageBoxResult(const SceneNode* box) const override
    {
        return static_cast<const TestMessageBox*>(box)->pressed;
    }

    std::vector<TestMessageBox*> made;
};

// A State named name whose one animator runs ms milliseconds (20 ms ticks).
inline void addTimedState(BaseNode* node, CStringId name, u32 ms)
{
    const std::string xml = "<State Name=\"" + std::string(name.getString().c_str()) +
                            "\"><Animator Type=\"KeyFrame\"><Properties><color Name=\"TintColor\" Value=\"0\"/>"
                            "</Properties><KeyFrame t=\"0\" Value0=\"ffffffff\"/><KeyFrame t=\"" +
                            std::to_string(ms) + "\" i=\"0\" Value0=\"ffffffff\"/></Animator></State>";
    CSharedRef<State> state = readState(xml);
    ASSERT_TRUE(state);
    ASSERT_TRUE(node->addState(state.get()));
}

// A child of scene that plays each of the four transition states for ms.
inline BaseNode* addTransitionChild(BaseNode* scene, u32 ms, const char* name = "Part")
{
    CSharedRef<BaseNode> child(new BaseNode(CContentKey(), scene, nullptr));
    child->setName(CStringId(name));
    for (CStringId state : {SceneManager::stateNavTo(), SceneManager::stateNavFrom(), SceneManager::stateNavBackTo(),
                            SceneManager::stateNavBackFrom()})
        addTimedState(child.get(), state, ms);
    return child.get();
}

using SceneRef = CSharedRef<JournalScene>;

inline SceneRef makeScene(const char* name, u32 transitionMs = 0)
{
    SceneRef scene(new JournalScene(CContentKey(), nullptr, nullptr));
    scene->setName(CStringId(name));
    if (transitionMs > 0)
        addTransitionChild(scene.get(), transitionMs);
    return scene;
}

// A device, an application clock that delivers the manager's queue, and the
// screen manager registered as the game registers it.
class SceneManagerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        appClock = CSharedRef<CTimersManager>(device->createTimersManager());
        device->addMessageReceiver(appClock.get(), 0);
        manager = CSharedRef<SceneManager>(device->createSceneManager());
        manager->setTimersManager(appClock.get());
        device->addMessageReceiver(manager.get(), 2);
    }
    void TearDown() override
    {
        // The clock's callback entry holds the manager as well.
        if (manager)
            manager->setTimersManager(nullptr);
        device->removeMessageReceiver(manager.get());
        manager.reset();
        appClock.reset();
        device.reset();
    }

    // Elapsed-time messages of 10 ms through the device, as the frame loop sends them.
    void runFor(u32 ms)
    {
        for (u32 t = 0; t < ms; t += 10) {
            CSharedRef<CEvent> step(new CEventTimeElapsed(10));
            device->send(step.get());
        }
    }
    bool sendInput(CEvent* msg)
    {
        CSharedRef<CEvent> held(msg);
        return device->send(msg);
    }

    CSharedRef<TestDevice> device{new TestDevice};
    CSharedRef<CTimersManager> appClock;
    CSharedRef<SceneManager> manager;
};

} // namespace fakes
} // namespace corvado
