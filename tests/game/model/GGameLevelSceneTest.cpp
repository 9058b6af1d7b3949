#include "game/model/GGameLevelScene.h"

#include "engine/core/CNodeFactory.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace corvado;

TEST(GGameLevelScene, IsAPlainSceneOfType1138)
{
    ASSERT_TRUE(CNodeFactory::Instance().registerNodeClass<GGameLevelScene>());
    CSharedRef<BaseNode> made(CNodeFactory::Instance().createNode(L"GGameLevelScene", CContentKey()));
    ASSERT_TRUE(made);
    EXPECT_EQ(1138, made->getType());
    for (s32 id : {1138, s32(ENT_SCENE_NODE), s32(ENT_CONTROL_NODE), s32(ENT_BASE_NODE)})
        EXPECT_TRUE(made->isKindOf(id)) << id;
    EXPECT_FALSE(made->isKindOf(1100)) << "the level is no game screen";
    EXPECT_EQ(core::stringw(L"GGameLevelScene"), core::stringw(made->getClassName()));
    const GGameLevelScene* level = nodeCast<GGameLevelScene>(made.get());
    ASSERT_NE(nullptr, level);
    EXPECT_EQ(nullptr, level->getLevelConfiguration());
    EXPECT_EQ(0.f, level->levelTime);
    EXPECT_EQ(0.f, level->score);
}

TEST(GGameLevelScene, HoldsItsConfigurationAndACloneSharesIt)
{
    CSharedRef<GLevelConfiguration> first(new GLevelConfiguration());
    CSharedRef<GLevelConfiguration> second(new GLevelConfiguration());
    EXPECT_EQ(-1, first->levelNumber);
    EXPECT_EQ(-1, first->levelTime);
    CSharedRef<GGameLevelScene> level(new GGameLevelScene(CContentKey(), nullptr, nullptr));
    level->setLevelConfiguration(first.get());
    EXPECT_EQ(2, first->getReferenceCount());
    level->setLevelConfiguration(second.get());
    EXPECT_EQ(1, first->getReferenceCount()) << "the previous one is released";
    EXPECT_EQ(second.get(), level->getLevelConfiguration());

    CSharedRef<BaseNode> copy(level->clone(nullptr, nullptr));
    const GGameLevelScene* copied = nodeCast<GGameLevelScene>(copy.get());
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(second.get(), copied->getLevelConfiguration());
    EXPECT_EQ(3, second->getReferenceCount());
    level.reset();
    copy.reset();
    EXPECT_EQ(1, second->getReferenceCount());
}

} // namespace
} // namespace quorvane
