/*
 * Checks a single building node from outside: its properties, picture parts, overlays, operation
 * record, sounds, pointer input and selection messages. The fixture builds a level with a
 * "Buildings" node, picture templates written as text and star and smile pictures put straight
 * into the content cache. place() binds a building to the level, the configuration, the owner and
 * the type in that order, and the tests then change one thing and read the parts back from the
 * node tree. Cues go to a journal set as the global recorder, which TearDown has to take off
 * again. Time stands unless a test moves a clock itself.
 */
#include "game/model/GBuildingNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataBool.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "game/model/GBuildingOperation.h"
#include "game/model/GCue.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessages.h"
#include "tests/engine/widgets/ControlsTestSupport.h"
#include "tests/engine/widgets/SpriteTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;

// A picture part the pointer can hit anywhere inside its Bounds.
class HitNode : public TNodeClass<HitNode, BaseNode, ENT_GAME + 391> {
public:
    static const wchar_t* staticClassName() { return L"HitNode"; }
    HitNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
    // Leaves out any look at pixels, so the press tests can reckon with plain rectangles. A hidden
    // part takes no hit.
    bool isHit(const core::vector3df& point) const override { return isVisible() && isPointInside(point); }
};

// The "Buildings" node: records the selections that reach it and consumes them.
class SelectionJournal : public TNodeClass<SelectionJournal, ControlNode, ENT_GAME + 392> {
public:
    static const wchar_t* staticClassName() { return L"SelectionJournal"; }
    SelectionJournal(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
        // Adds the game category to the events this node asks for; the selection message belongs
        // to it.
        setEventMask(getEventMask() | EEC_GAME);
    }
    bool handleMessage(CEvent* msg) override
    {
        // Other messages keep the normal handling of a control. The cast below is valid only after
        // this check.
        if (msg->getType() != EGM_BUILDING_SELECTED)
            return ControlNode::handleMessage(msg);
        const auto* selected = static_cast<GBuildingSelectedMessage*>(msg);
        // The callback is optional. It gets bare pointers, which the message keeps alive for the
        // length of the call.
        if (onSelected)
            onSelected(selected->building.get(), selected->previous.get());
        return true;
    }
    std::function<void(GBuildingNode*, GBuildingNode*)> onSelected;
};

// A building that reports its own destruction through a flag of the caller. The flag must outlive
// the building, because the destructor writes to it.
class TrackedBuilding : public GBuildingNode {
public:
    TrackedBuilding(const CContentKey& key, BaseNode* parentNode, SceneManager* manager, bool* gone)
        : GBuildingNode(key, parentNode, manager), destroyed(gone)
    {
    }
    ~TrackedBuilding() override { *destroyed = true; }
    bool* destroyed;
};

class CueJournal : public IGCueRecorder {
public:
    // The onlyIfNotPlaying wish is dropped, so a cue asked for twice is listed twice.
    void onCue(CStringId cue, bool onlyIfNotPlaying) override { cues.push_back(cue.getString().c_str()); }
    std::vector<std::string> cues;
};

// An operation record with fixed answers. Its progress of 0.25 differs from the 0 and the 1 that a
// building gives without a record, so a test can tell where the value came from.
class FakeOperation : public GBuildingOperation {
public:
    f32 getProgress() const override { return 0.25f; }
    bool update(u32) override { return true; }
    void finish() override { ++finishes; }
    int finishes = 0;
};

// These paths serve twice: as the keys under which the pictures are cached and as the names the
// tests expect back from shownImage().
const char* const emptyStar = "levels/common/Stars/EmptyStar.png";
const char* const filledStar = "levels/common/Stars/FilledStar.png";

std::string position(f32 x, f32 y)
{
    return vectorProperty("Position", x, y);
}

// The picture "Hotel" with its overlays laid out in the template, and the
// overlay templates the building clones.
std::string buildingTemplates()
{
    // The measures return in the tests as numbers: a star of 16 has its middle at 8, the row
    // stands at (10, 50) and the second star at (20, 0) inside it.
    const std::string star = vectorProperty("Bounds", 16, 16);
    // The picture gets the two focus states but no Normal, and the part "Plain" gets Normal alone.
    // The focus test needs this pair to show that nothing is played in place of a missing state.
    const std::string looks = states(timedState("Focus", 1000) + timedState("KillFocus", 1000));
    return node("BaseNode", "Hotel", "",
                node("HitNode", "Picture", vectorProperty("Bounds", 135, 60), looks) +
                    node("HitNode", "Plain", vectorProperty("Bounds", 10, 10), states(timedState("Normal", 1000))) +
                    node("SpriteNode", "Selector") +
                    node("BaseNode", "StarIcons", position(10, 50),
                         node("SpriteNode", "Star1", position(0, 0) + star) +
                             node("SpriteNode", "Star2", position(20, 0) + star) +
                             node("SpriteNode", "Star3", position(40, 0) + star)) +
                    node("TextNode", "SmileIcon", position(40, 10), node("SpriteNode", "Face"))) +
           node("TextNode", "WorkersText", position(60, 20)) + node("SpriteNode", "RepairIcon") +
           node("SpriteNode", "DirtyIcon") + node("SpriteNode", "UnfinishedIcon") + node("SpriteNode", "PhoneIcon") +
           node("BaseNode", "ForSaleNode", "", node("TextNode", "PriceText")) + node("BaseNode", "ServeArea") +
           node("BaseNode", "Feature1Icon", position(5, 5)) + node("BaseNode", "Feature2Icon", position(25, 5)) +
           node("BaseNode", "MoneyBurst");
}

// The default kind 0 is a hotel, the kind that has stars and a smile. Fields not set here keep
// their defaults, so a test adds a bonus, a cue or features itself.
GBuildingType makeBuildingType(const char* name, s32 level, s32 kind = 0)
{
    GBuildingType type;
    type.name = CStringId(name);
    type.level = level;
    type.type = kind;
    return type;
}

// Gives the name of the picture a sprite shows. A null sprite and a sprite without a picture both
// read as "(none)", so a failed cast shows up as a wrong name and not as a crash.
std::string shownImage(const SpriteNode* sprite)
{
    const AtlasTexture* picture = sprite ? sprite->getAtlasTexture() : nullptr;
    return picture ? picture->getContentKey().getName().c_str() : "(none)";
}

// Buildings under a level's "Buildings" node, with the picture templates in
// the scene manager and the star and smile pictures in the content cache.
class BuildingNodeTest : public ControlsTest {
protected:
    // The order matters: HitNode has to be known to the factory before templates that name it are
    // used, and the pictures have to be in the cache before a building looks for its stars and
    // smile.
    void SetUp() override
    {
        ControlsTest::SetUp();
        CNodeFactory::Instance().registerNodeClass<HitNode>();
        for (const char* path : {emptyStar, filledStar, "levels/common/Smiles/Red.png",
                                 "levels/common/Smiles/Green.png", "levels/common/Smiles/Blue.png"})
            cachePicture(path);
        useTemplates(buildingTemplates());
        level = CSharedRef<GGameLevelScene>(new GGameLevelScene(CContentKey(content.get(), "Level"), nullptr,
                                                                manager.get()));
        buildings = new SelectionJournal(CContentKey(), level.get(), manager.get());
        buildings->setName(CStringId("Buildings"));
        // The level holds the node as its child from here on, and the pointer kept in the fixture
        // is not counted.
        buildings->drop();
        setCueRecorder(&cueJournal);
    }
    void TearDown() override
    {
        // The recorder is global and points into this fixture, so it is taken off before the
        // journal dies. The level goes next, while the manager of the base fixture still exists.
        setCueRecorder(nullptr);
        level.reset();
        ControlsTest::TearDown();
    }

    // Wraps blank 8 x 8 pixels in a texture and a frame over the whole of it. Both carry the path
    // as their key, but only the frame goes into the cache, as that is what a sprite shows.
    void cachePicture(const char* path)
    {
        corvado::testing::CPixelTexture* pixels = new corvado::testing::CPixelTexture(core::dimension2du(8, 8));
        CSharedRef<TextureContent> picture(
            new TextureContent(CContentKey(content.get(), path), path, pixels, core::dimension2du(8, 8)));
        pixels->drop();
        CSharedRef<AtlasTexture> frame(new AtlasTexture(CContentKey(content.get(), path), picture.get(),
                                                        core::rectf(0, 0, 1, 1), core::vector2df(0, 0),
                                                        core::vector2df(0, 0)));
        // A failure here ends this helper only; SetUp goes on with the next picture.
        ASSERT_TRUE(content->addToCache(frame.get())) << path;
    }

    // A building of type under the buildings node (which holds it), bound to
    // the level and the configuration, showing the "Hotel" picture.
    GBuildingNode* place(const GBuildingType& type, bool owned = true, GBuildingNode* made = nullptr)
    {
        GBuildingNode* building = made ? made : new GBuildingNode(CContentKey(content.get(), "Place"), buildings,
                                                                  manager.get());
        if (!made)
            building->drop();
        building->setStateClock(stateClock.get());
        building->setLevel(level.get());
        // Level, configuration and owner come before the type, because the change of type reads
        // them: a decoration becomes dirty at that moment, by the setting and the owner.
        building->setLevelConfiguration(configuration.get());
        building->setOwned(owned);
        building->setBuildingType(&type, false);
        building->setTemplateName(CStringId("Hotel"));
        building->updateAbsoluteTransform();
        return building;
    }

    // Looks below the picture at any depth, so it finds Star1 inside the star row too. Null when
    // the building has no picture or the part is missing.
    static BaseNode* part(const GBuildingNode* building, const char* name)
    {
        return building->getTemplateRoot() ? building->getTemplateRoot()->findChild(CStringId(name)) : nullptr;
    }
    // Counts direct children by name. A lookup by name would stop at the first one and hide a
    // doubled icon.
    static u32 countChildren(const BaseNode* parent, const char* name)
    {
        u32 count = 0;
        for (u32 i = 0; i < parent->getChildCount(); ++i)
            count += parent->getChild(i)->getName() == CStringId(name) ? 1 : 0;
        return count;
    }
    static const TextNode* smileOf(const GBuildingNode* building)
    {
        return nodeCast<TextNode>(part(building, "SmileIcon"));
    }
    // The text is a template of its own, yet it is looked up inside the picture: the building puts
    // its copy there, beside the smile. The condition icons are children of the building itself.
    static const TextNode* workersOf(const GBuildingNode* building)
    {
        return nodeCast<TextNode>(part(building, "WorkersText"));
    }

    // The next two members are built from this one, so the order of declaration must stay. Members
    // are destroyed in reverse, which keeps the files alive until the content manager is gone.
    CSharedRef<IFileSystem> files{createFileSystem()};
    CSharedRef<CContentProcessorsManager> processors{new CContentProcessorsManager(nullptr, nullptr, files.get(), nullptr)};
    CSharedRef<CContentManager> content{new CContentManager(nullptr, files.get(), processors.get())};
    // Never stepped: the states the building plays stay current.
    CSharedRef<CTimersManager> stateClock{new CTimersManager()};
    CSharedRef<GLevelConfiguration> configuration{new GLevelConfiguration()};
    CSharedRef<GGameLevelScene> level;
    // Valid until the level is released, because the level owns the node.
    SelectionJournal* buildings = nullptr;
    CueJournal cueJournal;
};

TEST_F(BuildingNodeTest, IsAControlOfType1139WithTheTwoPropertiesWrittenOnlyWhenSet)
{
    GBuildingNode* building = place(makeBuildingType("Hotel", 1), false);
    EXPECT_EQ(1139, building->getType());
    for (s32 id : {1139, s32(ENT_CONTROL_NODE), s32(ENT_BASE_NODE)})
        EXPECT_TRUE(building->isKindOf(id)) << id;
    EXPECT_FALSE(building->isKindOf(ENT_SCENE_NODE));
    EXPECT_EQ(50u, building->getPeriodMs());
    // Both counters start well above 0, so the timer test can tell a standing counter from one
    // that was never set.
    EXPECT_EQ(5000, building->msSinceLastLetter);
    EXPECT_EQ(10000, building->msSinceLastEvent);

    CSharedRef<CProperties> bag(new CProperties());
    // The building is not owned and has no luckiness, so both values are defaults and neither name
    // may appear. A negative index means that the name is absent.
    building->getProperties(bag.get());
    EXPECT_LT(bag->indexOf("IsOwnedByThePlayer"), 0);
    EXPECT_LT(bag->indexOf("LuckinessType"), 0);

    CSharedRef<CProperties> input(new CProperties());
    input->addBool("IsOwnedByThePlayer", true);
    input->addInt("LuckinessType", -1);
    building->setProperties(input.get());
    EXPECT_TRUE(building->isOwnedByThePlayer());
    EXPECT_EQ(-1, building->getLuckinessType());
    CSharedRef<CProperties> written(new CProperties());
    building->getProperties(written.get());
    EXPECT_TRUE(written->getBool("IsOwnedByThePlayer"));
    EXPECT_EQ(-1, written->getInt("LuckinessType"));

    // The building holds true and -1 at this point. A value of the wrong type does not leave them
    // alone but sets them back to false and 0.
    CSharedRef<CProperties> wrongTypes(new CProperties());
    wrongTypes->addInt("IsOwnedByThePlayer", 1);
    wrongTypes->addBool("LuckinessType", true);
    building->setProperties(wrongTypes.get());
    EXPECT_FALSE(building->isOwnedByThePlayer()) << "only a bool value counts";
    EXPECT_EQ(0, building->getLuckinessType()) << "only an int value counts";
}

TEST_F(BuildingNodeTest, ACloneSharesTheTypeAndKeepsOwnerAndLuckinessButMakesItsOwnOverlays)
{
    GBuildingNode* building = place(makeBuildingType("Hotel", 2));
    building->setLuckinessType(1);
    building->setCondition(EBC_BROKEN);
    const u32 repairIcons = countChildren(building, "RepairIcon");
    // The source must have its icon, or the count of 0 on the clone would prove nothing.
    ASSERT_EQ(1u, repairIcons);

    CSharedRef<BaseNode> copy(building->clone(nullptr, nullptr));
    const GBuildingNode* cloned = nodeCast<GBuildingNode>(copy.get());
    ASSERT_NE(nullptr, cloned);
    EXPECT_EQ(building->getBuildingType(), cloned->getBuildingType()) << "shared";
    EXPECT_TRUE(cloned->isOwnedByThePlayer());
    EXPECT_EQ(1, cloned->getLuckinessType());
    EXPECT_EQ(0u, countChildren(cloned, "RepairIcon")) << "the overlays are the source's own";
    EXPECT_EQ(0u, countChildren(cloned, "PhoneIcon"));
}

// A level fills one star less than its number: level 1 fills none and level 3 fills two of the
// three. Level 0, another type or another owner hides the whole row.
TEST_F(BuildingNodeTest, StarsShowTheLevelOnlyForTheOwnersHotels)
{
    const struct {
        GBuildingType type;
        bool owned;
        bool rowShown;
        std::vector<std::string> images;
    } cases[] = {
        {makeBuildingType("Hotel", 1), true, true, {emptyStar, emptyStar, emptyStar}},
        {makeBuildingType("Hotel", 3), true, true, {filledStar, filledStar, emptyStar}},
        {makeBuildingType("Hotel", 0), true, false, {}},
        {makeBuildingType("Fountain", 2, 1), true, false, {}},
        {makeBuildingType("Hotel", 2), false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type.level) + " type " + std::to_string(c.type.type));
        GBuildingNode* building = place(c.type, c.owned);
        const BaseNode* row = part(building, "StarIcons");
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.rowShown, row->isVisible());
        // Rows that expect a hidden star row list no images, so this loop does nothing for them.
        for (u32 i = 0; i < c.images.size(); ++i) {
            const SpriteNode* star = nodeCast<SpriteNode>(row->getChild(i));
            EXPECT_TRUE(star->isVisible());
            EXPECT_EQ(c.images[i], shownImage(star)) << i;
        }
        // Takes the building out of the tree before the next row puts a new one in the same spot.
        buildings->removeChild(building);
    }

    GBuildingNode* building = place(makeBuildingType("Hotel", 3));
    // The 3 counts from 1 and means the child at index 2.
    building->updateStars(-1, 3);
    EXPECT_FALSE(part(building, "StarIcons")->getChild(2)->isVisible()) << "the hidden star";
    // Star 2 of level 3: building, row, star and half the star's size, whole numbers.
    building->setPosition(core::vector3df(100.7f, 200.2f, 0.f));
    EXPECT_EQ(core::vector3df(100.f + 10.f + 20.f + 8.f, 200.f + 50.f + 8.f, 0.f), building->getStarPosition());
}

// While the construction runs the new type is already set, but the stars come from the previous
// one: level 2 fills one star. Once the operation is over, level 3 fills the second.
TEST_F(BuildingNodeTest, TheStarRowShowsThePreviousLevelDuringAnUpgrade)
{
    GBuildingNode* building = place(makeBuildingType("Hotel", 2));
    const GBuildingType upgrade = makeBuildingType("Hotel2", 3);
    building->setBuildingType(&upgrade, false);
    building->setOperation(EBO_CONSTRUCTION, nullptr);
    const BaseNode* row = part(building, "StarIcons");
    EXPECT_EQ(filledStar, shownImage(nodeCast<SpriteNode>(row->getChild(0))));
    EXPECT_EQ(emptyStar, shownImage(nodeCast<SpriteNode>(row->getChild(1)))) << "level 2 during the work";
    building->setOperation(EBO_NONE, nullptr);
    EXPECT_EQ(filledStar, shownImage(nodeCast<SpriteNode>(row->getChild(1))));
}

// The text cuts the fraction off while the colour goes by the full value. 14.9 reads +14% and is
// still below the 15 that turns the face green; -0.5 reads 0% without a sign but is red as a loss.
// A bonus as small as 5e-7 counts as none and hides the smile.
TEST_F(BuildingNodeTest, TheSmileShowsTheBonusInItsColour)
{
    const struct {
        f32 bonus;
        bool shown;
        const wchar_t* text;
        const char* face;
    } cases[] = {
        {15.f, true, L"+15%", "levels/common/Smiles/Green.png"},
        {14.9f, true, L"+14%", "levels/common/Smiles/Blue.png"},
        {-0.5f, true, L"0%", "levels/common/Smiles/Red.png"},
        {-20.f, true, L"-20%", "levels/common/Smiles/Red.png"},
        {5e-7f, false, nullptr, nullptr},
    };
    GBuildingNode* building = place(makeBuildingType("Hotel", 1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bonus);
        building->incomeBonusPercent = c.bonus;
        // The bonus is a plain field, so writing it changes nothing on screen until this call.
        building->updateSmile();
        const TextNode* smile = smileOf(building);
        ASSERT_NE(nullptr, smile);
        EXPECT_EQ(c.shown, smile->isVisible());
        if (!c.shown)
            continue;
        EXPECT_EQ(core::stringw(c.text), smile->getText());
        EXPECT_EQ(c.face, shownImage(nodeCast<SpriteNode>(smile->getChild(0))));
    }

    building->incomeBonusPercent = 15.f;
    const GBuildingType fountain = makeBuildingType("Fountain", 1, 1);
    // No updateSmile() follows: the change of type alone has to hide the smile, although the bonus
    // of 15 is still set.
    building->setBuildingType(&fountain, false);
    EXPECT_FALSE(smileOf(building)->isVisible()) << "only hotels smile";

    // Switched off before the building is placed, so it is already off when the building is bound.
    // Even an explicit update with a bonus then shows no smile.
    configuration->isBuildingPlaceLuckinessOn = false;
    GBuildingNode* unlucky = place(makeBuildingType("Hotel", 1));
    unlucky->incomeBonusPercent = 15.f;
    unlucky->updateSmile();
    EXPECT_FALSE(smileOf(unlucky)->isVisible()) << "not held without the luckiness setting";
}

// The two texts share the room above the building. With the smile hidden the workers text moves to
// (40, 10), the smile's place; with both shown it goes back to its own (60, 20).
TEST_F(BuildingNodeTest, TheWorkersTextAloneTakesTheSmilesPlace)
{
    GBuildingNode* building = place(makeBuildingType("Hotel", 1));
    const core::vector3df smileHome(40.f, 10.f, 0.f);
    const core::vector3df workersHome(60.f, 20.f, 0.f);
    building->setWorkersText(3);
    const TextNode* workers = workersOf(building);
    ASSERT_NE(nullptr, workers);
    EXPECT_TRUE(workers->isVisible());
    EXPECT_EQ(core::stringw(L"x3"), workers->getText());
    EXPECT_EQ(smileHome, workers->getPosition()) << "the smile is hidden at a bonus of 0";

    building->incomeBonusPercent = 10.f;
    // Showing the smile has to move the workers text as well, though the text itself was not set
    // again.
    building->updateSmile();
    EXPECT_EQ(workersHome, workers->getPosition());
    EXPECT_EQ(smileHome, smileOf(building)->getPosition());

    building->setWorkersText(0);
    EXPECT_FALSE(workers->isVisible());
}

// One row for each reason not to work. An operation stops a hotel, while a building with active
// features goes on through serving (4) and its own feature (5), but not through a demolition (2).
TEST_F(BuildingNodeTest, IsOperationalTable)
{
    GBuildingType hotel = makeBuildingType("Hotel", 1);
    GBuildingType agency = makeBuildingType("REAgency", 1, 3);
    // One feature with default values is enough: the rule asks whether the list is empty. The
    // workshop has the same Type 3 without a feature and stops in state 5.
    agency.activeFeatures.push_back(GBuildingFeature());
    GBuildingType plainWorkshop = makeBuildingType("Workshop", 1, 3);
    const struct {
        const char* what;
        const GBuildingType* type;
        bool visible;
        bool owned;
        bool forSale;
        s32 condition;
        s32 operationState;
        bool expected;
    } cases[] = {
        {"working", &hotel, true, true, false, 0, 0, true},
        {"hidden", &hotel, false, true, false, 0, 0, false},
        {"not owned", &hotel, true, false, false, 0, 0, false},
        {"for sale", &hotel, true, true, true, 0, 0, false},
        {"broken", &hotel, true, true, false, 1, 0, false},
        {"waiting for a service", &hotel, true, true, false, 4, 0, false},
        {"hotel serving", &hotel, true, true, false, 0, 4, false},
        {"hotel in work", &hotel, true, true, false, 0, 3, false},
        {"features: idle", &agency, true, true, false, 0, 0, true},
        {"features: serving", &agency, true, true, false, 0, 4, true},
        {"features: feature", &agency, true, true, false, 0, 5, true},
        {"features: demolition", &agency, true, true, false, 0, 2, false},
        {"no features: feature", &plainWorkshop, true, true, false, 0, 5, false},
        {"empty place", nullptr, true, true, false, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A null type would be ignored by the building, so the empty place is played by a type of
        // level 0.
        GBuildingNode* building = place(c.type ? *c.type : makeBuildingType("BuildingPlace", 0), c.owned);
        // Set after place(), because the buildings of Type 3 come out of it unfinished. Without
        // this the idle row with features would fail.
        building->setCondition(c.condition);
        building->setVisible(c.visible);
        building->setForSale(c.forSale);
        building->setOperation(c.operationState, nullptr);
        EXPECT_EQ(c.expected, building->isOperational());
        buildings->removeChild(building);
    }
}

// One building goes through the rows in order, so each row also checks that the icon of the row
// before is gone. Conditions 1 and 5 share the repair icon, and condition 4 has none.
TEST_F(BuildingNodeTest, TheConditionShowsItsIconAndReplacesTheLastOne)
{
    GBuildingNode* building = place(makeBuildingType("Hotel", 1));
    // The unfinished business's "not open" sign is the third icon.
    const struct {
        s32 condition;
        u32 repair;
        u32 dirty;
        u32 unfinished;
    } cases[] = {{1, 1, 0, 0}, {5, 1, 0, 0}, {2, 0, 1, 0}, {4, 0, 0, 0}, {3, 0, 0, 1},
                 {0, 0, 0, 0}, {3, 0, 0, 1}, {1, 1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        building->setCondition(c.condition);
        EXPECT_EQ(c.condition, building->getCondition());
        EXPECT_EQ(c.repair, countChildren(building, "RepairIcon"));
        EXPECT_EQ(c.dirty, countChildren(building, "DirtyIcon"));
        EXPECT_EQ(c.unfinished, countChildren(building, "UnfinishedIcon"));
        // For a condition without an icon this asks for the unfinished sign and finds null, so the
        // checks below are skipped.
        const BaseNode* icon = building->findChild(
            CStringId(c.repair ? "RepairIcon" : c.dirty ? "DirtyIcon" : "UnfinishedIcon"), 1);
        if (icon) {
            EXPECT_TRUE(icon->isVisible());
            // Opaque white: the icon is shown with its own colours and not half faded in.
            EXPECT_EQ(0xFFFFFFFFu, icon->getTintColor().color);
        }
    }
}

// The "not open" sign is the player's: another owner's unfinished business
// shows none until the player buys it, and loses it when sold unfinished.
TEST_F(BuildingNodeTest, TheNotOpenSignFollowsTheOwner)
{
    const GBuildingType business = makeBuildingType("OldMill", 1, 3);
    GBuildingNode* building = place(business, false);
    // Nothing set this condition by hand: the Type 3 gives it when place() sets the type. A
    // missing sign is therefore due to the owner.
    ASSERT_EQ(EBC_UNFINISHED, building->getCondition());
    EXPECT_EQ(0u, countChildren(building, "UnfinishedIcon"));
    building->setOwned(true);
    EXPECT_EQ(1u, countChildren(building, "UnfinishedIcon"));
    // The same owner once more. A setter that adds the sign without looking for the old one would
    // give two here.
    building->setOwned(true);
    EXPECT_EQ(1u, countChildren(building, "UnfinishedIcon")) << "one sign, not two";
    building->setOwned(false);
    EXPECT_EQ(0u, countChildren(building, "UnfinishedIcon"));
    // The owner decides about the sign alone; the business stays unfinished whoever has it.
    EXPECT_EQ(EBC_UNFINISHED, building->getCondition());
}

// The condition is set anew even when the same type is set a second time. Code that wants another
// condition has to set it after the type.
TEST_F(BuildingNodeTest, ATypeOfType3OrMoreIsUnfinishedAfterEveryChangeWithoutRestore)
{
    const GBuildingType ruin = makeBuildingType("OldMill", 1, 3);
    GBuildingNode* building = place(ruin);
    EXPECT_EQ(EBC_UNFINISHED, building->getCondition()) << "the binding at start included";
    building->setCondition(EBC_NONE);
    building->setBuildingType(&ruin, false);
    EXPECT_EQ(EBC_UNFINISHED, building->getCondition());

    // The old type stays in force, so getBuildingType() still has a name to give.
    building->setBuildingType(nullptr, false);
    EXPECT_EQ(ruin.name, building->getBuildingType()->name) << "null is ignored";
}

// Four things have to meet for a dirty start: the setting, a decoration (Type 2), another owner
// and a bonus above 0. Each of the other checks takes one of them away.
TEST_F(BuildingNodeTest, ANotOwnedDecorationWithABonusStartsDirtyWhenTheLevelSaysSo)
{
    GBuildingType statue = makeBuildingType("Statue", 1, 2);
    statue.serveAreaIncomeBonus = 5.f;
    EXPECT_EQ(EBC_NONE, place(statue, false)->getCondition()) << "setting off";
    // The setting is read when the type is set, so it works for buildings placed from here on.
    configuration->isNotOwnedDecorationsDirty = true;
    EXPECT_EQ(EBC_DIRTY, place(statue, false)->getCondition());
    EXPECT_EQ(EBC_NONE, place(statue, true)->getCondition()) << "the player's";
    statue.serveAreaIncomeBonus = 0.f;
    EXPECT_EQ(EBC_NONE, place(statue, false)->getCondition()) << "no bonus";
}

// saveState() keeps the condition of that moment, and setBuildingType() with true brings it back.
// With false the condition follows from the new type.
TEST_F(BuildingNodeTest, ARestoreBringsBackTheSavedConditionWithItsIcon)
{
    const GBuildingType hotel = makeBuildingType("Hotel", 1);
    const GBuildingType upgrade = makeBuildingType("Hotel2", 2);
    GBuildingNode* building = place(hotel);
    building->setCondition(EBC_BROKEN);
    building->saveState();
    // Cleared after the save, so the condition that comes back can only be the saved one.
    building->setCondition(EBC_NONE);
    building->setBuildingType(&upgrade, false);
    EXPECT_EQ(0u, countChildren(building, "RepairIcon"));

    building->setBuildingType(&hotel, true);
    EXPECT_EQ(EBC_BROKEN, building->getCondition());
    EXPECT_EQ(1u, countChildren(building, "RepairIcon")) << "the icon of the restored condition";
    // A restore is a change of type like any other, so the cancelled upgrade becomes the previous
    // type.
    EXPECT_EQ(upgrade.name, building->getPreviousType()->name);

    // A restored business (Type 3, condition 0) whose upgrade is cancelled
    // stays restored.
    const GBuildingType mill = makeBuildingType("Mill", 1, 3);
    const GBuildingType mill2 = makeBuildingType("Mill2", 2, 3);
    GBuildingNode* restored = place(mill);
    // The business counts as restored from here; this has to come before the save.
    restored->setCondition(EBC_NONE);
    restored->saveState();
    restored->setBuildingType(&mill2, false);
    // The change to the upgrade makes it unfinished, as for any Type 3 set without a restore. The
    // restore must skip that rule, or a cancelled upgrade would cost the player the restored
    // business.
    EXPECT_EQ(EBC_UNFINISHED, restored->getCondition());
    restored->setBuildingType(&mill, true);
    EXPECT_EQ(EBC_NONE, restored->getCondition());
}

// Progress comes from three sources: 1 with no operation, 0 for an operation without a record, and
// the record's own value otherwise.
TEST_F(BuildingNodeTest, TheOperationRecordGivesProgressAndFinishAndIsClearedOnlyByItsOwnRelease)
{
    GBuildingNode* building = place(makeBuildingType("Hotel", 1));
    EXPECT_EQ(1.f, building->getOperationProgress());
    building->setOperation(EBO_WORK, nullptr);
    EXPECT_EQ(0.f, building->getOperationProgress());
    // There is no record to finish here; the call has to cope with null.
    building->finishOperation();

    CSharedRef<FakeOperation> work(new FakeOperation());
    CSharedRef<FakeOperation> other(new FakeOperation());
    building->setOperation(EBO_WORK, work.get());
    // The count stays at the one reference of the test. The building keeps a bare pointer, so
    // whoever owns the record must call forgetOperation() before it goes away.
    EXPECT_EQ(1, work->getReferenceCount()) << "not counted";
    EXPECT_EQ(0.25f, building->getOperationProgress());
    building->finishOperation();
    EXPECT_EQ(1, work->finishes);

    // Forgetting another record changes nothing. This lets an old operation say goodbye late
    // without wiping out the one that followed it.
    building->forgetOperation(other.get());
    EXPECT_EQ(work.get(), building->getOperation());
    building->forgetOperation(work.get());
    EXPECT_EQ(nullptr, building->getOperation());
    // The state goes back with the record, and so the progress is 1 again.
    EXPECT_EQ(EBO_NONE, building->getOperationState());
    EXPECT_EQ(1.f, building->getOperationProgress());
}

// In construction the level chooses the cue: Building for level 1, Upgrading for level 2. In work
// the type chooses: Types 1 and 2 are cleaned, the hotel and the mill are built. Serving and the
// feature operation give a hotel no cue.
TEST_F(BuildingNodeTest, TheSoundCueFollowsTheOperationState)
{
    GBuildingType hotel = makeBuildingType("Hotel", 1);
    hotel.selectedSoundCue = CStringId("HotelSelected");
    GBuildingType hotel2 = makeBuildingType("Hotel2", 2);
    GBuildingType fountain = makeBuildingType("Fountain", 1, 1);
    GBuildingType statue = makeBuildingType("Statue", 1, 2);
    GBuildingType mill = makeBuildingType("Mill", 1, 3);
    const struct {
        const GBuildingType* type;
        s32 state;
        const char* cue;
    } cases[] = {
        {&hotel, 0, "HotelSelected"}, {&hotel, 1, "Building"},        {&hotel2, 1, "Upgrading"},
        {&hotel, 2, "Destroying"},    {&hotel, 3, "Building"},        {&fountain, 3, "CleaningDecoration"},
        {&statue, 3, "CleaningDecoration"}, {&mill, 3, "Building"},   {&hotel, 4, nullptr},
        {&hotel, 5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type->name.getString().c_str()) + " " + std::to_string(c.state));
        GBuildingNode* building = place(*c.type);
        building->setOperation(c.state, nullptr);
        EXPECT_EQ(c.cue ? CStringId(c.cue) : CStringId(), building->getSoundCue());
        // Cues played while the building was set up do not count, only those of the next call.
        cueJournal.cues.clear();
        building->updateSound();
        // A state without a cue must leave the journal empty; an empty cue would be an entry too.
        EXPECT_EQ(c.cue ? std::vector<std::string>{c.cue} : std::vector<std::string>{}, cueJournal.cues);
        building->stopSound();
        buildings->removeChild(building);
    }
}

// A click needs the press and the release over the same building. The picture is 135 x 60 at (100,
// 100), so (150, 120) hits it and (10, 10) does not.
TEST_F(BuildingNodeTest, APressElsewhereThenAReleaseOverTheBuildingGivesNoClick)
{
    GBuildingNode* building = place(makeBuildingType("Hotel", 1));
    building->setPosition(core::vector3df(100.f, 100.f, 0.f));
    // The pointer is given in screen coordinates and no frame is drawn here, so the new position
    // is carried into the absolute transform by hand.
    building->updateAbsoluteTransform();

    CSharedRef<CEventLeftButtonDown> downOutside(new CEventLeftButtonDown(10, 10));
    EXPECT_FALSE(building->handleMessage(downOutside.get()));
    CSharedRef<CEventLeftButtonUp> upInside(new CEventLeftButtonUp(150, 120));
    EXPECT_FALSE(building->handleMessage(upInside.get())) << "a release is never consumed";
    EXPECT_FALSE(building->isClickPending());

    CSharedRef<CEventLeftButtonDown> downInside(new CEventLeftButtonDown(150, 120));
    // A press that hits is consumed, unlike a release. Buildings further on still have to see the
    // release in order to disarm.
    EXPECT_TRUE(building->handleMessage(downInside.get()));
    EXPECT_TRUE(building->isPressed());
    EXPECT_FALSE(building->isFocused()) << "a press alone takes no focus";
    EXPECT_FALSE(building->handleMessage(upInside.get()));
    EXPECT_TRUE(building->isClickPending());

    GBuildingNode* other = place(makeBuildingType("Hotel", 1));
    other->setPosition(core::vector3df(300.f, 100.f, 0.f));
    other->updateAbsoluteTransform();
    // The second building covers x from 300 to 435, so 350 hits it and misses the first.
    CSharedRef<CEventLeftButtonDown> downOnOther(new CEventLeftButtonDown(350, 120));
    EXPECT_TRUE(other->handleMessage(downOnOther.get()));
    CSharedRef<CEventLeftButtonUp> upElsewhere(new CEventLeftButtonUp(10, 10));
    EXPECT_FALSE(other->handleMessage(upElsewhere.get()));
    EXPECT_FALSE(other->isPressed()) << "a release that misses disarms";
    EXPECT_FALSE(other->isClickPending());

    other->setEnabled(false);
    // The same press was taken a moment ago, so the refusal comes from the disabled state alone.
    EXPECT_FALSE(other->handleMessage(downOnOther.get())) << "disabled";
}

TEST_F(BuildingNodeTest, TheFocusLookPlaysWithoutAFallback)
{
    GBuildingNode* building = place(makeBuildingType("Hotel", 1));
    building->setFocused(true);
    EXPECT_EQ("Focus", stateName(part(building, "Picture")));
    EXPECT_EQ("(none)", stateName(part(building, "Plain"))) << "no Normal in place of a missing Focus";
    building->setFocused(false);
    EXPECT_EQ("KillFocus", stateName(part(building, "Picture")));
    EXPECT_EQ("(none)", stateName(part(building, "Plain")));
}

// The tint goes to the pictures directly under the building and directly under its picture root.
// Icons, the selector and anything deeper keep white.
TEST_F(BuildingNodeTest, APictureTintSkipsTheOverlays)
{
    GBuildingNode* building = place(makeBuildingType("Hotel", 1));
    SpriteNode* ownPicture = new SpriteNode(CContentKey(), building, manager.get());
    ownPicture->drop();
    building->setCondition(EBC_DIRTY);
    building->setPictureTint(0xFF003000);

    EXPECT_EQ(0, ownPicture->getBlendType());
    // White has no room for more green, so the other two channels drop instead: 0xFF - 0x30 =
    // 0xCF.
    EXPECT_EQ(0xFFCFFFCFu, ownPicture->getTintColor().color) << "green added: towards green";
    for (const char* overlay : {"Selector", "DirtyIcon", "PhoneIcon"}) {
        SCOPED_TRACE(overlay);
        const BaseNode* found = building->findChild(CStringId(overlay), 1);
        // The condition icon hangs directly under the building and the selector inside the
        // picture, so both places are tried.
        const SpriteNode* sprite = nodeCast<SpriteNode>(found ? found : part(building, overlay));
        ASSERT_NE(nullptr, sprite);
        EXPECT_EQ(0, sprite->getBlendType());
        EXPECT_EQ(0xFFFFFFFFu, sprite->getTintColor().color);
    }

    // A see-through picture (a build preview) keeps its own look.
    building->getTemplateRoot()->setTintColor(video::SColor(0xCCFFFFFF));
    SpriteNode* star = nodeCast<SpriteNode>(part(building, "Star1"));
    ASSERT_NE(nullptr, star);
    SpriteNode* inTemplate = new SpriteNode(CContentKey(), building->getTemplateRoot(), manager.get());
    inTemplate->drop();
    building->setPictureTint(0xFF000030);
    EXPECT_EQ(0xFFFFFFFFu, inTemplate->getTintColor().color);
    // With the root opaque again the same tint takes effect, which shows that the alpha alone had
    // held it back.
    building->getTemplateRoot()->setTintColor(video::SColor(0xFFFFFFFF));
    building->setPictureTint(0xFF000030);
    EXPECT_EQ(0xFFCFCFFFu, inTemplate->getTintColor().color);
    EXPECT_EQ(0xFFFFFFFFu, star->getTintColor().color) << "inside the star row, not a direct part";
}

// A picture tint adds its colour to the picture's own tint, which comes back
// with the play screen's neutral tint (black added): the picture stays
// alpha-blended, never additive, which would draw it away. A tint a state
// gives the picture meanwhile becomes its own.
TEST_F(BuildingNodeTest, APictureTintAddsToThePicturesOwnTintWhichBlackBringsBack)
{
    // The own tint is C8 EC B0. Adding 20 to each channel gives E8, FF and D0, with green held at
    // FF. Adding 30 to blue gives E0 and scales the other two by 207 / 255: 200 becomes 162 (A2)
    // and 236 becomes 191 (BF).
    GBuildingNode* building = place(makeBuildingType("Hotel", 1));
    SpriteNode* picture = new SpriteNode(CContentKey(), building, manager.get());
    picture->drop();
    picture->setTintColor(video::SColor(0xFFC8ECB0));
    const struct {
        u32 added;
        u32 shown;
    } steps[] = {{0xFF202020, 0xFFE8FFD0}, {0xFF000030, 0xFFA2BFE0}, {0xFF000000, 0xFFC8ECB0}};
    // The steps run on one picture without a reset. Each is reckoned from the own tint and not
    // from the colour shown last, or red would be BC and not A2 in the second step.
    for (const auto& step : steps) {
        building->setPictureTint(step.added);
        EXPECT_EQ(0, picture->getBlendType()) << std::hex << step.added;
        EXPECT_EQ(step.shown, picture->getTintColor().color) << std::hex << step.added;
    }
    // Set from outside while a tint has been in use. The building has to notice it, or black would
    // bring back the older colour.
    picture->setTintColor(video::SColor(0xFFA89878));
    building->setPictureTint(0xFF000000);
    EXPECT_EQ(0xFFA89878u, picture->getTintColor().color);
}

TEST_F(BuildingNodeTest, ABuildPreviewShowsTheNewPictureOnlyOnAnEmptyPlace)
{
    const GBuildingType hotel = makeBuildingType("Hotel", 1);
    // Level 0 is what makes the place empty; the name is the same as that of the standing hotel.
    const GBuildingType empty = makeBuildingType("Hotel", 0);
    GBuildingNode* building = place(empty);
    const GBuildingType planned = makeBuildingType("Planned", 1);
    building->showBuildPreview(&planned);
    EXPECT_EQ(CStringId("Planned"), building->getTemplateName());
    // White with an alpha of 0xCC: the preview is the planned picture, slightly see-through.
    EXPECT_EQ(0xCCFFFFFFu, building->getTemplateRoot()->getTintColor().color);
    // Null ends the preview and has to undo both changes, the picture and the alpha.
    building->showBuildPreview(nullptr);
    EXPECT_EQ(CStringId("Hotel"), building->getTemplateName());
    EXPECT_EQ(0xFFFFFFFFu, building->getTemplateRoot()->getTintColor().color);

    GBuildingNode* built = place(hotel);
    built->showBuildPreview(&planned);
    EXPECT_EQ(CStringId("Hotel"), built->getTemplateName()) << "a standing building shows no preview";
}

// Three calls of 50 ms are made but only the last one counts, so both counters end 50 above their
// start. The answer is true in all three.
TEST_F(BuildingNodeTest, TheTimerCountsOnlyWithALevelThatRuns)
{
    GBuildingNode* building = place(makeBuildingType("Hotel", 1));
    building->setLevel(nullptr);
    EXPECT_TRUE(building->onTimer(50));
    EXPECT_EQ(5000, building->msSinceLastLetter) << "without a level nothing happens";
    EXPECT_EQ(10000, building->msSinceLastEvent);

    building->setLevel(level.get());
    level->setPaused(true);
    EXPECT_TRUE(building->onTimer(50));
    EXPECT_EQ(5000, building->msSinceLastLetter);
    level->setPaused(false);
    EXPECT_TRUE(building->onTimer(50));
    EXPECT_EQ(5050, building->msSinceLastLetter);
    EXPECT_EQ(10050, building->msSinceLastEvent);
}

TEST_F(BuildingNodeTest, TheTimerJoinsTheClockOfTheShownLevel)
{
    GBuildingNode* building = place(makeBuildingType("Hotel", 1));
    // The level is not shown yet, so it has no clock that the building could join.
    EXPECT_EQ(nullptr, building->getManager());
    ASSERT_TRUE(manager->setScene(level.get()));
    // Called by hand after the level is shown; from then on the building is on the level's clock.
    building->instantiateTemplate();
    ASSERT_NE(nullptr, level->getTimersManager());
    EXPECT_EQ(level->getTimersManager(), building->getManager());
    // The scene is taken off before TearDown releases the level.
    manager->setScene(nullptr);
    step();
}

// Both the name of the child and the name of the ended state have to fit. The last two rows change
// one of them each and the child stays.
TEST_F(BuildingNodeTest, AMoneyLetterLeavesWhenItsDisappearanceEnds)
{
    GBuildingNode* building = place(makeBuildingType("Hotel", 1));
    const struct {
        const char* child;
        const char* state;
        bool removed;
    } cases[] = {
        {"MoneyLetter", "Disappear", true},
        {"MoneyLetter", "DisappearHit", true},
        {"MoneyLetter", "Appear", false},
        {"Flag", "Disappear", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.child) + " " + c.state);
        BaseNode* letter = new BaseNode(CContentKey(), building, manager.get());
        letter->setName(CStringId(c.child));
        // The message is made and handed over directly, so no state has to be played to its end.
        CSharedRef<CEventNodeChildrenStateEnded> ended(new CEventNodeChildrenStateEnded(letter, CStringId(c.state)));
        building->handleMessage(ended.get());
        // The test still holds its own reference, so the letter can be asked for its parent after
        // the removal.
        EXPECT_EQ(c.removed, letter->getParent() == nullptr);
        if (!c.removed)
            building->removeChild(letter);
        letter->drop();
    }
}

// Follows the two ways of a selection message: announceSelection() delivers it during the call, a
// posted one waits in the queue. The queued one must keep its building alive until it is
// delivered.
TEST_F(BuildingNodeTest, AFocusedBuildingAnnouncesItselfAndAQueuedSelectionDeliversItAfterItLeftTheTree)
{
    bool gone = false;
    // The reference from new stays with the test, because place() does not drop a building it was
    // given. It is dropped further down.
    TrackedBuilding* building = new TrackedBuilding(CContentKey(content.get(), "Place"), buildings, manager.get(), &gone);
    building->setName(CStringId("Place3"));
    place(makeBuildingType("Hotel", 1), true, building);
    std::vector<std::string> delivered;
    // The callback refers to locals of this test; the level that holds the buildings node is
    // released before they go.
    buildings->onSelected = [&](GBuildingNode* selected, GBuildingNode* previous) {
        EXPECT_FALSE(gone);
        delivered.push_back(selected->getName().getString().c_str());
        delivered.push_back(previous->getName().getString().c_str());
    };

    building->announceSelection();
    EXPECT_TRUE(delivered.empty()) << "nothing without focus";
    building->setFocused(true);
    building->announceSelection();
    // The building stands in both roles: it already had the focus, so it is also the previous one.
    EXPECT_EQ((std::vector<std::string>{"Place3", "Place3"}), delivered) << "sent at once";
    delivered.clear();

    // As the level posts it after a click.
    const u32 queued = manager->getQueuedMessageCount();
    postGameMessage(building, new GBuildingSelectedMessage(building, building));
    // One message more in the queue and nothing delivered yet.
    EXPECT_EQ(queued + 1, manager->getQueuedMessageCount());
    // The tree's reference goes here and the test's own with the drop below.
    buildings->removeChild(building);
    building->drop();
    EXPECT_FALSE(gone) << "the queued message holds the building";
    // The queue is worked off now, though the building has no parent any more.
    step();
    EXPECT_EQ((std::vector<std::string>{"Place3", "Place3"}), delivered);
    // The buildings node still remembers its focused child.
    level.reset();
    EXPECT_TRUE(gone);
}

} // namespace

// After the Press state the frame picks its look from two answers: focused or not gives Focus or
// Normal, hovered or not gives Hover or KillHover.
TEST_F(BuildingNodeTest, AfterAClicksPressTheFrameShowsTheBuildingsOwnHoverAndFocus)
{
    // A picture with a frame whose press ends on its opaque look, as the level's does.
    std::string looks = timedState("Press", 30);
    // These last 1000 ms against 30 of the press, so the look that follows is still the current
    // one when the test reads it.
    for (const char* look : {"NormalHover", "NormalKillHover", "FocusHover", "FocusKillHover", "Focus", "KillFocus"})
        looks += timedState(look, 1000);
    // The usual templates are given again with the framed one, because place() still begins with
    // the "Hotel" picture.
    useTemplates(buildingTemplates() +
                 node("BaseNode", "Framed", "",
                      node("HitNode", "Picture", vectorProperty("Bounds", 135, 60)) +
                          node("SpriteNode", "Selector", "", states(looks))));
    struct SCase {
        bool hovered;
        bool focused;
        const char* frame;
    };
    // A click that selects nothing (a money letter collected) leaves the frame
    // of a building that is not selected off.
    const SCase cases[] = {{false, false, "NormalKillHover"},
                           {true, false, "NormalHover"},
                           {true, true, "FocusHover"},
                           {false, true, "FocusKillHover"}};
    for (const SCase& c : cases) {
        GBuildingNode* building = place(makeBuildingType("Hotel", 1));
        building->setTemplateName(CStringId("Framed"));
        building->setPosition(core::vector3df(100.f, 100.f, 0.f));
        building->updateAbsoluteTransform();
        // Set before the press, so the looks they play themselves are replaced by Press. What
        // shows afterwards was chosen anew.
        building->setHovered(c.hovered);
        building->setFocused(c.focused);
        CSharedRef<CEventLeftButtonDown> down(new CEventLeftButtonDown(150, 120));
        CSharedRef<CEventLeftButtonUp> up(new CEventLeftButtonUp(150, 120));
        EXPECT_TRUE(building->handleMessage(down.get()));
        building->handleMessage(up.get());
        BaseNode* selector = part(building, "Selector");
        EXPECT_EQ("Press", stateName(selector));
        // Five steps of 10 ms pass the 30 ms of the press. This test moves the state clock, which
        // stands in the others.
        for (int ms = 0; ms < 50; ms += 10)
            stateClock->update(10);
        // The click stays pending while the press plays and is used up at its end.
        EXPECT_FALSE(building->isClickPending());
        EXPECT_EQ(c.frame, stateName(selector)) << c.hovered << c.focused;
        buildings->removeChild(building);
    }
}

} // namespace quorvane
