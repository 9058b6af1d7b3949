/*
 * Checks the play scene as a node without starting a level: its place in the node type hierarchy,
 * creation by name through the factory, and the music cue it reports through its base class. The
 * cue starts with id -1 and is reported even then. A subclass with its own type id must still pass
 * casts to the play scene, and a start without services must be refused without keeping the level.
 */
#include "game/play/GGamePlayScene.h"

#include "engine/core/CNodeFactory.h"
#include "game/model/GGameLevelScene.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace corvado;

// The application's tests stand a subclass in for the play scene.
class FakePlayScene : public TNodeClass<FakePlayScene, GGamePlayScene, 1900> {
public:
    static const wchar_t* staticClassName() { return L"FakePlayScene"; }
    FakePlayScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
};

TEST(GGamePlayScene, IsAGameScreenOfType1120WithoutMusicUntilALevelIsSetUp)
{
    // The factory creates by class name, so the class has to be registered first.
    ASSERT_TRUE(CNodeFactory::Instance().registerNodeClass<GGamePlayScene>());
    CSharedRef<BaseNode> made(CNodeFactory::Instance().createNode(L"GGamePlayScene", CContentKey()));
    ASSERT_TRUE(made);
    EXPECT_EQ(1120, made->getType());
    // A node is of its own kind and of each kind it derives from; 1101 below is outside that
    // chain.
    for (s32 id : {1120, 1100, s32(ENT_SCENE_NODE), s32(ENT_CONTROL_NODE), s32(ENT_BASE_NODE)})
        EXPECT_TRUE(made->isKindOf(id)) << id;
    EXPECT_FALSE(made->isKindOf(1101));
    EXPECT_EQ(core::stringw(L"GGamePlayScene"), core::stringw(made->getClassName()));
    EXPECT_EQ(-1, nodeCast<GGamePlayScene>(made.get())->musicCueId.getId());
}

TEST(GGamePlayScene, TellsItsMusicAsAScreenWithMusicOfItsOwn)
{
    CSharedRef<GGamePlayScene> play(new GGamePlayScene(CContentKey(), nullptr, nullptr));
    const GBaseSceneNode* screen = play.get();
    // Starts as a real cue, so an id of -1 afterwards proves the call overwrote it.
    CStringId cue("Before");
    EXPECT_TRUE(screen->getOwnMusicCue(cue)) << "even before a level is set up";
    EXPECT_EQ(-1, cue.getId());
    play->musicCueId = CStringId("GameMusicSetting2");
    EXPECT_TRUE(screen->getOwnMusicCue(cue));
    EXPECT_EQ(CStringId("GameMusicSetting2"), cue);
}

TEST(GGamePlayScene, IsThePlayScreenOfTheScreensAndStartsNoLevelWithoutItsServices)
{
    CSharedRef<GGamePlayScene> play(new GGamePlayScene(CContentKey(), nullptr, nullptr));
    GPlaySceneBase* asScreen = nodeCast<GPlaySceneBase>(static_cast<BaseNode*>(play.get()));
    ASSERT_EQ(play.get(), asScreen);
    CSharedRef<GGameLevelScene> level(new GGameLevelScene(CContentKey(), nullptr, nullptr));
    EXPECT_FALSE(asScreen->startLevel("levels/level1/", level.get()));
    // The one reference is the local one, so the refused start kept none.
    EXPECT_EQ(1, level->getReferenceCount()) << "nothing holds the level";
}

TEST(GGamePlayScene, SubclassesPassTheKindTestAndKeepTheirCue)
{
    CSharedRef<FakePlayScene> fake(new FakePlayScene(CContentKey(), nullptr, nullptr));
    fake->musicCueId = CStringId("GameMusicSetting2");
    // The cast goes by kind, not by exact type: the fake's own id is 1900, yet it is accepted as a
    // play scene.
    GGamePlayScene* asPlay = nodeCast<GGamePlayScene>(static_cast<BaseNode*>(fake.get()));
    ASSERT_EQ(fake.get(), asPlay);
    EXPECT_EQ(CStringId("GameMusicSetting2"), asPlay->musicCueId);
}

} // namespace
} // namespace quorvane
