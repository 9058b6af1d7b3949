#pragma once
// The screen between the logos and the main menu: it loads what the menus and
// levels share in twelve weighted steps, one every 60 ms, under a progress bar
// that needs at least 50 ticks from empty to full, then opens the main menu.
// Its first step registers the game's node classes with the node factory. It
// holds the atlas and particle collections it loaded for as long as it lives.
// Made by the node factory from "scenes/IntroScene.qscn"; the SceneManager's
// tree holds it. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/IContent.h"
#include "game/app/GNodeClassRow.h"
#include "game/screens/GBaseSceneNode.h"

#include <initializer_list>
#include <vector>

namespace corvado {
class CContentManager;
class IFileSystem;
class TemplateCollectionNode;
} // namespace corvado

namespace quorvane {

class GIntroScene : public corvado::TNodeClass<GIntroScene, GBaseSceneNode, EGT_INTRO_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GIntroScene"; }
    static constexpr const char* documentPath = "scenes/IntroScene.qscn";
    static constexpr const char* mainMenuPath = "scenes/MainMenuScene.qscn";
    static constexpr corvado::u32 stepCount = 12;
    // A step runs once more than this many milliseconds have gathered.
    static constexpr corvado::u32 stepIntervalMs = 50;
    // The bar needs this many ticks from empty to full.
    static constexpr corvado::f32 barTicks = 50.f;

    struct SLoadingStep {
        void (GIntroScene::*run)();
        corvado::f32 weight;
    };
    // The twelve steps in their order.
    static const SLoadingStep loadingSteps[stepCount];
    // The node classes step 0 registers, in registration order: every game
    // class but those the application registers before the intro.
    static const std::vector<GNodeClassRow>& getNodeClassRows();

    GIntroScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    // Drops every held collection.
    ~GIntroScene() override;

    // Binds "ProgressBg" and "Progress" under "Scene" and sums the weights.
    void onLoaded() override;

    // The base behaviour; consumed when this scene is the one entered.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // The base behaviour; entered: the step clock restarts, consumed.
    bool onTransitionEnd(corvado::CEventSceneTransitionEnd* msg) override;

    // The step runner: the base tick, a step on every second tick, the main
    // menu once every step has run and the bar has caught up, then the bar.
    // The timer stops once the menu is asked for; a menu that does not load,
    // or player screens a first start needs that do not (playerScreensLoad),
    // are reported once and end the start-up (IGameServices::abandonStartup).
    bool onTimer(corvado::u32 periodMs) override;
    // Moves the bar by a fiftieth of the whole towards the steps run so far.
    void updateProgressBar();

    // The steps.
    void registerNodeClasses();
    void loadSounds();
    void loadBuildingsAtlas();
    void loadEnvironmentAtlases();
    void loadMiniGameAtlases();
    void loadMainMenuAtlas();
    void loadGameMenuAtlas();
    void loadMenuAtlases();
    void loadScreenCollections();
    void loadLevelCollections();
    void loadConfigurations();
    void loadComicsConfiguration();

    corvado::CSharedRef<corvado::BaseNode> progressBg;
    corvado::CSharedRef<corvado::BaseNode> progressBar;
    corvado::f32 shownProgress;
    corvado::f32 targetProgress;
    corvado::f32 totalWeight;
    corvado::u32 stepIndex;
    corvado::u32 stepAccumulatorMs;
    // The main menu was asked for (whether it came or not).
    bool menuRequested;
    std::vector<corvado::CSharedRef<corvado::IContent>> heldAtlases;
    std::vector<corvado::CSharedRef<corvado::IContent>> heldParticleCollections;

private:
    // Without an active player the menu opens the player list and the name
    // entry at once: both must load with the nodes that add and choose a
    // player, or the start would end in a list where nothing can be done.
    // True with an active player.
    bool playerScreensLoad() const;
    corvado::CContentManager* findContentManager() const;
    // The content of type under path in the current folder, with one
    // reference; null when it does not load.
    corvado::CSharedRef<corvado::IContent> fetch(corvado::u32 type, const char* path) const;
    void holdAtlases(std::initializer_list<const char*> paths);
    // Stays null when the document is missing or its root is no template
    // collection (the root is dropped then).
    corvado::CSharedRef<corvado::TemplateCollectionNode> fetchTemplates(const char* path) const;
    // The application's file system, else that of the content manager.
    corvado::IFileSystem* findFileSystem() const;
};

} // namespace quorvane
