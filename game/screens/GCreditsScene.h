#pragma once
// The credits and the tabbed help: two small screens opened over a menu.
// Made by the node factory from "scenes/CreditsScene.qscn" and
// "scenes/HelpScene.qscn"; the SceneManager's tree holds them. Main thread
// only.
#include "engine/core/CSharedRef.h"
#include "game/screens/GBaseSceneNode.h"

namespace corvado {
class ButtonNode;
class TabSceneNode;
} // namespace corvado

namespace quorvane {

class GCreditsScene : public corvado::TNodeClass<GCreditsScene, GBaseSceneNode, EGT_CREDITS_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GCreditsScene"; }
    static constexpr const char* documentPath = "scenes/CreditsScene.qscn";

    // Closes on Escape or Enter, the menu sliding in.
    GCreditsScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    // Entered: consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // "BackButton": back, the menu sliding in; consumed.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;
};

class GHelpScene : public corvado::TNodeClass<GHelpScene, GBaseSceneNode, EGT_HELP_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GHelpScene"; }
    static constexpr const char* documentPath = "scenes/HelpScene.qscn";

    // Closes on Escape or Enter.
    GHelpScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GHelpScene() override;

    // "TabScene", "BackButton" and "NextButton" under "Scene".
    void onLoaded() override;
    // Entered: "BackButton" disabled; consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // "CloseButton" goes back (consumed); "BackButton" and "NextButton" turn
    // the tabs, after which both are enabled only where a tab lies that way.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;

    corvado::CSharedRef<corvado::TabSceneNode> tabScene;
    corvado::CSharedRef<corvado::ButtonNode> backButton;
    corvado::CSharedRef<corvado::ButtonNode> nextButton;
};

} // namespace quorvane
