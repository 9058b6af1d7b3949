#pragma once
// The walker tests' stage: a scene on a stepped timers manager, walkers read
// from small documents with a "Body" that keeps the states it is asked to
// enter (and really enters them, on long animations), and counts of the
// walkers and circular birds alive. Header only.
#include "engine/core/CNodeFactory.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/RenderList.h"
#include "engine/core/SceneDocument.h"
#include "engine/core/SceneNode.h"
#include "game/nodes/GBirdNode.h"
#include "game/nodes/GCarNode.h"
#include "game/nodes/GCircularBirdNode.h"
#include "game/nodes/GPedestrianNode.h"
#include "game/nodes/GTextTrailNode.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quorvane {
namespace walkertest {

// A "Body" that keeps the names of the states it is asked to enter.
class WalkerBodyJournal : public corvado::TNodeClass<WalkerBodyJournal, corvado::BaseNode, corvado::ENT_GAME + 951> {
public:
    static const wchar_t* staticClassName() { return L"WalkerBody"; }
    using TNodeClass::TNodeClass;
    void setState(corvado::CStringId state, StateResolver resolver,
                  corvado::CStringId reported = corvado::CStringId()) override
    {
        states.push_back(state.getString().c_str());
        BaseNode::setState(state, resolver, reported);
    }
    std::string last() const { return states.empty() ? "(none)" : states.back(); }
    std::vector<std::string> states;
};

inline std::set<corvado::BaseNode*>& liveWalkers()
{
    static std::set<corvado::BaseNode*> nodes;
    return nodes;
}

inline std::set<corvado::BaseNode*>& liveCircularBirds()
{
    static std::set<corvado::BaseNode*> nodes;
    return nodes;
}

// A node class of the tests that keeps itself in a list while it lives.
template <class Node, std::set<corvado::BaseNode*>& (*Live)()>
class WalkerCounted : public Node {
public:
    WalkerCounted(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager)
        : Node(key, parentNode, manager)
    {
        Live().insert(this);
    }
    ~WalkerCounted() override { Live().erase(this); }
    corvado::BaseNode* clone(corvado::BaseNode* parentNode, corvado::SceneManager* manager) const override
    {
        corvado::SceneManager* used = this->cloneManager(manager);
        return this->finishClone(new WalkerCounted(this->getContentKey(), parentNode, used), parentNode, used);
    }
    static corvado::BaseNode* create(const corvado::CContentKey& key)
    {
        return new WalkerCounted(key, nullptr, nullptr);
    }
};

// A "SceneNode" element with its name, further properties and content.
inline std::string walkerNodeXml(const std::string& type, const std::string& name, const std::string& inner = "",
                           const std::string& properties = "")
{
    return "<SceneNode Type=\"" + type + "\"><Properties><string Name=\"Name\" Value=\"" + name + "\"/>" +
           properties + "</Properties>" + inner + "</SceneNode>";
}

// A "States" element of the names (';' between them), each a minute long.
inline std::string walkerStatesXml(const std::string& names)
{
    std::string states = "<States>";
    size_t from = 0;
    while (from < names.size()) {
        size_t end = names.find(';', from);
        if (end == std::string::npos)
            end = names.size();
        states += "<State Name=\"" + names.substr(from, end - from) +
                  "\"><Animator Type=\"KeyFrame\"><Properties><color Name=\"TintColor\" Value=\"ffffffff\"/>"
                  "</Properties><KeyFrame t=\"0\" Value0=\"ffffffff\"/><KeyFrame t=\"60000\" Value0=\"fffffffe\"/>"
                  "</Animator></State>";
        from = end + 1;
    }
    return states + "</States>";
}

inline std::string walkerDirectionStates()
{
    return "Right;RightUp;Up;LeftUp;Left;LeftDown;Down;RightDown";
}

inline std::string walkerFlapStates()
{
    return "Right_Flap;RightUp_Flap;Up_Flap;LeftUp_Flap;Left_Flap;LeftDown_Flap;Down_Flap;RightDown_Flap";
}

// A walker of the class with a journal "Body" that has the states named.
inline std::string walkerXml(const std::string& type, const std::string& name, const std::string& bodyStates = "")
{
    const std::string states = bodyStates.empty() ? "" : walkerStatesXml(bodyStates);
    return walkerNodeXml(type, name, walkerNodeXml("WalkerBody", "Body", states));
}

inline WalkerBodyJournal* walkerBodyOf(const corvado::BaseNode* node)
{
    return node ? corvado::nodeCast<WalkerBodyJournal>(node->findChild(corvado::CStringId("Body"), 1)) : nullptr;
}

inline corvado::core::array<corvado::core::vector2df> walkerPoints(std::initializer_list<corvado::core::vector2df> list)
{
    corvado::core::array<corvado::core::vector2df> made;
    for (const corvado::core::vector2df& point : list)
        made.push_back(point);
    return made;
}

// The screen edge a bird's point lies on (0 top, 1 right, 2 bottom, 3 left
// at x -20); -1 for none.
inline corvado::s32 walkerEdgeOf(const corvado::core::vector2df& p)
{
    if (p.X == -20.f && p.Y >= 0.f && p.Y <= 660.f)
        return 3;
    if (p.X == 1024.f && p.Y >= 0.f && p.Y <= 660.f)
        return 1;
    if (p.Y == 0.f && p.X >= 0.f && p.X <= 1024.f)
        return 0;
    if (p.Y == 680.f && p.X >= 0.f && p.X <= 1024.f)
        return 2;
    return -1;
}

// A scene with its own timers manager, stepped by the test, outside any
// scene manager.
class WalkerStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        corvado::CNodeFactory& factory = corvado::CNodeFactory::Instance();
        factory.registerNodeClass<WalkerBodyJournal>();
        factory.registerNodeClass<GTextTrailNode>();
        factory.registerNodeCreator(L"CountedBird", &WalkerCounted<GBirdNode, liveWalkers>::create);
        factory.registerNodeCreator(L"CountedCar", &WalkerCounted<GCarNode, liveWalkers>::create);
        factory.registerNodeCreator(L"CountedPedestrian", &WalkerCounted<GPedestrianNode, liveWalkers>::create);
        factory.registerNodeCreator(L"CountedTextTrail", &WalkerCounted<GTextTrailNode, liveWalkers>::create);
        factory.registerNodeCreator(L"CountedCircularBird",
                                    &WalkerCounted<GCircularBirdNode, liveCircularBirds>::create);
        scene->setTimersManager(clock.get());
        scene->attachToScene(nullptr, scene.get());
    }
    void TearDown() override
    {
        scene->removeAllChildren();
        // The clock lets go of the callbacks it still holds.
        clock = corvado::CSharedRef<corvado::CTimersManager>();
        scene = corvado::CSharedRef<corvado::SceneNode>();
        EXPECT_TRUE(liveWalkers().empty());
        EXPECT_TRUE(liveCircularBirds().empty());
    }

    // The node the document makes, added to parent (which holds it).
    template <class Node>
    Node* addWalker(corvado::BaseNode* parent, const std::string& document)
    {
        corvado::CSharedRef<corvado::BaseNode> made(
            corvado::loadSceneDocument(fixtures::readerFor(document).get(), corvado::CContentKey()));
        EXPECT_TRUE(made) << document;
        if (!made)
            return nullptr;
        parent->addChild(made.get());
        return corvado::nodeCast<Node>(made.get());
    }
    // One render registration of the whole scene.
    void show()
    {
        corvado::RenderList list;
        scene->registerForRender(&list);
    }

    corvado::CSharedRef<corvado::CTimersManager> clock{new corvado::CTimersManager()};
    corvado::CSharedRef<corvado::SceneNode> scene{new corvado::SceneNode(corvado::CContentKey(), nullptr, nullptr)};
};

} // namespace walkertest
} // namespace quorvane
