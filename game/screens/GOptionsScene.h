#pragma once
// The options: effects and music volumes and mute switches of the active
// player, and full screen and the cursor choice shared by every player. Each
// change is applied and saved at once; full screen makes the window and the
// video driver again on the spot. Opened from the main menu and the in-game
// menu, and goes back to whichever opened it. Made by the node factory from
// "scenes/OptionsScene.qscn"; the SceneManager's tree holds it. Main thread
// only.
#include "engine/core/CSharedRef.h"
#include "game/screens/GBaseSceneNode.h"

namespace corvado {
class ButtonNode;
class SliderNode;
} // namespace corvado

namespace quorvane {

class GOptionsScene : public corvado::TNodeClass<GOptionsScene, GBaseSceneNode, EGT_OPTIONS_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GOptionsScene"; }
    static constexpr const char* documentPath = "scenes/OptionsScene.qscn";
    static constexpr const char* onTemplate = "Options_OnOffButtonGreen";
    static constexpr const char* offTemplate = "Options_OnOffButtonRed";
    static constexpr const char* cursorImagePath = "scenes/images/Cursor.png";

    GOptionsScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GOptionsScene() override;

    // The two sliders and four switches under "Scene".
    void onLoaded() override;

    // Entered: the controls show the stored values; consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // The switches (not consumed) and "BackButton" (consumed).
    bool onControlClicked(corvado::CEventControlClicked* msg) override;
    // The sliders; never consumed.
    bool onValueChanged(corvado::CEventValueChanged* msg) override;
    // The base handling, then Escape or Enter as "BackButton".
    bool onKeyUp(corvado::CEventKeyUp* msg) override;

    // On: the green look and "%Options_On%"; off: the red look and
    // "%Options_Off%". Nothing for a missing button.
    static void setOnOffLook(corvado::ButtonNode* button, bool on);
    // A switch is on exactly when it has the green look.
    static bool isOn(const corvado::ButtonNode* button);
    // The system arrow, or the game's cursor image with its hot spot at
    // (2, 2); a missing image changes nothing.
    void applyCursor(bool windowsCursor);

    corvado::CSharedRef<corvado::SliderNode> soundSlider;
    corvado::CSharedRef<corvado::SliderNode> musicSlider;
    corvado::CSharedRef<corvado::ButtonNode> fullscreenButton;
    corvado::CSharedRef<corvado::ButtonNode> cursorButton;
    corvado::CSharedRef<corvado::ButtonNode> muteSoundButton;
    corvado::CSharedRef<corvado::ButtonNode> muteMusicButton;

private:
    void showStoredValues();
    void switchPlayerSound(corvado::ButtonNode* button, const char* key, bool clickWhenOn);
    // The device made again in the other mode; on failure the old mode is
    // restored and nothing is stored.
    void switchFullScreen();
    void switchCursor();
    void goBackToOpener();
};

} // namespace quorvane
