#pragma once
// The hub outside play: greets the active player, plays the menu music and
// the town's ambience, and leads to a new game or the map, the player list,
// options, credits, achievements and the quit question. After a completed
// level a panel of the background first scrolls past with a back button, then
// the menu slides in. Entering it empties the content cache: every screen
// holds what it shows, so only what the previous screens alone held goes;
// the shared atlas and particle collections are read again at once, since
// every later screen finds its pictures and emitters through the cache.
// Made by the node factory from "scenes/MainMenuScene.qscn"; the
// SceneManager's tree holds it. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/IContent.h"
#include "game/nodes/GLevelPaths.h"
#include "game/screens/GBaseSceneNode.h"

#include <string>
#include <vector>

namespace corvado {
class CEventNodeChildrenStateEnded;
class TextNode;
} // namespace corvado

namespace quorvane {

class GMainMenuScene : public corvado::TNodeClass<GMainMenuScene, GBaseSceneNode, EGT_MAIN_MENU_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GMainMenuScene"; }
    static constexpr const char* documentPath = "scenes/MainMenuScene.qscn";
    static constexpr const char* mapScenePath = "scenes/MapScene.qscn";
    static constexpr const char* firstLevelName = "level1";
    static constexpr const char* trafficPathsPath = "scenes/BgTrafficPaths.xml";

    // The publisher's address is the build's (empty unless set). The
    // background traffic's paths are read when their file opens.
    GMainMenuScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    // Leaves the clip node's pre-handlers.
    ~GMainMenuScene() override;

    // "WelcomeText" and "Scene", "BackButton" and "ClipNode" under "ActiveBg"
    // under "BgScene".
    void onLoaded() override;

    // Entered: the cache emptied, the software cursor shown, the music and
    // ambience, the welcome text, and after a completed level the scrolling
    // panel. Left: the menu in its place at once; the town's cues stop when
    // the map comes next. Consumed both ways.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // Entered without an active player: the player list and the name entry
    // over it. Left for the map: the cues stopped again. Consumed both ways.
    bool onTransitionEnd(corvado::CEventSceneTransitionEnd* msg) override;
    // The menu's buttons; consumed for each of them.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;
    // The end of the panel's "Scrolling" brings the menu in; consumed. The
    // scene hears the clip node as one of its pre-handlers while it scrolls.
    bool onChildrenStateEnded(corvado::CEventNodeChildrenStateEnded* msg) override;

    // The menu slides in (at once when instant, ending in its place), the
    // panel stops and hides, the back button goes.
    void slideBack(bool instant);
    // A new game: nothing without a player; a player who never finished a
    // level starts "level1" through the loading scene, others go to the map.
    void startNewGame();

    // http or https only; empty: "Baloon2" does nothing.
    std::string publisherUrl;

    // The paths the town's walkers take; never null, empty without the file.
    corvado::CSharedRef<GLevelPaths> trafficPaths;
    corvado::CSharedRef<corvado::TextNode> welcomeText;
    corvado::CSharedRef<corvado::BaseNode> sceneRoot;
    corvado::CSharedRef<corvado::ControlNode> backButton;
    corvado::CSharedRef<corvado::BaseNode> clipNode;
    // The shared collections read again after the cache was emptied.
    std::vector<corvado::CSharedRef<corvado::IContent>> sharedContent;

private:
    void emptyCache();
    void stopTownCues();
    void openPublisherPage();
    void showWelcome();
    void startScrolling();
    bool clipListening;
};

// The address is a web address the device may open: http or https, and no
// character below 33.
bool isPublisherUrl(const std::string& address);

} // namespace quorvane
