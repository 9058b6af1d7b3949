/*
 * Checks the name-to-creator registry behind CNodeFactory: what it makes from a name and a key,
 * which names it knows and which registrations it refuses. Two small node classes with type values
 * of their own, and animator creators that only count their calls, show which creator a lookup
 * reached. The tests share the one CNodeFactory::Instance(), and what one registers is still there
 * for the next, so a new test needs names that no other test registers.
 */
#include "engine/core/CNodeFactory.h"

#include <gtest/gtest.h>

using namespace corvado;

namespace {

// These stand in for a game's classes.
class GameNode : public TNodeClass<GameNode, BaseNode, ENT_GAME + 10> {
public:
    // registerNodeClass<GameNode>() is given no text, so this name is the one createNode must
    // later be asked for.
    static const wchar_t* staticClassName() { return L"GameNode"; }
    GameNode(const CContentKey& key, BaseNode* parent, SceneManager* manager) : TNodeClass(key, parent, manager) {}
};

// The type value differs from GameNode's by one, which lets getType() tell which class a creator
// really built.
class OtherGameNode : public TNodeClass<OtherGameNode, BaseNode, ENT_GAME + 11> {
public:
    static const wchar_t* staticClassName() { return L"OtherGameNode"; }
    OtherGameNode(const CContentKey& key, BaseNode* parent, SceneManager* manager)
        : TNodeClass(key, parent, manager)
    {
    }
};

BaseNode* createOtherUnderBaseNodeName(const CContentKey& key)
{
    // The caller takes over the new node's reference. If the takeover of BaseNode succeeded,
    // getType() would give ENT_GAME + 11 instead of ENT_BASE_NODE.
    return new OtherGameNode(key, nullptr, nullptr);
}

int firstAnimatorCalls = 0;
int secondAnimatorCalls = 0;

// No animator class exists here: the creators only count their calls.
Base* firstAnimatorCreator()
{
    ++firstAnimatorCalls;
    return nullptr;
}

Base* secondAnimatorCreator()
{
    ++secondAnimatorCalls;
    return nullptr;
}

} // namespace

TEST(CNodeFactory, MakesTheRegisteredClassesWithTheirKey)
{
    CNodeFactory& factory = CNodeFactory::Instance();
    const CContentKey key(nullptr, "menus/main.qscn");

    CSharedRef<BaseNode> base(factory.createNode(L"BaseNode", key));
    ASSERT_TRUE(base);
    EXPECT_EQ(ENT_BASE_NODE, base->getType());
    // createNode hands over one reference and CSharedRef adopts it without adding another, so the
    // count is 1, not 2.
    EXPECT_EQ(1, base->getReferenceCount());
    EXPECT_EQ(nullptr, base->getParent());
    EXPECT_EQ(nullptr, base->getSceneManager());
    EXPECT_EQ(key.nameId, base->getContentKey().nameId);

    EXPECT_TRUE(factory.registerNodeClass<GameNode>());
    CSharedRef<BaseNode> game(factory.createNode(L"GameNode", CContentKey()));
    ASSERT_TRUE(game);
    EXPECT_EQ(ENT_GAME + 10, game->getType());
    EXPECT_STREQ(L"GameNode", game->getTypeName());
}

TEST(CNodeFactory, MakesCoresNodeClassesAndNoWidgetUnderTheirNames)
{
    const struct {
        const wchar_t* name;
        s32 type;
    } classes[] = {
        {L"BaseNode", ENT_BASE_NODE},
        {L"TemplateCollectionNode", ENT_TEMPLATE_COLLECTION_NODE},
        {L"ControlNode", ENT_CONTROL_NODE},
        {L"SceneNode", ENT_SCENE_NODE},
    };
    for (const auto& entry : classes) {
        CSharedRef<BaseNode> node(CNodeFactory::Instance().createNode(entry.name, CContentKey()));
        ASSERT_NE(nullptr, node.get()) << core::stringc(entry.name).c_str();
        EXPECT_EQ(entry.type, node->getType()) << core::stringc(entry.name).c_str();
    }
    // The widgets register their own classes (registerWidgetClasses).
    for (const wchar_t* name : {L"SpriteNode", L"TextNode", L"ButtonNode"})
        EXPECT_EQ(nullptr, CNodeFactory::Instance().createNode(name, CContentKey())) << core::stringc(name).c_str();
    // This and the widget names above stay null only while nothing in the test program registers
    // the widgets with the shared factory.
    EXPECT_EQ(nullptr, CNodeFactory::Instance().getMessageBoxBuilder());
}

TEST(CNodeFactory, UnknownNamesMakeNothing)
{
    CNodeFactory& factory = CNodeFactory::Instance();
    // Lookup is exact: a change of case or a trailing space already makes another name.
    for (const wchar_t* name : {L"", L"basenode", L"BASENODE", L"BaseNode ", L"MessageBoxNode", L"SceneManager",
                                L"BaseProgressBarNode", L"NoSuchNode"}) {
        EXPECT_EQ(nullptr, factory.createNode(name, CContentKey())) << core::stringc(name).c_str();
    }
    EXPECT_EQ(nullptr, factory.createAnimator(L"NoSuchAnimator", CContentKey()));
    EXPECT_FALSE(factory.registerNodeCreator(L"NullCreator", nullptr));
    // The refused null creator must leave no entry behind, or this lookup would find a null
    // function to call.
    EXPECT_EQ(nullptr, factory.createNode(L"NullCreator", CContentKey()));
    EXPECT_FALSE(factory.registerAnimatorCreator(L"NullAnimator", nullptr));
}

TEST(CNodeFactory, FirstRegistrationWins)
{
    CNodeFactory& factory = CNodeFactory::Instance();

    // An engine name cannot be taken over.
    EXPECT_FALSE(factory.registerNodeCreator(L"BaseNode", &createOtherUnderBaseNodeName));
    CSharedRef<BaseNode> base(factory.createNode(L"BaseNode", CContentKey()));
    ASSERT_TRUE(base);
    EXPECT_EQ(ENT_BASE_NODE, base->getType());

    // Nor a game name registered before.
    EXPECT_TRUE(factory.registerNodeCreator(L"Contested", &CNodeFactory::createNodeOf<GameNode>));
    EXPECT_FALSE(factory.registerNodeCreator(L"Contested", &CNodeFactory::createNodeOf<OtherGameNode>));
    CSharedRef<BaseNode> contested(factory.createNode(L"Contested", CContentKey()));
    ASSERT_TRUE(contested);
    // The registered name need not be the class's own. The type shows that the second call changed
    // nothing.
    EXPECT_EQ(ENT_GAME + 10, contested->getType());

    // The same for animators.
    EXPECT_TRUE(factory.registerAnimatorCreator(L"TestAnimator", &firstAnimatorCreator));
    EXPECT_FALSE(factory.registerAnimatorCreator(L"TestAnimator", &secondAnimatorCreator));
    // The creators return null either way, so the two counters are the only sign of which one ran.
    factory.createAnimator(L"TestAnimator", CContentKey());
    EXPECT_EQ(1, firstAnimatorCalls);
    EXPECT_EQ(0, secondAnimatorCalls);
    factory.createAnimator(L"testanimator", CContentKey());
    // Still 1: the lower-case name matches no animator, so the creator is not run again.
    EXPECT_EQ(1, firstAnimatorCalls);
}
