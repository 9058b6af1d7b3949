#pragma once
// The game in process under its own Xvfb, driven by X mouse events at the
// points where the live scene hits a node: a screen's node, or a level's
// building that no screen control covers. Main thread only.
#include "tests/support/InProcessGame.h"

#include "engine/core/SceneManager.h"
#include "game/app/GGameApplication.h"
#include "game/model/GGameLevelScene.h"
#include "tests/game/app/PointerTargets.h"
#include "tests/support/RgbImage.h"

namespace quorvane {
namespace testing {

class PlayByMouse : public InProcessGame {
protected:
    using InProcessGame::clickOn;

    // The level the level scene manager shows, or null.
    GGameLevelScene* playedLevel() const
    {
        return corvado::nodeCast<GGameLevelScene>(app->getLevelSceneManager()->getCurrentScene());
    }
    // A left click where the pointer meets node, then 200 ms of the game;
    // false (with a failure) when no point of the window hits it.
    bool clickOn(const corvado::BaseNode* node)
    {
        corvado::core::vector2di at;
        if (!pointOn(current(), playedLevel(), node, at)) {
            ADD_FAILURE() << "no point hits " << (node ? node->getName().getString().c_str() : "a missing node");
            return false;
        }
        return client.movePointerTo(window(), at.X, at.Y) && runFor(40) && client.pressButton(1, true) &&
               runFor(30) && client.pressButton(1, false) && runFor(200);
    }
    corvado::test::SRgbImage frame()
    {
        corvado::test::SRgbImage image;
        EXPECT_TRUE(client.readWindow(window(), image));
        return image;
    }
};

} // namespace testing
} // namespace quorvane
