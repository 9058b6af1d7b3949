#pragma once
// The first screen: shows the logos of the application's logos list one after
// the other, each for its own time, cross-fading between the sprites "Logo1"
// (outgoing) and "Logo2" (incoming) under "Scene"; a click ends a logo that
// allows it. It loads the text dictionary when it is entered and, a second
// after the last logo has gone, opens the intro. Made once at start-up; the
// SceneManager's tree holds it. Main thread only.
#include "engine/core/CSharedRef.h"
#include "game/screens/GBaseSceneNode.h"

namespace corvado {
class SpriteNode;
}

namespace quorvane {

class GLogosList;

class GLogosScene : public corvado::TNodeClass<GLogosScene, GBaseSceneNode, EGT_LOGOS_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GLogosScene"; }
    static constexpr const char* documentPath = "scenes/LogosScene.qscn";
    static constexpr const char* introPath = "scenes/IntroScene.qscn";
    static constexpr const char* dictionaryPath = "strings/Dictionary.xml";
    // The pause after the last logo has been swapped out.
    static constexpr corvado::s32 finalPauseMs = 1000;

    GLogosScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GLogosScene() override;

    // Binds logo1 and logo2.
    void onLoaded() override;

    // Entered: the base behaviour, then the dictionary is loaded; consumed then.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // Entered: the base behaviour, then the first logo; consumed then.
    bool onTransitionEnd(corvado::CEventSceneTransitionEnd* msg) override;

    // Ends the logo on screen at the next tick when it may be skipped; true.
    virtual bool skipLogo();

    // A left-button press goes to skipLogo and no further: no child ever sees
    // one. Everything else goes down as usual.
    bool sendToChildren(corvado::s32 mode, corvado::CEvent* msg) override;

    // The base tick, then the logo's time runs down: the next logo, the final
    // pause, and at its end the intro (the timer stops either way). An intro
    // that does not load, or is no GIntroScene, is reported once and ends the
    // start-up (IGameServices::abandonStartup).
    bool onTimer(corvado::u32 periodMs) override;

    // Swaps the next logo of the list in, or swaps the last one out and
    // starts the final pause.
    void showNextLogo();

    bool currentSkippable;
    corvado::s32 remainingMs;
    corvado::CSharedRef<corvado::SpriteNode> logo1;
    corvado::CSharedRef<corvado::SpriteNode> logo2;
    bool logosDone;

private:
    // The application's list; null without one (no logos then).
    static GLogosList* findLogos();
    void openIntro();
    void playOn(corvado::SpriteNode* sprite, const char* state);
};

} // namespace quorvane
