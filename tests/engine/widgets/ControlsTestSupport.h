#pragma once
// Shared pieces of the control widget tests: a screen SceneManager pumped on
// a fixed 10 ms clock (its queue and every scene clock step together, as the
// device's frame loop drives them), scenes and template collections read from
// document texts, a scene that journals the control messages reaching it, and
// mouse clicks injected the way the device delivers them. Nothing sleeps and
// no window is needed: the process device runs the NULL driver.
#include "engine/core/CEngineLog.h"
#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/ControlNode.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/RenderList.h"
#include "engine/core/SceneDocument.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/State.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/files/CVirtualFile.h"
#include "engine/platform/files/XMLFactory.h"
#include "engine/widgets/BackButtonNode.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/CheckBoxNode.h"
#include "engine/widgets/MessageBoxNode.h"
#include "engine/widgets/ProgressBarNode.h"
#include "engine/widgets/SpriteNode.h"
#include "engine/widgets/TabSceneNode.h"
#include "engine/widgets/TextNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvado {
namespace controls {

// A scene that writes the id of every node message offered to its own
// handling into its journal, with the payload the tests look at.
class JournalScene : public TNodeClass<JournalScene, SceneNode, ENT_GAME + 310> {
public:
    static const wchar_t* staticClassName() { return L"JournalScene"; }
    JournalScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }

    struct SEntry {
        s32 type;
        const BaseNode* first;  // the control, sender or page left
        const BaseNode* second; // the page entered
        u32 result;
    };

    bool handleMessage(CEvent* msg) override
    {
        if (msg->category == EEC_NODE)
            journal.push_back(describe(msg));
        return SceneNode::handleMessage(msg);
    }

    // The ids of the notifications that control posted
    // (EET_CONTROL_PRESS_ON_NOTIFY, _PRESS_OFF_NOTIFY, _FOCUS_ON_NOTIFY,
    // _FOCUS_OFF_NOTIFY, _CLICK_NOTIFY, _CLICKED_NOTIFY, EET_VALUE_CHANGED).
    std::vector<s32> notificationsOf(const BaseNode* control) const
    {
        std::vector<s32> ids;
        for (const SEntry& entry : journal)
            if (entry.first == control && entry.type != EET_CONTROL_FOCUS_ON && entry.type != EET_CONTROL_HOVER_ON)
                ids.push_back(entry.type);
        return ids;
    }
    size_t count(s32 type) const
    {
        size_t found = 0;
        for (const SEntry& entry : journal)
            found += entry.type == type ? 1 : 0;
        return found;
    }
    const SEntry* last(s32 type) const
    {
        for (size_t i = journal.size(); i-- > 0;)
            if (journal[i].type == type)
                return &journal[i];
        return nullptr;
    }

    std::vector<SEntry> journal;

private:
    static SEntry describe(CEvent* msg)
    {
        SEntry entry{msg->getType(), nullptr, nullptr, 0};
        switch (msg->getType()) {
        case EET_CONTROL_PRESS_ON_NOTIFY:
            entry.first = static_cast<CEventControlPressOnNotify*>(msg)->to;
            return entry;
        case EET_CONTROL_PRESS_OFF_NOTIFY:
            entry.first = static_cast<CEventControlPressOffNotify*>(msg)->from;
            return entry;
        case EET_CONTROL_FOCUS_ON_NOTIFY:
            entry.first = static_cast<CEventControlFocusOnNotify*>(msg)->to;
            return entry;
        case EET_CONTROL_FOCUS_OFF_NOTIFY:
            entry.first = static_cast<CEventControlFocusOffNotify*>(msg)->from;
            return entry;
        default:
            break;
        }
        if (msg->isKindOf(EET_CONTROL_CLICK))
            entry.first = static_cast<CEventControlClick*>(msg)->control;
        else if (msg->isKindOf(EET_CONTROL_CLICKED))
            entry.first = static_cast<CEventControlClicked*>(msg)->control;
        else if (msg->isKindOf(EET_VALUE_CHANGED))
            entry.first = static_cast<CEventValueChanged*>(msg)->sender;
        else if (msg->isKindOf(EET_TAB_SWITCH)) {
            entry.first = static_cast<CEventTabSwitch*>(msg)->from;
            entry.second = static_cast<CEventTabSwitch*>(msg)->to;
        } else if (msg->isKindOf(EET_MESSAGE_BOX_RESULT))
            entry.result = static_cast<CEventMessageBoxResult*>(msg)->result;
        return entry;
    }
};

// A node that always puts itself into the render list while visible.
class DrawnNode : public TNodeClass<DrawnNode, BaseNode, ENT_GAME + 311> {
public:
    static const wchar_t* staticClassName() { return L"DrawnNode"; }
    DrawnNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
    void registerForRender(RenderList* list) override
    {
        if (isVisible() && list)
            list->add(this, 0.f);
    }
};

using SceneRef = CSharedRef<JournalScene>;
using NodeRef = CSharedRef<BaseNode>;

inline void registerControlClasses()
{
    CNodeFactory& factory = CNodeFactory::Instance();
    factory.registerNodeClass<ControlNode>();
    factory.registerNodeClass<SceneNode>();
    factory.registerNodeClass<TextNode>();
    factory.registerNodeClass<SpriteNode>();
    factory.registerNodeClass<ButtonNode>();
    factory.registerNodeClass<BackButtonNode>();
    factory.registerNodeClass<CheckBoxNode>();
    factory.registerNodeClass<TabSceneNode>();
    factory.registerNodeClass<ProgressBarNode>();
    factory.registerNodeClass<JournalScene>();
    factory.registerNodeClass<DrawnNode>();
}

// The node tree of a document text; null (with a test failure) when it does not load.
inline BaseNode* loadDocument(const std::string& text, const char* name = "test.qscn")
{
    CSharedRef<CVirtualFile> file(new CVirtualFile(name, 256));
    file->write(text.data(), static_cast<u32>(text.size()));
    file->seek(0);
    CSharedRef<IXMLReader> reader(createXMLReader(file.get()));
    BaseNode* root = loadSceneDocument(reader.get(), CContentKey(nullptr, name));
    EXPECT_NE(nullptr, root) << text;
    return root;
}

// Document pieces. node ("TextNode", "Text", "<...properties...>", "<...children or states...>").
inline std::string node(const std::string& type, const std::string& name, const std::string& properties = "",
                        const std::string& content = "")
{
    std::string text = "<SceneNode Type=\"" + type + "\"><Properties>";
    if (!name.empty())
        text += "<string Name=\"Name\" Value=\"" + name + "\"/>";
    return text + properties + "</Properties>" + content + "</SceneNode>";
}

inline std::string vectorProperty(const char* key, f32 x, f32 y)
{
    return std::string("<vector3d Name=\"") + key + "\" Value=\"" + std::to_string(x) + ";" + std::to_string(y) +
           ";0\"/>";
}

inline std::string stringProperty(const char* key, const std::string& value)
{
    return std::string("<string Name=\"") + key + "\" Value=\"" + value + "\"/>";
}

inline std::string intProperty(const char* key, s32 value)
{
    return std::string("<int Name=\"") + key + "\" Value=\"" + std::to_string(value) + "\"/>";
}

// A state that runs ms milliseconds on its node's clock (a KeyFrame on the tint).
inline std::string timedState(const std::string& name, u32 ms)
{
    return "<State Name=\"" + name +
           "\"><Animator Type=\"KeyFrame\"><Properties><color Name=\"TintColor\" Value=\"ffffffff\"/></Properties>"
           "<KeyFrame t=\"0\" Value0=\"ffffffff\"/><KeyFrame t=\"" +
           std::to_string(ms) + "\" i=\"0\" Value0=\"ffffffff\"/></Animator></State>";
}

inline std::string states(const std::string& content)
{
    return "<States>" + content + "</States>";
}

// The template every test button is made from: a caption part "Text" whose
// "Press" lasts pressMs and an image part "Image", both 100 x 40 at 0, 0.
inline std::string buttonTemplate(const std::string& name, u32 pressMs)
{
    const std::string size = vectorProperty("Bounds", 100, 40);
    return node("BaseNode", name, "",
                node("TextNode", "Text", size, states(timedState("Press", pressMs))) +
                    node("SpriteNode", "Image", size));
}

inline std::string collectionDocument(const std::string& templates)
{
    return "<SceneNode Type=\"TemplateCollectionNode\">" + templates + "</SceneNode>";
}

// The screen manager of a test: the manager's queue and every scene clock
// advance in 10 ms steps.
class ControlsTest : public ::testing::Test {
protected:
    static constexpr u32 stepMs = 10;

    void SetUp() override
    {
        registerControlClasses();
        manager->setTimersManager(queueClock.get());
        manager->setMessageBoxBuilder(CSharedRef<IMessageBoxBuilder>(new CMessageBoxBuilder()).get());
    }
    void TearDown() override
    {
        manager->setScene(nullptr);
        step();
        CEngineLog::Instance().setSink(CEngineLog::Sink());
    }

    void useTemplates(const std::string& templates)
    {
        collection = CSharedRef<TemplateCollectionNode>(
            nodeCast<TemplateCollectionNode>(loadDocument(collectionDocument(templates), "templates.qscn")));
        ASSERT_TRUE(collection);
        manager->setTemplateCollection(collection.get());
    }

    // A JournalScene of 1024 x 768 holding the nodes of content.
    SceneRef loadScene(const std::string& content, const char* name = "scene.qscn")
    {
        BaseNode* root = loadDocument(node("JournalScene", "", vectorProperty("Bounds", 1024, 768), content), name);
        return SceneRef(nodeCast<JournalScene>(root));
    }

    // One clock step: the queue is delivered, then the scenes' clocks run.
    void step(u32 times = 1)
    {
        for (u32 i = 0; i < times; ++i) {
            queueClock->update(stepMs);
            CSharedRef<CEvent> elapsed(new CEventTimeElapsed(stepMs));
            IDevice::Instance().dispatch(EDM_SELF_THEN_CHILDREN, elapsed.get());
        }
    }

    // Shows scene and lets its NavTo end.
    void show(JournalScene* scene)
    {
        ASSERT_TRUE(manager->setScene(scene));
        scene->updateAbsoluteTransform();
        step(3);
        ASSERT_FALSE(manager->isInTransition(scene));
    }

    // Left button down and up at x, y, delivered as the device does (mode 1).
    void click(s32 x, s32 y)
    {
        CSharedRef<CEvent> down(new CEventLeftButtonDown(x, y));
        manager->dispatch(EDM_SELF_THEN_CHILDREN, down.get());
        CSharedRef<CEvent> up(new CEventLeftButtonUp(x, y));
        manager->dispatch(EDM_SELF_THEN_CHILDREN, up.get());
    }
    // A click a few units inside node's top left corner.
    void clickOn(BaseNode* target)
    {
        ASSERT_NE(nullptr, target);
        const core::matrix4& at = target->getAbsoluteTransform();
        click(static_cast<s32>(at[12]) + 5, static_cast<s32>(at[13]) + 5);
    }

    CSharedRef<CTimersManager> queueClock{new CTimersManager()};
    CSharedRef<SceneManager> manager{new SceneManager(CContentKey(nullptr, "screen"))};
    CSharedRef<TemplateCollectionNode> collection;
};

inline std::string stateName(const BaseNode* target)
{
    const State* state = target ? target->getCurrentState() : nullptr;
    return state ? state->getName().getString().c_str() : "(none)";
}

inline BaseNode* childNamed(const BaseNode* parent, const char* name)
{
    return parent ? parent->findChild(CStringId(name), 1) : nullptr;
}

} // namespace controls
} // namespace corvado
