/*
 * Checks how scenes link, switch and go back by driving them through a SceneManager on a stub
 * device. The cases put a scene in place with setScene or switchTo, step the clock where queued
 * work has to be delivered, then compare the current scene, the previous-scene links and the
 * reference counts. Scenes made without a manager gain one by becoming current, so setScene comes
 * before any navigation that should succeed. A small in-memory content manager supplies the
 * documents for the path-based switch.
 */
#include "SceneTestSupport.h"

#include "engine/core/CNodeFactory.h"
#include "engine/platform/content/CContentManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace corvado;
using namespace corvado::fakes;

namespace {

// Scene documents by path, handed out as the content manager hands out
// cached content: the node itself with a reference for the caller.
class DocumentShelf : public CContentManager {
public:
    DocumentShelf() : CContentManager(nullptr, nullptr, nullptr) {}
    ~DocumentShelf() override
    {
        // Returns the references that put took, so a stored node lives at least as long as the
        // shelf.
        for (auto& entry : documents)
            entry.second->drop();
    }
    IContent* getContentByPath(u32 type, const core::stringc& path, bool relative) override
    {
        // Recorded before the lookup, so refused requests are listed too. The relative flag is
        // only noted here and does not change which document is found.
        asked.push_back(std::string(path.c_str()) + (relative ? " relative" : ""));
        const auto found = documents.find(path.c_str());
        if (type != sceneNodeContentType || found == documents.end())
            return nullptr;
        found->second->grab();
        return found->second;
    }
    void put(const char* path, BaseNode* root)
    {
        root->grab();
        documents[path] = root;
    }

    std::map<std::string, BaseNode*> documents;
    std::vector<std::string> asked;
};

class SceneNodeTest : public SceneManagerFixture {
protected:
    // A current, B and C opened in turn from it: C is current.
    void openChain()
    {
        ASSERT_TRUE(manager->setScene(a.get()));
        ASSERT_TRUE(a->switchTo(b.get(), false));
        ASSERT_TRUE(b->switchTo(c.get(), false));
        runFor(10);
    }

    SceneRef a = makeScene("A");
    // B is a plain SceneNode while A and C are JournalScene, which lets the searches by type tell
    // the neighbours in the chain apart.
    CSharedRef<SceneNode> b{new SceneNode(CContentKey(), nullptr, nullptr)};
    SceneRef c = makeScene("C");
};

TEST_F(SceneNodeTest, IsASceneControlAndNodeAndClonesAsOne)
{
    SceneNode* made = new SceneNode(CContentKey(), nullptr, nullptr);
    EXPECT_EQ(ENT_SCENE_NODE, made->getType());
    for (s32 id : {ENT_SCENE_NODE, ENT_CONTROL_NODE, ENT_BASE_NODE})
        EXPECT_TRUE(made->isKindOf(id)) << id;
    EXPECT_FALSE(made->isKindOf(ENT_MESSAGE_BOX_NODE));
    EXPECT_STREQ(L"SceneNode", made->getClassName());
    BaseNode* copy = made->clone(nullptr, nullptr);
    EXPECT_NE(nullptr, nodeCast<SceneNode>(copy));
    copy->drop();
    made->drop();

    // createNode finds the class by its name text, so the registration has to come first.
    CNodeFactory::Instance().registerNodeClass<SceneNode>();
    BaseNode* byName = CNodeFactory::Instance().createNode(L"SceneNode", CContentKey());
    EXPECT_NE(nullptr, nodeCast<SceneNode>(byName));
    if (byName)
        byName->drop();
}

TEST_F(SceneNodeTest, PreviousSceneLinkHoldsOneReference)
{
    // Counts are compared with this starting value, so the references the fixture already holds do
    // not matter.
    const s32 held = b->getReferenceCount();
    a->setPreviousScene(b.get());
    EXPECT_EQ(held + 1, b->getReferenceCount());
    a->setPreviousScene(b.get());
    EXPECT_EQ(held + 1, b->getReferenceCount()) << "the same link again takes nothing more";
    a->setPreviousScene(nullptr);
    EXPECT_EQ(held, b->getReferenceCount());

    // The link is still set when the last reference goes, so the scene's destruction has to
    // release it.
    SceneNode* later = new SceneNode(CContentKey(), nullptr, nullptr);
    later->setPreviousScene(b.get());
    later->drop();
    EXPECT_EQ(held, b->getReferenceCount()) << "released with the scene";
}

TEST_F(SceneNodeTest, StatesOfItsNodesRunOnTheSceneClock)
{
    // The pointer is borrowed: the helper gives up its own reference, and the parent scene keeps
    // the child alive.
    BaseNode* part = addTransitionChild(a.get(), 30);
    EXPECT_EQ(nullptr, part->getStateClock());
    ASSERT_TRUE(manager->setScene(a.get()));
    ASSERT_NE(nullptr, a->getTimersManager());
    EXPECT_EQ(a->getTimersManager(), part->getStateClock());
}

TEST_F(SceneNodeTest, GoBackFollowsThePreviousChainByItsSteps)
{
    openChain();
    // A failed ASSERT inside openChain leaves only that helper, so this check is what stops the
    // test when the chain was not built.
    ASSERT_EQ(c.get(), manager->getCurrentScene());
    EXPECT_FALSE(c->goBack(5)) << "the chain holds two previous scenes";
    EXPECT_EQ(c.get(), manager->getCurrentScene());
    // Steps count the scenes skipped beyond the previous one: from C, 0 gives B, 1 gives A, and 2
    // runs past the end and is refused.
    EXPECT_FALSE(c->goBack(2));

    ASSERT_TRUE(c->goBack(1));
    EXPECT_EQ(a.get(), manager->getCurrentScene());
}

TEST_F(SceneNodeTest, GoBackWithNoStepsReturnsToThePreviousScene)
{
    openChain();
    ASSERT_TRUE(c->goBack(0));
    EXPECT_EQ(b.get(), manager->getCurrentScene());
    EXPECT_EQ(SceneManager::stateNavBackFrom(), CStringId("NavBackFrom"));
}

TEST_F(SceneNodeTest, GoBackToTypeStartsAtThePreviousScene)
{
    openChain();
    // C is a JournalScene too, but the walk starts behind it.
    EXPECT_FALSE(c->goBackToType(ENT_GAME + 999));
    // The walk passes B, which is a plain scene, and stops at A.
    ASSERT_TRUE(c->goBackToType(JournalScene::typeId));
    EXPECT_EQ(a.get(), manager->getCurrentScene());
}

TEST_F(SceneNodeTest, GoBackToTypeFindsThePlainScene)
{
    openChain();
    // B is the first scene behind C and has exactly this type, so the walk ends before it reaches
    // A.
    ASSERT_TRUE(c->goBackToType(ENT_SCENE_NODE));
    EXPECT_EQ(b.get(), manager->getCurrentScene());
}

TEST_F(SceneNodeTest, SwitchToOnASceneThatIsNotCurrentSwitchesFromTheCurrentOne)
{
    ASSERT_TRUE(manager->setScene(a.get()));
    ASSERT_TRUE(a->switchTo(b.get(), true));
    runFor(10);
    // B is current by now, so C's previous scene must become B although the call is made on A.
    ASSERT_TRUE(a->switchTo(c.get(), false));
    EXPECT_EQ(c.get(), manager->getCurrentScene());
    EXPECT_EQ(b.get(), c->getPreviousScene());
}

TEST_F(SceneNodeTest, WithoutASceneManagerNothingNavigates)
{
    SceneRef alone = makeScene("Alone");
    SceneRef other = makeScene("Other");
    // With a previous scene set, goBack has somewhere to go, so its refusal comes from the missing
    // manager and not from an empty chain.
    other->setPreviousScene(alone.get());
    EXPECT_FALSE(alone->switchTo(other.get(), false));
    EXPECT_FALSE(other->goBack(0));
    EXPECT_FALSE(other->goBackToType(JournalScene::typeId));
    EXPECT_EQ(nullptr, other->showMessageBox(CStringId("Dialog"), core::array<core::stringw>(), L"", L""));
    EXPECT_EQ(nullptr, other->gotoScene("scenes/Next.qscn", false));
    // From here the scene has a manager, which leaves the null target as the reason for the
    // refusal.
    ASSERT_TRUE(manager->setScene(alone.get()));
    EXPECT_FALSE(alone->switchTo(nullptr, false));
}

TEST_F(SceneNodeTest, GotoSceneSwitchesToTheDocumentsSceneOnly)
{
    CSharedRef<DocumentShelf> shelf(new DocumentShelf);
    SceneRef menu(new JournalScene(CContentKey(shelf.get(), "scenes/Menu.qscn"), nullptr, nullptr));
    menu->setName(CStringId("Menu"));
    SceneRef next(new JournalScene(CContentKey(shelf.get(), "scenes/Next.qscn"), nullptr, nullptr));
    next->setName(CStringId("Next"));
    CSharedRef<ControlNode> panel(new ControlNode(CContentKey(shelf.get(), "scenes/Panel.qscn"), nullptr, nullptr));
    shelf->put("scenes/Next.qscn", next.get());
    shelf->put("scenes/Panel.qscn", panel.get());
    ASSERT_TRUE(manager->setScene(menu.get()));

    const struct {
        // An empty path, a path the shelf does not hold, and a document that is found but is a
        // control and not a scene.
        const char* path;
    } refused[] = {{""}, {"scenes/Missing.qscn"}, {"scenes/Panel.qscn"}};
    for (const auto& item : refused) {
        SCOPED_TRACE(item.path);
        EXPECT_EQ(nullptr, menu->gotoScene(item.path, false));
        EXPECT_EQ(menu.get(), manager->getCurrentScene());
    }
    // The refused document must not be left attached to the scene that asked for it.
    EXPECT_EQ(nullptr, panel->getParent());

    const s32 held = next->getReferenceCount();
    // The returned pointer is borrowed. The test never drops it, and the count still has to come
    // back to its starting value below.
    EXPECT_EQ(next.get(), menu->gotoScene("scenes/Next.qscn", false));
    EXPECT_EQ(next.get(), manager->getCurrentScene());
    EXPECT_EQ(menu.get(), next->getPreviousScene());
    EXPECT_EQ("scenes/Next.qscn relative", shelf->asked.back());
    // Once the manager lets go, only the holders from before remain: the
    // reference the document came with was given back.
    ASSERT_TRUE(manager->setScene(nullptr));
    // One clock step delivers what the manager still has queued before the count is read.
    runFor(10);
    EXPECT_EQ(held, next->getReferenceCount());
}

TEST_F(SceneNodeTest, StopChildStatesEndsTheNamedStateOnEveryChild)
{
    BaseNode* first = addTransitionChild(a.get(), 1000, "First");
    addTransitionChild(a.get(), 1000, "Second");
    ASSERT_TRUE(manager->setScene(a.get()));
    // Only 20 of the 1000 ms have passed, so the transition cannot end by itself during the test.
    runFor(20);
    ASSERT_TRUE(manager->isInTransition(a.get()));
    ASSERT_NE(nullptr, first->getCurrentState());

    a->stopChildStates(SceneManager::stateNavTo());
    // No clock step lies between the stop and this check, so the end must take effect at once.
    // With two children, stopping just one would leave the other still playing.
    EXPECT_FALSE(manager->isInTransition(a.get())) << "the transition side ended with its children";
}

} // namespace
