#include "game/minigames/GMiniGameScene.h"

#include "engine/core/CNodeFactory.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace corvado;

TEST(GMiniGameScene, IsAGameScreenOfType1128ThatTheScreensFindByItsKind)
{
    ASSERT_TRUE(CNodeFactory::Instance().registerNodeClass<GMiniGameScene>());
    CSharedRef<BaseNode> made(CNodeFactory::Instance().createNode(L"GMiniGameScene", CContentKey()));
    ASSERT_TRUE(made);
    EXPECT_EQ(1128, made->getType());
    for (s32 id : {1128, 1100, s32(ENT_SCENE_NODE), s32(ENT_CONTROL_NODE), s32(ENT_BASE_NODE)})
        EXPECT_TRUE(made->isKindOf(id)) << id;
    EXPECT_EQ(core::stringw(L"GMiniGameScene"), core::stringw(made->getClassName()));
    GMiniGameSceneBase* asScreen = nodeCast<GMiniGameSceneBase>(made.get());
    ASSERT_EQ(made.get(), static_cast<BaseNode*>(asScreen));
    EXPECT_FALSE(asScreen->loadConfiguration("levels/minigame_auction/")) << "nothing to read yet";
    CSharedRef<BaseNode> copy(made->clone(nullptr, nullptr));
    EXPECT_EQ(1128, copy->getType());
}

} // namespace
} // namespace quorvane
