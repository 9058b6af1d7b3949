/*
 * Checks a node that copies named templates from the scene manager's collection into its own
 * children, at a rate and with offsets drawn from ranges. A drawing pass sets the spawner going,
 * and a clock moved by hand in ticks of 30 ms feeds it time, so the number of copies can be worked
 * out exactly. The spawner's timer starts below zero for a start delay and keeps the time left
 * over after each copy. Further tests cover the limit per tick, ghost copies, property bags,
 * cloning and a change of collection.
 */
#include "engine/widgets/SpawnerNode.h"

#include "tests/engine/core/PropertyXmlSupport.h"

#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataVector2d.h"
#include "engine/core/CRandom.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/SceneDocument.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateCollectionNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvado {
namespace {

// A node that knows "LifeTime", as the game's effect nodes do.
class EffectProbe : public TNodeClass<EffectProbe, BaseNode, ENT_GAME + 419> {
public:
    static const wchar_t* staticClassName() { return L"EffectProbe"; }
    EffectProbe(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }

    // Built once, on first use, as the base node's entries followed by LifeTime. Without the base
    // entries the inherited properties could not be found through this table.
    static const CPropertyTable& getClassPropertyTable()
    {
        static const CPropertyTable table = [] {
            CPropertyTable made = appendPropertyTable(BaseNode::getClassPropertyTable());
            made.push_back({"LifeTime",
                            [](IPropertyTableOwner& owner, const CPropertyRef& value) {
                                // The cast holds because this table is handed out by EffectProbe's
                                // own getPropertyTable(), so the owner is a probe.
                                static_cast<EffectProbe&>(owner).lifeTime = propertyAsInt(value);
                            },
                            [](const IPropertyTableOwner& owner) -> CPropertyRef {
                                return CPropertyDataInt::create(static_cast<const EffectProbe&>(owner).lifeTime);
                            }});
            return made;
        }();
        return table;
    }
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // No lifetime expected by the tests is negative, so a copy that was never given one stands
    // out.
    s32 lifeTime = -1;
};

// A spawner in a SceneManager whose template collection holds "Star" (an
// EffectProbe at depth 5) and "Ring" (a plain node), on a fixed-step clock.
class SpawnerNodeTest : public ::testing::Test {
protected:
    // The templates are named before the collection is told that it has loaded, and the spawner is
    // made last, when the scene manager already has the collection in which names are looked up.
    void SetUp() override
    {
        // A fixed seed makes the values drawn from the ranges the same in every run of a test.
        CRandom::Instance().seed(99);
        CSharedRef<EffectProbe> star(new EffectProbe(CContentKey(), collection.get(), nullptr));
        star->setName(CStringId("Star"));
        // The X and Y values and the hidden state are there to be replaced: a copy must be visible
        // and take only the depth of 5 from its template.
        star->setPosition({7.f, 8.f, 5.f});
        star->setVisible(false);
        CSharedRef<BaseNode> ring(new BaseNode(CContentKey(), collection.get()));
        ring->setName(CStringId("Ring"));
        collection->onLoaded();
        scenes->setTemplateCollection(collection.get());
        spawner = makeSpawner();
    }

    void TearDown() override
    {
        // Switched off while the clock and the scene manager still exist. The pointer is empty if
        // SetUp() ended before its last line.
        if (spawner)
            spawner->setEnabled(false);
    }

    // The spawner has no parent and is driven directly; it gets the scene manager for its
    // templates and the fixture's clock in place of real time.
    CSharedRef<SpawnerNode> makeSpawner()
    {
        CSharedRef<SpawnerNode> made(new SpawnerNode(CContentKey(), nullptr, scenes.get()));
        made->setStateClock(clock.get());
        return made;
    }

    // The drawing pass that starts the spawner, then ticks of 30 ms.
    void start() { spawner->registerForRender(nullptr); }
    // Time is given in many short ticks and not in one long one, because a single tick makes a
    // limited number of copies and drops the time beyond them.
    void ticks(u32 count)
    {
        for (u32 i = 0; i < count; ++i)
            clock->update(30);
    }

    std::vector<std::string> childNames() const
    {
        std::vector<std::string> names;
        for (u32 i = 0; i < spawner->getChildCount(); ++i)
            names.push_back(spawner->getChild(i)->getName().getString().c_str());
        return names;
    }

    CSharedRef<SceneManager> scenes{new SceneManager(CContentKey())};
    CSharedRef<TemplateCollectionNode> collection{new TemplateCollectionNode(CContentKey(), nullptr, nullptr)};
    CSharedRef<CTimersManager> clock{new CTimersManager};
    // Declared last and so destroyed first, before the clock, the collection and the scene manager
    // it works with.
    CSharedRef<SpawnerNode> spawner;
};

TEST_F(SpawnerNodeTest, OnePerSecondMakesTheFirstCopyOnTheThirtyFourthTick)
{
    spawner->setObjTemplate("Star");
    start();
    // By default one copy is due every 1000 ms. After 33 ticks 990 ms have passed, one tick short;
    // the 34th gives 1020 ms, which makes one copy and leaves 20 ms on the timer.
    ticks(33);
    EXPECT_EQ(0u, spawner->getChildCount());
    ticks(1);
    ASSERT_EQ(1u, spawner->getChildCount());
    EXPECT_NEAR(20.f, spawner->getSpawnTimer(), 1e-3f);

    // The copy: a visible Star among the spawner's children, at the spawner
    // with the template's depth, a ghost, with its lifetime.
    const EffectProbe* copy = nodeCast<EffectProbe>(spawner->getChild(0));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(spawner.get(), copy->getParent());
    EXPECT_TRUE(copy->isVisible());
    EXPECT_TRUE(copy->isInternal());
    EXPECT_EQ(core::vector3df(0.f, 0.f, 5.f), copy->getPosition());
    EXPECT_EQ(1000, copy->lifeTime);
    // The template was made without a scene manager, so this one comes from the spawner.
    EXPECT_EQ(scenes.get(), copy->getSceneManager());
}

TEST_F(SpawnerNodeTest, StartDelayHoldsTheFirstCopyBack)
{
    CSharedRef<CProperties> bag(new CProperties);
    bag->addVector2d("ObjectsSpawnStartDelayRange", {500.f, 500.f});
    bag->addVector2d("ObjectsPerSecRange", {100.f, 100.f});
    bag->addString("ObjTemplate", "Star");
    spawner->setProperties(bag.get());
    // Both ends of the range are 500, so the draw can give nothing else. The delay is held as a
    // negative timer: after 480 ms it stands at -20, after 510 ms at 10, which is just one copy's
    // interval.
    EXPECT_EQ(-500.f, spawner->getSpawnTimer());
    start(); // draws the delay anew
    ticks(16); // 480 ms
    EXPECT_EQ(0u, spawner->getChildCount());
    ticks(1); // 510 ms: 10 ms of spawning at one per 10 ms
    EXPECT_EQ(1u, spawner->getChildCount());
}

TEST_F(SpawnerNodeTest, RateOfZeroOrLessSpawnsNothingAndOwesNothing)
{
    spawner->setObjTemplate("Star");
    for (f32 rate : {0.f, -5.f}) {
        SCOPED_TRACE(rate);
        spawner->setObjectsPerSecRange({rate, rate});
        start();
        ticks(100);
        EXPECT_EQ(0u, spawner->getChildCount());
        // The 100 ticks amount to 3000 ms. Had the timer gathered them, a later rate of one per
        // second would make three copies at once.
        EXPECT_EQ(0.f, spawner->getSpawnTimer());
    }
    // A rate written later starts from nothing owed: no burst.
    spawner->setObjectsPerSecRange({1.f, 1.f});
    // There is no new start() here: the running spawner takes up the changed rate with its next
    // tick.
    ticks(33);
    EXPECT_EQ(0u, spawner->getChildCount());
    ticks(1);
    EXPECT_EQ(1u, spawner->getChildCount());
}

TEST_F(SpawnerNodeTest, OneTickMakesAtMostAHundredCopiesAndUsesUpTheTime)
{
    spawner->setObjTemplate("Ring");
    // At a million per second 30000 copies are due after 30 ms. At 1e30 the interval is about
    // 1e-27 ms, too little to change a float of 30 when subtracted, so counting the timer down
    // copy by copy would never end.
    for (f32 rate : {1e6f, 1e30f}) {
        SCOPED_TRACE(rate);
        spawner->removeAllChildren();
        spawner->setObjectsPerSecRange({rate, rate});
        start();
        ticks(1);
        EXPECT_EQ(SpawnerNode::maxCopiesPerTick, spawner->getChildCount());
        // The time for copies beyond the limit is dropped and not carried over, so the next tick
        // does not begin with a backlog.
        EXPECT_LT(spawner->getSpawnTimer(), 1.f);
    }
}

TEST_F(SpawnerNodeTest, CopiesTakeTheDeltasTheBagAndOnlyTemplatesTheCollectionHolds)
{
    // Spaces round a name and the empty part after the last semicolon go. The unknown name stays
    // in the text, but only Star counts as a template.
    spawner->setObjTemplate(" Missing ; Star ;");
    EXPECT_EQ("Missing;Star", std::string(spawner->getObjTemplate().c_str()));
    EXPECT_EQ(1u, spawner->getTemplateCount());
    spawner->setObjectsPerSecRange({200.f, 200.f});
    spawner->setXDeltaRange({-10.f, 10.f});
    // A range with equal ends gives an exact value, so Y can be compared for equality while X is
    // checked against its limits.
    spawner->setYDeltaRange({4.f, 4.f});
    spawner->setRotationDeltaRange({30.f, 60.f});
    spawner->setLifeTimeRange({100.f, 200.f});
    CSharedRef<CProperties> bag(new CProperties);
    bag->addColor("TintColor", video::SColor(0x80FF0000));
    // A name the copies do not know must neither stop the spawning nor keep the tint from being
    // applied.
    bag->addInt("NoSuchProperty", 3);
    spawner->setObjectsProperties(bag.get());
    start();
    ticks(5);

    // At 200 per second a copy is due every 5 ms, and five ticks are 150 ms: 30 copies. The
    // unknown name costs none of them.
    ASSERT_EQ(30u, spawner->getChildCount());
    for (u32 i = 0; i < spawner->getChildCount(); ++i) {
        SCOPED_TRACE(i);
        const EffectProbe* copy = nodeCast<EffectProbe>(spawner->getChild(i));
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ("Star", std::string(copy->getName().getString().c_str()));
        EXPECT_GE(copy->getPosition().X, -10.f);
        EXPECT_LE(copy->getPosition().X, 10.f);
        EXPECT_EQ(4.f, copy->getPosition().Y);
        EXPECT_GE(copy->getRotation().Z, 30.f);
        EXPECT_LE(copy->getRotation().Z, 60.f);
        EXPECT_GE(copy->lifeTime, 100);
        EXPECT_LE(copy->lifeTime, 200);
        EXPECT_EQ(0x80FF0000u, copy->getTintColor().color);
    }
}

TEST_F(SpawnerNodeTest, GhostCopiesAreNeitherSavedNorCopied)
{
    for (bool ghost : {true, false}) {
        SCOPED_TRACE(ghost);
        CSharedRef<BaseNode> root(new BaseNode(CContentKey(), nullptr, scenes.get()));
        CSharedRef<SpawnerNode> own = makeSpawner();
        root->addChild(own.get());
        own->setObjTemplate("Ring");
        own->setSpawnedObjectGhost(ghost);
        own->setObjectsPerSecRange({100.f, 100.f});
        own->registerForRender(nullptr);
        ticks(1);
        // One tick of 30 ms at one copy per 10 ms.
        ASSERT_EQ(3u, own->getChildCount());

        bool saved = false;
        const std::string text =
            fakes::writeXmlText([&](IXMLWriter* writer) { saved = saveSceneDocument(writer, root.get()); });
        EXPECT_TRUE(saved);
        // The root and the spawner, and the copies only when they are no ghosts.
        size_t elements = 0;
        // Closing tags begin with a slash after the bracket and do not match, so each element
        // counts once. The search goes on one character past the last hit.
        for (size_t at = text.find("<SceneNode"); at != std::string::npos; at = text.find("<SceneNode", at + 1))
            ++elements;
        EXPECT_EQ(ghost ? 2u : 5u, elements);

        CSharedRef<BaseNode> copy(own->clone(nullptr, nullptr));
        EXPECT_EQ(ghost ? 0u : 3u, copy->getChildCount());
        // Stops this round's spawner before it goes out of scope, as the next round ticks the same
        // clock.
        own->setEnabled(false);
    }
}

TEST_F(SpawnerNodeTest, PropertiesGoThroughABagAndCopiesShareTheObjectBag)
{
    spawner->setObjTemplate("Star;Ring");
    spawner->setSpawnedObjectGhost(false);
    spawner->setEnabled(false);
    spawner->setStartDelayRange({5.f, 6.f});
    spawner->setObjectsPerSecRange({2.f, 3.f});
    spawner->setLifeTimeRange({10.f, 20.f});
    spawner->setXDeltaRange({1.f, 2.f});
    spawner->setYDeltaRange({3.f, 4.f});
    spawner->setRotationDeltaRange({5.f, 9.f});
    CSharedRef<CProperties> objects(new CProperties);
    objects->addInt("LifeTime", 1);
    spawner->setObjectsProperties(objects.get());

    CSharedRef<CProperties> bag(new CProperties);
    spawner->getProperties(bag.get());
    std::vector<std::string> keys;
    for (u32 i = 0; i < bag->getCount(); ++i)
        keys.push_back(bag->getNameAt(i).c_str());
    // Every setting above differs from its default, so each one is written, and the comparison
    // also fixes the order of writing.
    EXPECT_EQ((std::vector<std::string>{"ObjTemplate", "IsSpawnedObjectGhost", "Enabled",
                                        "ObjectsSpawnStartDelayRange", "ObjectsPerSecRange", "ObjectsLifeTimeRange",
                                        "ObjectsXDeltaRange", "ObjectsYDeltaRange", "ObjectsRotationDeltaRange",
                                        "ObjectsProperties"}),
              keys);
    EXPECT_EQ("Star;Ring", std::string(bag->getString("ObjTemplate").c_str()));

    CSharedRef<SpawnerNode> readBack = makeSpawner();
    readBack->setProperties(bag.get());
    EXPECT_EQ("Star;Ring", std::string(readBack->getObjTemplate().c_str()));
    EXPECT_EQ(2u, readBack->getTemplateCount());
    EXPECT_FALSE(readBack->isSpawnedObjectGhost());
    EXPECT_FALSE(readBack->isEnabled());
    EXPECT_EQ(core::vector2df(5.f, 6.f), readBack->getStartDelayRange());
    // Reading a whole bag draws a start delay between 5 and 6 ms at once, so the timer lies
    // between -6 and -5.
    EXPECT_LE(readBack->getSpawnTimer(), -5.f);
    EXPECT_EQ(core::vector2df(2.f, 3.f), readBack->getObjectsPerSecRange());
    EXPECT_EQ(core::vector2df(10.f, 20.f), readBack->getLifeTimeRange());
    EXPECT_EQ(core::vector2df(1.f, 2.f), readBack->getXDeltaRange());
    EXPECT_EQ(core::vector2df(3.f, 4.f), readBack->getYDeltaRange());
    EXPECT_EQ(core::vector2df(5.f, 9.f), readBack->getRotationDeltaRange());
    // The nested bag is handed on as the same object and not as a copy of its values.
    EXPECT_EQ(objects.get(), readBack->getObjectsProperties());

    CSharedRef<CProperties> defaults(new CProperties);
    makeSpawner()->getProperties(defaults.get());
    EXPECT_EQ(0u, defaults->getCount());

    // A copy shares the object bag and finds its templates again.
    CSharedRef<BaseNode> made(spawner->clone(nullptr, nullptr));
    const SpawnerNode* copy = nodeCast<SpawnerNode>(made.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(objects.get(), copy->getObjectsProperties());
    EXPECT_EQ(2u, copy->getTemplateCount());
    EXPECT_EQ(core::vector2df(2.f, 3.f), copy->getObjectsPerSecRange());

    // Through the descriptor table the start delay is stored only.
    const f32 timer = readBack->getSpawnTimer();
    // Unlike setProperties() above, this leaves the timer alone, so the old delay stays in force
    // until a start draws from the new range.
    EXPECT_TRUE(readBack->setProperty("ObjectsSpawnStartDelayRange", CPropertyDataVector2d::create({50.f, 50.f})));
    EXPECT_EQ(timer, readBack->getSpawnTimer());
    EXPECT_EQ(core::vector2df(50.f, 50.f), readBack->getStartDelayRange());
    // A bag value that is not a nested bag clears the object bag.
    CSharedRef<CProperties> notNested(new CProperties);
    notNested->addInt("ObjectsProperties", 4);
    readBack->setProperties(notNested.get());
    EXPECT_EQ(nullptr, readBack->getObjectsProperties());
}

TEST_F(SpawnerNodeTest, TemplatesAreFoundAgainWhenTheCollectionChanges)
{
    CSharedRef<SpawnerNode> child = makeSpawner();
    scenes->addChild(child.get());
    // This spawner is part of the scene, unlike the fixture's own, and can so be reached when the
    // scene manager's collection is replaced.
    child->attachToScene(scenes.get(), nullptr);
    child->setObjTemplate("Comet");
    EXPECT_EQ(0u, child->getTemplateCount());

    CSharedRef<TemplateCollectionNode> other(new TemplateCollectionNode(CContentKey(), nullptr, nullptr));
    CSharedRef<BaseNode> comet(new BaseNode(CContentKey(), other.get()));
    comet->setName(CStringId("Comet"));
    other->onLoaded();
    scenes->setTemplateCollection(other.get());
    EXPECT_EQ(1u, child->getTemplateCount());
    EXPECT_EQ(comet.get(), child->getTemplate(0));
    scenes->removeChild(child.get());
}

TEST_F(SpawnerNodeTest, NodeFactoryMakesItByClassName)
{
    CNodeFactory::Instance().registerNodeClass<SpawnerNode>();
    CSharedRef<BaseNode> made(CNodeFactory::Instance().createNode(L"SpawnerNode", CContentKey()));
    ASSERT_NE(nullptr, made.get());
    EXPECT_EQ(ENT_SPAWNER_NODE, made->getType());
    EXPECT_TRUE(made->isKindOf(ENT_BASE_NODE));
}

} // namespace
} // namespace corvado
