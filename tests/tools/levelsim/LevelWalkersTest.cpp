// The walkers of a level run headless: the test level of this folder
// ("WalkersLevel": birds, and pedestrians three levels below the level) in a
// scratch assets folder beside the demo's shared folders, 30 s of the
// runner's 10 ms steps.
#include "engine/core/CRandom.h"
#include "game/model/GGameLevelScene.h"
#include "game/nodes/GBirdNode.h"
#include "game/nodes/GPedestrianNode.h"
#include "tests/tools/levelsim/LevelRunFixture.h"
#include "tests/tools/levelsim/RunApart.h"
#include "tests/tools/levelsim/ScratchLevelAssets.h"
#include "tools/levelsim/GLevelRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;

// Every node below node, node itself not counted.
u32 countBelow(const BaseNode* node)
{
    u32 count = 0;
    for (u32 i = 0; i < node->getChildCount(); ++i)
        count += 1 + countBelow(node->getChild(i));
    return count;
}

const BaseNode* childAt(const BaseNode* node, std::initializer_list<const char*> path)
{
    for (const char* name : path)
        node = node ? node->findChild(CStringId(name), 1) : nullptr;
    return node;
}

// One line per walker still in the level: its name and position.
std::string walkerSpots(const GGameLevelScene* level)
{
    std::string spots;
    for (const BaseNode* group : {childAt(level, {"Birds"}), childAt(level, {"Walkers", "Street"})}) {
        for (u32 i = 0; group && i < group->getChildCount(); ++i) {
            const BaseNode* walker = group->getChild(i);
            char line[128];
            std::snprintf(line, sizeof line, "%s %.3f %.3f\n", walker->getName().getString().c_str(),
                          walker->getPosition().X, walker->getPosition().Y);
            spots += line;
        }
    }
    return spots;
}

class LevelWalkers : public levelsimtest::LevelRunFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LevelRunFixture::SetUp());
        namespace fs = std::filesystem;
        const fs::path source(QUORVANE_SOURCE_ASSETS);
        const fs::path assets = home.folder("assets");
        ASSERT_FALSE(assets.empty());
        levelsimtest::linkDemoSharedFolders(source, assets);
        fs::create_directory_symlink(fs::path(QUORVANE_LEVELSIM_FIXTURES) / "WalkersLevel",
                                     assets / "levels" / "walkers");
        options.assetsFolder = assets.string();
        options.level = "walkers";
        options.seed = 2;
    }

    // The walkers' spots after ms of a run in a child process, which starts
    // from this process's generator as it is now.
    std::string spotsOfARunApart(u32 ms) const
    {
        return levelsimtest::runApart([this, ms] {
            GLevelRunner runner;
            if (!runner.load(options))
                return std::string("not loaded");
            runner.run(ms);
            return walkerSpots(runner.getLevel());
        });
    }
};

TEST_F(LevelWalkers, BirdsFlyOffAndPedestriansWalkAndStandAsTheirTimersSay)
{
    // The walks start at their first drawing: every step is drawn here.
    options.renderEvery = 1;
    // Before this process draws a number, so that every run starts alike.
    const std::string apart = spotsOfARunApart(30000);
    const std::string again = spotsOfARunApart(30000);

    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options));
    GGameLevelScene* level = runner.getLevel();
    const BaseNode* birds = childAt(level, {"Birds"});
    const BaseNode* street = childAt(level, {"Walkers", "Street"});
    ASSERT_TRUE(birds && street);
    ASSERT_EQ(4u, birds->getChildCount());
    ASSERT_EQ(6u, street->getChildCount());
    const u32 startCount = countBelow(level);

    // The first step draws the walks.
    runner.step();
    std::map<const BaseNode*, core::vector3df> startedAt;
    std::vector<CSharedRef<GPedestrianNode>> pedestrians;
    for (u32 i = 0; i < street->getChildCount(); ++i) {
        GPedestrianNode* pedestrian = nodeCast<GPedestrianNode>(street->getChild(i));
        ASSERT_NE(nullptr, pedestrian);
        EXPECT_EQ(GPedestrianNode::EWS_WALKING, pedestrian->walkState) << i;
        startedAt[pedestrian] = pedestrian->getPosition();
        pedestrians.push_back(CSharedRef<GPedestrianNode>::share(pedestrian));
    }
    for (u32 i = 0; i < birds->getChildCount(); ++i)
        EXPECT_TRUE(nodeCast<GBirdNode>(birds->getChild(i)) && nodeCast<GBirdNode>(birds->getChild(i))->isWalking());

    // The last 30 ms apart: one tick of the pedestrians' timers.
    runner.run(30000 - 4 * GLevelRunner::stepMs);
    std::map<const BaseNode*, core::vector3df> before;
    for (const CSharedRef<GPedestrianNode>& pedestrian : pedestrians)
        before[pedestrian.get()] = pedestrian->getPosition();
    std::map<const BaseNode*, s32> stateBefore;
    for (const CSharedRef<GPedestrianNode>& pedestrian : pedestrians)
        stateBefore[pedestrian.get()] = pedestrian->walkState;
    runner.run(3 * GLevelRunner::stepMs);
    EXPECT_EQ(3000u, runner.getStepCount());

    u32 left = 0, standing = 0, walking = 0;
    for (const CSharedRef<GPedestrianNode>& pedestrian : pedestrians) {
        SCOPED_TRACE(pedestrian->getName().getString().c_str());
        if (!pedestrian->getParent()) {
            EXPECT_FALSE(pedestrian->isWalking()) << "only a pedestrian at its path's end leaves";
            ++left;
            continue;
        }
        EXPECT_TRUE(pedestrian->isWalking());
        EXPECT_NE(startedAt[pedestrian.get()], pedestrian->getPosition()) << "it has walked before";
        const bool stoodThrough = stateBefore[pedestrian.get()] == GPedestrianNode::EWS_STANDING &&
                                  pedestrian->walkState == GPedestrianNode::EWS_STANDING;
        const bool walkedThrough = stateBefore[pedestrian.get()] == GPedestrianNode::EWS_WALKING &&
                                   pedestrian->walkState == GPedestrianNode::EWS_WALKING;
        if (stoodThrough) {
            EXPECT_EQ(before[pedestrian.get()], pedestrian->getPosition());
            EXPECT_GE(6000, pedestrian->stateTimeLeft);
            ++standing;
        } else if (walkedThrough) {
            EXPECT_NE(before[pedestrian.get()], pedestrian->getPosition());
            EXPECT_GE(30000, pedestrian->stateTimeLeft);
            ++walking;
        }
        EXPECT_LT(0, pedestrian->stateTimeLeft);
    }
    // The short crossing takes at most some 8 s, less than a first walk; the
    // promenade is not walked to its end in 30 s.
    EXPECT_EQ(3u, left);
    EXPECT_LT(0u, standing + walking);
    // Every bird still in the level is still flying.
    for (u32 i = 0; i < birds->getChildCount(); ++i)
        EXPECT_TRUE(nodeCast<GBirdNode>(birds->getChild(i))->isWalking()) << i;
    const std::string spots = walkerSpots(level);
    EXPECT_EQ(spots, apart) << "the same seed, the same walks";
    EXPECT_EQ(spots, again);

    // Until every bird has flown: each flight takes at most some 53 s.
    for (u32 ms = 30000; ms < 60000 && birds->getChildCount() > 0; ms += GLevelRunner::stepMs)
        runner.step();
    EXPECT_EQ(0u, birds->getChildCount());
    // What is gone is the birds and the pedestrians that left, each with its body.
    u32 pedestriansGone = 0;
    for (const CSharedRef<GPedestrianNode>& pedestrian : pedestrians)
        pedestriansGone += pedestrian->getParent() ? 0 : 1;
    EXPECT_EQ(startCount - 4 * 2 - pedestriansGone * 2, countBelow(level));
    EXPECT_EQ(std::vector<std::string>(), errors);
}

} // namespace
} // namespace quorvane
