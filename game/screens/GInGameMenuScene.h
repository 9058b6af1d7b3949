#pragma once
// Three small screens: the pause menu over a running level, the question
// before quitting, and an overlay of frame rate, step time and primitives.
// Made by the node factory from "scenes/InGameMenuScene.qscn",
// "scenes/QuitConfirmationScene.qscn" and any document naming
// "GDebugStatsScene"; the SceneManager's tree holds them. Main thread only.
#include "engine/core/CSharedRef.h"
#include "game/screens/GBaseSceneNode.h"

#include <irrlicht/irrString.h>

namespace corvado {
class TextNode;
} // namespace corvado

namespace quorvane {

class GInGameMenuScene : public corvado::TNodeClass<GInGameMenuScene, GBaseSceneNode, EGT_IN_GAME_MENU_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GInGameMenuScene"; }
    static constexpr const char* documentPath = "scenes/InGameMenuScene.qscn";

    // Resumes on Escape or Enter.
    GInGameMenuScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GInGameMenuScene() override;

    // Entered: consumed, both.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    bool onTransitionEnd(corvado::CEventSceneTransitionEnd* msg) override;
    // Resume, restart, options, help, main menu and quit; consumed.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;

    // The running level goes: the level scene manager shows nothing and its
    // clock runs again (a paused level had stopped it).
    static void closeLevel();
};

class GQuitConfirmationScene
    : public corvado::TNodeClass<GQuitConfirmationScene, GBaseSceneNode, EGT_QUIT_CONFIRMATION_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GQuitConfirmationScene"; }
    static constexpr const char* documentPath = "scenes/QuitConfirmationScene.qscn";

    using TNodeClass::TNodeClass;

    // Entered: consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // "YesButton" closes the device; "NoButton" goes back, leaving the scene
    // below as it was. Consumed.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;
    // The base handling, then Escape as "NoButton". Enter is not handled.
    bool onKeyUp(corvado::CEventKeyUp* msg) override;

private:
    void goBackUnchanged();
};

class GDebugStatsScene : public corvado::TNodeClass<GDebugStatsScene, GBaseSceneNode, EGT_DEBUG_STATS_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GDebugStatsScene"; }
    static constexpr const char* fontPath = "scenes/fonts/arial_14_crisp.qfnt";

    // Ticks at every step of its clock.
    GDebugStatsScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GDebugStatsScene() override;

    // Entered: a new text node at (0, 0) with the text "0" and the fixed
    // font; consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // The base tick, then the text from the video driver and the last step.
    bool onTimer(corvado::u32 periodMs) override;

    // "fps: 60\nms:10\n128" for 60 frames per second, a 10 ms step and 256
    // primitives (two to a quad).
    static corvado::core::stringw statsText(corvado::s32 framesPerSecond, corvado::u32 stepMs,
                                            corvado::u32 primitives);

    corvado::CSharedRef<corvado::TextNode> statsTextNode;
};

} // namespace quorvane
