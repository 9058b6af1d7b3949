// The one-time spawner: its draw at the first drawing pass, what it clones
// and how, its properties and its copies.
#include "game/model/OnceSpawnerNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CRandom.h"
#include "engine/core/RenderList.h"
#include "engine/core/State.h"
#include "game/nodes/GCarNode.h"
#include "tests/game/model/LevelFixture.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace corvado;
using namespace fixtures;

// Keeps the states its children are told to enter.
class SpawnedBodyJournal : public TNodeClass<SpawnedBodyJournal, BaseNode, ENT_GAME + 961> {
public:
    static const wchar_t* staticClassName() { return L"SpawnedBodyJournal"; }
    using TNodeClass::TNodeClass;
    // The request is recorded before BaseNode sees it, so a state counts even if this node has no
    // state of that name; the fixture adds none to "Body". Forwarding afterwards keeps the node
    // behaving as a plain BaseNode would.
    void setState(CStringId state, StateResolver resolver, CStringId reported = CStringId()) override
    {
        states.push_back(state);
        BaseNode::setState(state, resolver, reported);
    }
    // In order of request, repeats included, so back() is the latest one.
    std::vector<CStringId> states;
};

// A spawner inside a level shown on a stage, whose collection holds a car
// "Car" (its child "Body" keeps the states it enters) and a node "Tree".
class OnceSpawner : public EconomyLevel {
protected:
    // The base fixture has already filled the collection with the economy overlays; these two
    // templates join them. Checks here are EXPECT because gtest's ASSERT macros return from the
    // function, which a constructor does not allow. No place was added, so show() sets up a level
    // without buildings.
    OnceSpawner()
    {
        CSharedRef<GCarNode> car(new GCarNode(CContentKey(), nullptr, nullptr));
        car->setName(CStringId("Car"));
        addChild(car.get(), "Body", new SpawnedBodyJournal(CContentKey(), car.get()));
        EXPECT_TRUE(stage.templates->addTemplate(car.get()));
        CSharedRef<BaseNode> tree(new BaseNode(CContentKey()));
        tree->setName(CStringId("Tree"));
        // Hidden on purpose: a visible clone of it then proves that the spawner shows what it
        // clones.
        tree->setVisible(false);
        EXPECT_TRUE(stage.templates->addTemplate(tree.get()));
        show();
    }
    // The level holds the spawner, as addChild drops the creating reference, so the returned
    // pointer is only borrowed and must not be used after level->removeChild(). Setting the
    // percent and the lists here spawns nothing; that waits for draw().
    OnceSpawnerNode* spawner(s32 percent, const char* templatesText, const char* states = "")
    {
        OnceSpawnerNode* made =
            addChild(level, "Spawner", new OnceSpawnerNode(CContentKey(), level, stage.manager.get()));
        made->showLevelPercent = percent;
        made->setObjTemplateIds(templatesText);
        made->setObjState(states);
        return made;
    }
    // Gives an empty list for a node without a journal "Body", such as a clone of "Tree". The
    // fallback is static because a reference is returned; otherwise the reference points into the
    // body and lasts only as long as the clone.
    static const std::vector<CStringId>& statesOf(const BaseNode* car)
    {
        static const std::vector<CStringId> none;
        const auto* body = nodeCast<SpawnedBodyJournal>(car->findChild(CStringId("Body"), 1));
        return body ? body->states : none;
    }
    // Registration alone stands for a drawing pass: the list is thrown away and nothing is
    // painted.
    static void draw(BaseNode* node)
    {
        RenderList list;
        node->registerForRender(&list);
    }
};

TEST_F(OnceSpawner, TheChanceIsDrawnOnceAtTheFirstDrawingPass)
{
    // Each percent runs with 20 seeds, and 99 and 1 must come out like 100 and 0 for every one of
    // them.
    const struct {
        s32 percent;
        bool spawns;
    } cases[] = {{100, true}, {99, true}, {0, false}, {1, false}};
    for (const auto& testCase : cases) {
        for (u32 seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(std::to_string(testCase.percent) + " percent, seed " + std::to_string(seed));
            // Seeded before the spawner exists, so that the draw is repeatable and a failure can
            // be replayed from the traced percent and seed.
            CRandom::Instance().seed(seed);
            OnceSpawnerNode* made = spawner(testCase.percent, "Tree");
            EXPECT_EQ(0u, made->getChildCount()) << "nothing before it is drawn";
            draw(made);
            EXPECT_FALSE(made->isPending());
            EXPECT_EQ(testCase.spawns ? 1u : 0u, made->getChildCount());
            draw(made);
            EXPECT_EQ(testCase.spawns ? 1u : 0u, made->getChildCount()) << "never again";
            level->removeChild(made);
        }
    }
}

TEST_F(OnceSpawner, HalfTheSeedsSpawnAtFifty)
{
    u32 spawned = 0;
    for (u32 seed = 1; seed <= 400; ++seed) {
        CRandom::Instance().seed(seed);
        OnceSpawnerNode* made = spawner(50, "Tree");
        draw(made);
        // A spawner adds 1 when its draw succeeded and 0 otherwise, so the sum is the number of
        // successes.
        spawned += made->getChildCount();
        level->removeChild(made);
    }
    // 400 draws at one half give 200 on average with a standard deviation of sqrt(400 * 0.5 * 0.5)
    // = 10, so the allowed range of 160 to 240 is four deviations each way.
    EXPECT_NEAR(200.0, static_cast<double>(spawned), 40.0);
}

TEST_F(OnceSpawner, AnUnknownTemplateIsTriedOnceOnly)
{
    // At 100 percent the chance cannot be the reason that nothing appears; only the unknown name
    // can.
    OnceSpawnerNode* made = spawner(100, "Nothing");
    draw(made);
    EXPECT_EQ(0u, made->getChildCount());
    EXPECT_FALSE(made->isPending());
    // A valid name given afterwards must not revive the spawner, because the failed lookup has
    // used up its one attempt.
    made->setObjTemplateIds("Tree");
    draw(made);
    EXPECT_EQ(0u, made->getChildCount());
}

TEST_F(OnceSpawner, TheCloneIsInternalVisibleAndTakesOneOfTheStates)
{
    OnceSpawnerNode* plain = spawner(100, "Car");
    draw(plain);
    ASSERT_EQ(1u, plain->getChildCount());
    // Other states may be in the journal, so only the two names used below are ruled out.
    for (CStringId state : statesOf(plain->getChild(0)))
        EXPECT_TRUE(state != CStringId("Red") && state != CStringId("Blue")) << "no ObjState: no state is played";

    for (u32 seed = 1; seed <= 10; ++seed) {
        CRandom::Instance().seed(seed);
        // The space after the semicolon must not become part of the name: the state has to arrive
        // as "Blue". The seed decides which template is cloned, so the checks on the car run only
        // when the cast succeeds.
        OnceSpawnerNode* made = spawner(100, "Tree;Car", "Red; Blue");
        draw(made);
        ASSERT_EQ(1u, made->getChildCount());
        BaseNode* clone = made->getChild(0);
        EXPECT_TRUE(clone->isInternal());
        EXPECT_TRUE(clone->isVisible());
        if (GCarNode* car = nodeCast<GCarNode>(clone)) {
            EXPECT_FALSE(car->removeAtPathEnd);
            // back() on an empty vector is undefined, hence ASSERT here.
            ASSERT_FALSE(statesOf(car).empty());
            const CStringId state = statesOf(car).back();
            EXPECT_TRUE(state == CStringId("Red") || state == CStringId("Blue"));
        }
        level->removeChild(made);
    }
}

TEST_F(OnceSpawner, ASpawnedCarStaysAtItsPathEnd)
{
    OnceSpawnerNode* made = spawner(100, "Car");
    draw(made);
    ASSERT_EQ(1u, made->getChildCount());
    GCarNode* car = nodeCast<GCarNode>(made->getChild(0));
    ASSERT_NE(nullptr, car);
    core::array<core::vector2df> points;
    points.push_back(core::vector2df(0.f, 0.f));
    points.push_back(core::vector2df(20.f, 0.f));
    car->start(points, CStringId(), false, false);
    // 30 steps of 10 ms on the level's clock give the car 300 ms to cover the 20 units.
    for (int i = 0; i < 30; ++i)
        stage.step(level, 10);
    // The car is still the spawner's child after arriving, which is the effect of removeAtPathEnd
    // being false.
    EXPECT_EQ(1u, made->getChildCount());
    EXPECT_EQ(core::vector3df(20.f, 0.f, 0.f), car->getPosition());
}

TEST_F(OnceSpawner, KindsPropertiesAndCopies)
{
    OnceSpawnerNode* made = spawner(50, "");
    EXPECT_EQ(1158, made->getType());
    for (s32 kind : {1158, 0})
        EXPECT_TRUE(made->isKindOf(kind)) << kind;
    for (s32 kind : {5, 6, static_cast<s32>(EGT_CAR_NODE)})
        EXPECT_FALSE(made->isKindOf(kind)) << kind;

    // Values at their defaults are left out of the bag: 50 percent and two empty lists write no
    // key.
    CSharedRef<CProperties> defaults(new CProperties());
    made->getProperties(defaults.get());
    for (const char* name : {"ObjTemplateIDs", "ObjState", "ShowLevelPercent"})
        EXPECT_LT(defaults->indexOf(name), 0) << name;

    CSharedRef<CProperties> bag(new CProperties());
    // Blanks around a name and the empty entry between the semicolons are dropped, so this is
    // saved as "Car;Tree".
    bag->addString("ObjTemplateIDs", " Car ;;Tree");
    bag->addString("ObjState", "Red");
    bag->addInt("ShowLevelPercent", 100);
    made->setProperties(bag.get());
    CSharedRef<CProperties> saved(new CProperties());
    made->getProperties(saved.get());
    EXPECT_EQ(core::stringc("Car;Tree"), saved->getString("ObjTemplateIDs"));
    EXPECT_EQ(core::stringc("Red"), saved->getString("ObjState"));
    EXPECT_EQ(100, saved->getInt("ShowLevelPercent"));
    CSharedRef<CProperties> wrong(new CProperties());
    // A string where an integer is expected: the result is neither 75 nor the earlier 100. The bag
    // lacks the other two keys, and the spawn below shows that the template names survive that.
    wrong->addString("ShowLevelPercent", "75");
    made->setProperties(wrong.get());
    EXPECT_EQ(0, made->showLevelPercent) << "another value type reads as 0";
    // Back to certainty, so that the draw below is sure to spawn.
    made->showLevelPercent = 100;

    draw(made);
    ASSERT_EQ(1u, made->getChildCount());
    // Copied after the original has drawn and spawned, so that a pending state or child carried
    // over would show.
    CSharedRef<BaseNode> copy(made->clone(nullptr, stage.manager.get()));
    OnceSpawnerNode* twin = nodeCast<OnceSpawnerNode>(copy.get());
    ASSERT_NE(nullptr, twin);
    EXPECT_TRUE(twin->isPending()) << "a copy starts pending";
    EXPECT_EQ(0u, twin->getChildCount()) << "the clone is not copied";
    EXPECT_EQ(100, twin->showLevelPercent);
    EXPECT_EQ(made->getObjTemplateIds(), twin->getObjTemplateIds());
    EXPECT_EQ(made->getObjState(), twin->getObjState());
}

} // namespace
} // namespace quorvane
