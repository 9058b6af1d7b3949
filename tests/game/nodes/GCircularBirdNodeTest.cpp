// The circular bird inside a scene of a scene manager with templates, on a
// stepped timers manager.
#include "engine/core/Base.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/CRandom.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/SceneManager.h"
#include "engine/core/State.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/files/CVirtualFile.h"
#include "engine/platform/files/XMLFactory.h"
#include "tests/game/nodes/WalkerTestSupport.h"

#include <cmath>

namespace quorvane {
namespace {

using namespace corvado;
using namespace walkertest;

// "Bird" and "Crow" (its body with the extra state "Caw") have a "Body" with
// every direction and flap state; "Featherless" has none.
std::string birdTemplates()
{
    // Joins both sets of state names with ";", the separator that also precedes "Caw" below, so
    // one body can show each direction both plain and flapping.
    const std::string states = walkerDirectionStates() + ";" + walkerFlapStates();
    const std::string bird = walkerNodeXml("WalkerBody", "Body", walkerStatesXml(states));
    // "Caw" is the mark that tells the two templates apart: a bird on which findState finds it was
    // made from "Crow".
    const std::string crow = walkerNodeXml("WalkerBody", "Body", walkerStatesXml(states + ";Caw"));
    // "Featherless" can be found by its name, but its child is called "Wing", so a lookup of
    // "Body" under it comes back with nothing. That is a different failure from an unknown
    // template name.
    return walkerNodeXml("TemplateCollectionNode", "Templates",
                         walkerNodeXml("BaseNode", "Bird", bird) + walkerNodeXml("BaseNode", "Crow", crow) +
                             walkerNodeXml("BaseNode", "Featherless", walkerNodeXml("WalkerBody", "Wing")));
}

// A null argument leaves its property out, so the node keeps its own first value. An empty string
// is still written, which is how a test can pass an empty template name.
std::string circleProperties(const char* templateId, const char* ellipse1, const char* ellipse2, const char* v1,
                             const char* v2)
{
    std::string properties;
    if (templateId)
        properties += std::string("<string Name=\"BirdTemplateID\" Value=\"") + templateId + "\"/>";
    if (ellipse1)
        properties += std::string("<vector2d Name=\"Ellipse1Size\" Value=\"") + ellipse1 + "\"/>";
    if (ellipse2)
        properties += std::string("<vector2d Name=\"Ellipse2Size\" Value=\"") + ellipse2 + "\"/>";
    if (v1)
        properties += std::string("<float Name=\"AngularVelocity1\" Value=\"") + v1 + "\"/>";
    if (v2)
        properties += std::string("<float Name=\"AngularVelocity2\" Value=\"") + v2 + "\"/>";
    return properties;
}

std::string circleSavedText(const BaseNode* root)
{
    CSharedRef<CVirtualFile> file(new CVirtualFile("saved.xml", 256));
    {
        // The inner scope drops the writer before the file's size is read below, so whatever the
        // writer does at its end is already in the file.
        CSharedRef<IXMLWriter> writer(createXMLWriter(file.get()));
        EXPECT_TRUE(saveSceneDocument(writer.get(), root));
    }
    std::string text(static_cast<size_t>(file->getSize()), '\0');
    // Writing has moved the file's position on, so it goes back to the start before the whole text
    // is read in one call.
    file->seek(0);
    if (!text.empty())
        file->read(&text[0], static_cast<u32>(text.size()));
    return text;
}

// The scene belongs to a scene manager whose template collection holds the birds.
class CircularBirdStage : public WalkerStage {
protected:
    void SetUp() override
    {
        WalkerStage::SetUp();
        // The class must be known to the factory before the document is read, because the
        // document's root is a TemplateCollectionNode.
        CNodeFactory::Instance().registerNodeClass<TemplateCollectionNode>();
        CSharedRef<BaseNode> made(loadSceneDocument(fixtures::readerFor(birdTemplates()).get(), CContentKey()));
        // `made` owns the loaded root until the end of SetUp. Sharing takes a reference of its
        // own, so the collection lives on as long as the fixture does.
        collection = CSharedRef<TemplateCollectionNode>::share(nodeCast<TemplateCollectionNode>(made.get()));
        ASSERT_TRUE(collection);
        manager->setTemplateCollection(collection.get());
        // The circle finds its template through the scene's manager, so the scene is attached
        // after the manager has got its collection and before a test adds a circle.
        scene->attachToScene(manager.get(), scene.get());
        // A fixed seed makes the random start angles and flap waits the same on each run.
        CRandom::Instance().seed(11);
    }
    void TearDown() override
    {
        scene->removeAllChildren();
        WalkerStage::TearDown();
    }

    // A circle made from the properties and found its template, as the
    // scene's activation does.
    GCircularBirdNode* addCircle(const std::string& properties)
    {
        GCircularBirdNode* circle =
            addWalker<GCircularBirdNode>(scene.get(), walkerNodeXml("CountedCircularBird", "Circle", "", properties));
        // The answer must be false: a circle that consumed the activation would keep it from the
        // receivers after it.
        if (circle)
            EXPECT_FALSE(circle->onSceneActivated(nullptr)) << "not consumed";
        return circle;
    }
    static WalkerBodyJournal* birdOf(const GCircularBirdNode* circle)
    {
        return nodeCast<WalkerBodyJournal>(circle->getBird());
    }

    CSharedRef<SceneManager> manager{new SceneManager(CContentKey())};
    CSharedRef<TemplateCollectionNode> collection;
};

TEST_F(CircularBirdStage, TheBirdFacesAlongTheSecondEllipseTurnedByTheSignOfItsProduct)
{
    // The second ellipse's point is (X cos a, Y sin a), so its tangent is (-X sin a, Y cos a),
    // with y pointing down. For (10, 10) at 0 degrees that is (0, 10), "Down". For (10, -10) at
    // 270 degrees it is (10, 0), to the right, but the product X * Y is negative and turns the
    // bird round to "Left". A zero ellipse has no tangent and gives "Right".
    const struct {
        core::vector2df ellipse2;
        f32 angle2;
        const char* facing;
    } cases[] = {
        {{0.f, 0.f}, 0.f, "Right"},   {{0.f, 0.f}, 90.f, "Right"}, {{10.f, 10.f}, 0.f, "Down"},
        {{-10.f, 10.f}, 0.f, "Up"},   {{10.f, 10.f}, 90.f, "Left"}, {{10.f, -10.f}, 270.f, "Left"},
        {{10.f, 4.f}, 180.f, "Up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ellipse2.X) + "," + std::to_string(c.ellipse2.Y) + " at " +
                     std::to_string(c.angle2));
        // With both velocities 0 the update does not move the angles, so the facing follows from
        // the angle that the test sets below.
        GCircularBirdNode* circle = addCircle(circleProperties("Bird", nullptr, nullptr, "0", "0"));
        show();
        ASSERT_NE(nullptr, birdOf(circle));
        // Size and angle are changed after the bird was built, which shows that the facing is
        // worked out anew on an update.
        circle->Ellipse2Size = c.ellipse2;
        circle->angle2 = c.angle2;
        clock->update(30);
        EXPECT_STREQ(c.facing, circle->directionState.getString().c_str());
        EXPECT_EQ(c.facing, birdOf(circle)->last()) << "the plain direction while no flap runs";
        scene->removeChild(circle);
    }
}

TEST_F(CircularBirdStage, WithoutVelocitiesTheBirdStaysWhereItWasPutAndFlapsEvery4To7Seconds)
{
    GCircularBirdNode* circle = addCircle(circleProperties("Bird", "50;20", "10;5", "0", "0"));
    show();
    WalkerBodyJournal* bird = birdOf(circle);
    ASSERT_NE(nullptr, bird);
    EXPECT_TRUE(bird->isInternal());
    EXPECT_EQ(circle, bird->getParent());
    // The node picks its start angles itself, in degrees, so the expected place is computed from
    // what it picked rather than from fixed numbers.
    const f32 a1 = circle->angle1 * core::DEGTORAD;
    const f32 a2 = circle->angle2 * core::DEGTORAD;
    // The place is the sum of one point on each ellipse: sizes 50;20 with the first angle plus
    // 10;5 with the second.
    const core::vector3df placed(50.f * std::cos(a1) + 10.f * std::cos(a2), 20.f * std::sin(a1) + 5.f * std::sin(a2),
                                 0.f);
    EXPECT_EQ(placed, bird->getPosition());

    std::vector<u32> flapTimes;
    // Flaps come at most 7030 ms apart, so 40 seconds hold at least five of them: 5 x 7030 =
    // 35150.
    for (u32 ms = 30; ms <= 40000; ms += 30) {
        const size_t before = bird->states.size();
        clock->update(30);
        EXPECT_EQ(placed, bird->getPosition());
        // The journal must have grown in this very update. Otherwise the last flap would be
        // counted again on each update that enters no state.
        if (bird->states.size() > before && bird->last().find("_Flap") != std::string::npos)
            flapTimes.push_back(ms);
    }
    ASSERT_GE(flapTimes.size(), 5u);
    // A wait of 4000 to 7000 ms is noticed at an update, and updates are 30 ms apart, hence up to
    // 7030. Between two flaps the rounding can also shorten the distance, hence 3970 below.
    EXPECT_GE(flapTimes[0], 4000u);
    EXPECT_LE(flapTimes[0], 7030u);
    for (size_t i = 1; i < flapTimes.size(); ++i) {
        EXPECT_GE(flapTimes[i] - flapTimes[i - 1], 3970u);
        EXPECT_LE(flapTimes[i] - flapTimes[i - 1], 7030u);
    }
    EXPECT_EQ(std::string(circle->directionState.getString().c_str()) + "_Flap", bird->last());
}

TEST_F(CircularBirdStage, ATurnDuringAFlapGoesOnAtTheSameTimeAndOtherwiseShowsThePlainDirection)
{
    for (const bool flapping : {true, false}) {
        SCOPED_TRACE(flapping ? "flapping" : "still");
        GCircularBirdNode* circle = addCircle(circleProperties("Bird", nullptr, "10;10", "0", "0"));
        show();
        // Angle 0 on the ellipse (10, 10) faces "Down", a known start for the turn.
        circle->angle2 = 0.f;
        clock->update(30);
        WalkerBodyJournal* bird = birdOf(circle);
        ASSERT_EQ("Down", bird->last());
        // The flap is started by hand, because the circle's own first flap is at least four
        // seconds away.
        bird->setState(CStringId("Down_Flap"), nullptr);
        clock->update(600);
        s32 beatTime = 0;
        if (flapping) {
            beatTime = bird->getCurrentState()->getAnimator(0)->getTime();
            ASSERT_GE(beatTime, 500);
        } else {
            // Stopping the states leaves the bird with no flap running, so the turn has nothing to
            // carry on.
            bird->stopAllStates(false);
        }

        // Changing the sign of one axis turns the product negative, so the facing goes from "Down"
        // to "Up" while the angle stays 0.
        circle->Ellipse2Size = core::vector2df(-10.f, 10.f);
        clock->update(30);
        EXPECT_STREQ("Up", circle->directionState.getString().c_str());
        if (flapping) {
            ASSERT_NE(nullptr, bird->getCurrentState());
            EXPECT_EQ("Up_Flap", bird->last());
            // The new flap takes over the old one's time, and the 30 ms update may add to it. A
            // flap started afresh would stand near 0 and not at 500 or more.
            EXPECT_NEAR(beatTime, bird->getCurrentState()->getAnimator(0)->getTime(), 40);
        } else {
            EXPECT_EQ("Up", bird->last());
        }
        scene->removeChild(circle);
    }
}

TEST_F(CircularBirdStage, OnlyChangedValuesAreSavedAndNeverTheBird)
{
    // A value equal to the first value counts as unchanged: both velocities given as 5 write
    // nothing, while 6 is written.
    const struct {
        std::string properties;
        std::vector<std::string> written;
    } cases[] = {
        {"", {}},
        {circleProperties(nullptr, nullptr, nullptr, "5", "5"), {}},
        {circleProperties("Bird", "50;20", "10;5", "7", "-3"),
         {"BirdTemplateID", "Ellipse1Size", "Ellipse2Size", "AngularVelocity1", "AngularVelocity2"}},
        {circleProperties(nullptr, nullptr, "0;3", nullptr, "6"), {"Ellipse2Size", "AngularVelocity2"}},
    };
    // Names are collected in this fixed order, so the comparison does not depend on the order in
    // which the node fills the bag.
    const char* const names[] = {"BirdTemplateID", "Ellipse1Size", "Ellipse2Size", "AngularVelocity1",
                                 "AngularVelocity2"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties);
        GCircularBirdNode* circle = addCircle(c.properties);
        show();
        CSharedRef<CProperties> bag(new CProperties());
        circle->getProperties(bag.get());
        std::vector<std::string> written;
        for (const char* name : names)
            if (bag->indexOf(name) >= 0)
                written.push_back(name);
        EXPECT_EQ(c.written, written);
        const std::string saved = circleSavedText(circle);
        // The bird is built anew from its template, so neither its class nor its name may reach
        // the document. The quotes around "Body" keep the search from matching a longer name.
        EXPECT_EQ(std::string::npos, saved.find("WalkerBody")) << saved;
        EXPECT_EQ(std::string::npos, saved.find("\"Body\"")) << saved;
        scene->removeChild(circle);
    }
}

TEST_F(CircularBirdStage, AValueOfAnotherTypeReadsAsZero)
{
    GCircularBirdNode* circle = addCircle(circleProperties("Bird", "50;20", "10;5", "7", "8"));
    CSharedRef<CProperties> bag(new CProperties());
    // An int stands where a vector is expected and a string where a float is. Both replace the
    // earlier values 50;20 and 8 with zero, whereas a name that is absent from the bag leaves its
    // value alone.
    bag->addInt("Ellipse1Size", 4);
    bag->addString("AngularVelocity2", "fast");
    circle->setProperties(bag.get());
    EXPECT_EQ(core::vector2df(0.f, 0.f), circle->Ellipse1Size);
    EXPECT_EQ(0.f, circle->AngularVelocity2);
    EXPECT_EQ(core::vector2df(10.f, 5.f), circle->Ellipse2Size) << "absent values stay";
    EXPECT_EQ(7.f, circle->AngularVelocity1);
}

TEST_F(CircularBirdStage, ACopyBuildsItsOwnBirdAtItsFirstRegistration)
{
    GCircularBirdNode* circle = addCircle(circleProperties("Bird", "50;20", "10;5", "7", "8"));
    show();
    BaseNode* original = circle->getBird();
    ASSERT_NE(nullptr, original);
    // The copy goes under the same scene, so the next show() registers it together with the
    // original.
    GCircularBirdNode* copy = nodeCast<GCircularBirdNode>(circle->clone(scene.get(), manager.get()));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0u, copy->getChildCount()) << "the bird is not copied";
    EXPECT_EQ(nullptr, copy->getBird());
    EXPECT_EQ(core::vector2df(50.f, 20.f), copy->Ellipse1Size);
    EXPECT_EQ(8.f, copy->AngularVelocity2);
    show();
    ASSERT_NE(nullptr, copy->getBird());
    EXPECT_NE(original, copy->getBird());
    EXPECT_EQ(copy, copy->getBird()->getParent());
    EXPECT_EQ(original, circle->getBird());
    // A timers manager on the copy shows that its own timer was started by that registration.
    EXPECT_EQ(clock.get(), copy->getManager());
}

TEST_F(CircularBirdStage, ANewTemplateOrATemplateChangeRebuildsTheBirdWithTheOldOneDetached)
{
    GCircularBirdNode* circle = addCircle(circleProperties("Bird", "50;20", "10;5", nullptr, nullptr));
    show();
    // Holding the old bird keeps it alive through the rebuild, so its parent can still be asked
    // for afterwards.
    CSharedRef<BaseNode> first = CSharedRef<BaseNode>::share(circle->getBird());
    ASSERT_TRUE(first);
    EXPECT_EQ(clock.get(), circle->getManager());

    circle->setBirdTemplateID(CStringId("Crow"));
    EXPECT_EQ(nullptr, circle->getManager()) << "the timer waits for the next registration";
    show();
    CSharedRef<BaseNode> crow = CSharedRef<BaseNode>::share(circle->getBird());
    ASSERT_TRUE(crow);
    EXPECT_NE(first, crow);
    EXPECT_EQ(nullptr, first->getParent());
    EXPECT_NE(nullptr, crow->findState(CStringId("Caw")));
    EXPECT_EQ(1u, circle->getChildCount());
    EXPECT_EQ(clock.get(), circle->getManager());

    EXPECT_FALSE(circle->onTemplatesChanged(nullptr)) << "not consumed";
    EXPECT_EQ(nullptr, circle->getManager());
    show();
    // The test still holds the old crow, so the new bird cannot have been given the same address,
    // and unequal pointers prove a rebuild.
    EXPECT_NE(crow.get(), circle->getBird());
    EXPECT_EQ(nullptr, crow->getParent());
    EXPECT_NE(nullptr, circle->getBird()->findState(CStringId("Caw")));
    EXPECT_EQ(1u, circle->getChildCount());
}

TEST_F(CircularBirdStage, AnUnknownTemplateOrOneWithoutBodyShowsNothingAndStartsNoTimer)
{
    // The three names are a template that does not exist, one that has no "Body", and an empty
    // name.
    for (const char* name : {"Nightingale", "Featherless", ""}) {
        SCOPED_TRACE(name);
        GCircularBirdNode* circle = addCircle(circleProperties(name, "50;20", "10;5", nullptr, nullptr));
        show();
        clock->update(30);
        EXPECT_EQ(nullptr, circle->getBird());
        EXPECT_EQ(0u, circle->getChildCount());
        EXPECT_EQ(nullptr, circle->getManager());
        scene->removeChild(circle);
    }
}

TEST_F(CircularBirdStage, ABirdTakenFromUnderItEndsItsTimer)
{
    GCircularBirdNode* circle = addCircle(circleProperties("Bird", "50;20", "10;5", nullptr, nullptr));
    show();
    clock->update(30);
    ASSERT_EQ(clock.get(), circle->getManager());
    CSharedRef<BaseNode> taken = CSharedRef<BaseNode>::share(circle->getBird());
    circle->removeChild(taken.get());
    // The bird's place is noted before the update, to show that the circle no longer moves a bird
    // that is not its child.
    const core::vector3df left = taken->getPosition();
    clock->update(30);
    EXPECT_EQ(nullptr, circle->getManager());
    EXPECT_EQ(left, taken->getPosition());
}

// Under the sanitizers: nothing of the circle is reached after it is freed.
TEST_F(CircularBirdStage, ACircleFreedWhileItsTimerRunsLeavesNoCallbackBehind)
{
    GCircularBirdNode* circle = addCircle(circleProperties("Bird", "50;20", "10;5", nullptr, nullptr));
    show();
    clock->update(30);
    // This count shows that the watching works, so the empty set below means the circle was freed
    // and not that it was never listed.
    ASSERT_EQ(1u, liveCircularBirds().size());
    scene->removeChild(circle);
    clock->update(30);
    EXPECT_TRUE(liveCircularBirds().empty()) << "freed by the update after its removal";
    // A hundred periods' worth of time in one update would reach a callback left behind.
    clock->update(3000);

    // A circle that outlives its timers manager.
    circle = addCircle(circleProperties("Bird", "50;20", "10;5", nullptr, nullptr));
    show();
    clock->update(30);
    CSharedRef<GCircularBirdNode> held = CSharedRef<GCircularBirdNode>::share(circle);
    scene->removeChild(circle);
    // Here the timers manager goes first while the test holds the circle, so the circle must have
    // let go of it: its manager reads null.
    clock = CSharedRef<CTimersManager>();
    EXPECT_EQ(nullptr, held->getManager());
    held = CSharedRef<GCircularBirdNode>();
    EXPECT_TRUE(liveCircularBirds().empty());
    // The fixture and the scene get a timers manager again, so that TearDown finds them as the
    // other tests leave them.
    clock = CSharedRef<CTimersManager>(new CTimersManager());
    scene->setTimersManager(clock.get());
}

} // namespace
} // namespace quorvane
