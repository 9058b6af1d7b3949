// The clouds over a level: how many, where they start and end, when they go.
#include "game/model/GCloudsOperation.h"

#include "engine/core/CRandom.h"
#include "engine/core/TemplateCollectionNode.h"
#include "game/nodes/GPathMovableNode.h"
#include "tests/game/model/LevelFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane {
namespace {

using namespace corvado;

// The operation is tested without a level: it takes its pictures from the templates and puts the
// clouds under the cargos node. The constructor already spawns clouds, so addClouds() has to be
// called before make().
class Clouds : public ::testing::Test {
protected:
    Clouds() : cargos(new BaseNode(CContentKey())), templates(new TemplateCollectionNode(CContentKey(), nullptr, nullptr))
    {
        CRandom::Instance().seed(7);
    }
    void addClouds(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            CSharedRef<GPathMovableNode> cloud(new GPathMovableNode(CContentKey(), nullptr, nullptr));
            cloud->setName(CStringId(name));
            // Templates are hidden, so a visible cloud in the tests shows that spawning makes its
            // copy visible.
            cloud->setVisible(false);
            ASSERT_TRUE(templates->addTemplate(cloud.get()));
        }
    }
    void make() { clouds = CSharedRef<GCloudsOperation>(new GCloudsOperation(cargos.get(), templates.get())); }

    CSharedRef<BaseNode> cargos;
    CSharedRef<TemplateCollectionNode> templates;
    CSharedRef<GCloudsOperation> clouds;
};

TEST_F(Clouds, ThreeAtTheStartAFourthAtTheFirstUpdateThenOneEveryTenSeconds)
{
    addClouds({"Cloud1", "Cloud2", "Cloud3"});
    make();
    EXPECT_EQ(3u, clouds->getCloudCount());
    EXPECT_EQ(3u, cargos->getChildCount());
    EXPECT_TRUE(clouds->update(20));
    EXPECT_EQ(4u, clouds->getCloudCount());
    // The first update spawns and leaves 10000 - 20 = 9980. After 9960 more, 20 are left and
    // nothing new has come; the next 20 bring the fifth cloud and a full 10000 again.
    EXPECT_EQ(9980u, clouds->getCountdown());
    EXPECT_TRUE(clouds->update(9960));
    EXPECT_EQ(4u, clouds->getCloudCount());
    EXPECT_TRUE(clouds->update(20));
    EXPECT_EQ(5u, clouds->getCloudCount());
    EXPECT_EQ(10000u, clouds->getCountdown());
}

TEST_F(Clouds, EachCloudStartsAtTheTopOrRightEdgeAndHeadsDownLeft)
{
    addClouds({"Cloud1", "Cloud2", "Cloud3"});
    make();
    // Together with the first three this makes 43 clouds, enough for both edges to turn up with
    // the fixed seed.
    for (int i = 0; i < 40; ++i)
        clouds->spawnCloud();
    bool top = false, right = false;
    for (u32 i = 0; i < clouds->getCloudCount(); ++i) {
        const GPathMovableNode* cloud = clouds->getCloud(i);
        ASSERT_TRUE(cloud->isVisible());
        EXPECT_GE(cloud->speed, 30.f);
        EXPECT_LE(cloud->speed, 39.f);
        const core::vector3df at = cloud->getPosition();
        // Both edges lie 50 units outside the picture: y = -50 above it and x = 1024 + 50 = 1074
        // to its right.
        const bool onTop = at.Y == -50.f && at.X >= 0.f && at.X <= 1024.f;
        const bool onRight = at.X == 1074.f && at.Y >= 0.f && at.Y <= 550.f;
        EXPECT_TRUE(onTop || onRight) << at.X << ", " << at.Y;
        top = top || onTop;
        right = right || onRight;
        // From (1074, 300) to about (-225, 1050).
        const core::vector2df end = cloud->workingPath[0];
        // The way is 1500 units long, 30 degrees below the horizontal: 1500 * cos 30 is about 1299
        // to the left and 1500 * sin 30 is 750 down.
        EXPECT_NEAR(at.X - 1299.f, end.X, 1.f);
        EXPECT_NEAR(at.Y + 750.f, end.Y, 1.f);
    }
    EXPECT_TRUE(top && right);
}

TEST_F(Clouds, CloudsThatArriveInOneUpdateAllGo)
{
    addClouds({"Cloud1", "Cloud2", "Cloud3"});
    make();
    clouds->update(20);
    ASSERT_EQ(4u, clouds->getCloudCount());
    // Holding the first cloud allows a look at it after its removal; a final count of 1 means that
    // neither the operation nor the cargos node still refers to it.
    CSharedRef<BaseNode> first = CSharedRef<BaseNode>::share(clouds->getCloud(0));
    // 1500 units at 30 units a second at the slowest.
    EXPECT_TRUE(clouds->update(50000));
    // The 50000 ms are also several times the pause between clouds, yet a single update spawns no
    // more than one.
    EXPECT_EQ(1u, clouds->getCloudCount()) << "only the one spawned by this update";
    EXPECT_EQ(1u, cargos->getChildCount());
    EXPECT_EQ(nullptr, first->getParent());
    EXPECT_EQ(1, first->getReferenceCount());
}

TEST_F(Clouds, AMissingTemplateSpawnsNothingAndNoTemplatesEndTheOperation)
{
    addClouds({"Cloud2"});
    make();
    for (int i = 0; i < 30; ++i)
        clouds->spawnCloud();
    // Of 3 + 30 attempts only those that draw "Cloud2" give a cloud, so the count must lie
    // strictly between 0 and 33.
    const u32 count = clouds->getCloudCount();
    EXPECT_GT(count, 0u);
    EXPECT_LT(count, 33u);
    for (u32 i = 0; i < count; ++i)
        EXPECT_EQ(CStringId("Cloud2"), clouds->getCloud(i)->getName());

    CSharedRef<GCloudsOperation> bare(new GCloudsOperation(cargos.get(), nullptr));
    EXPECT_EQ(0u, bare->getCloudCount());
    EXPECT_FALSE(bare->update(20));

    // This was the last reference to the operation, so its destructor runs here and has to take
    // the clouds out of the cargos node.
    clouds.reset();
    EXPECT_EQ(0u, cargos->getChildCount()) << "the clouds go with their operation";
}

} // namespace
} // namespace quorvane
