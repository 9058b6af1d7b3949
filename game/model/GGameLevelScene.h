#pragma once
// The running level: the scene of a level's "Level.qscn" that holds its
// buildings and the whole state of play (money, stock, workers, income,
// guests, rating, time), runs the level clock every 20 ms of its scene's
// timers manager, and answers the requests and the player's commands. Made by
// the node factory; the level scene manager's tree, or the loading and play
// screens, hold it. Buildings, operations, requests and the car traffic know
// it without a reference: it unbinds them all in its teardown. Main thread
// only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "engine/core/CTimerCallback.h"
#include "engine/core/SceneNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingOperation.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GCarTraffic.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GLevelUpgradeEffects.h"
#include "game/model/GMoneyLetter.h"
#include "game/model/GPurchaseOffer.h"
#include "game/model/GStepList.h"
#include "game/nodes/GLevelPaths.h"
#include "game/nodes/GLevelSceneBase.h"
#include "game/nodes/GameNodeTypes.h"
#include "game/nodes/IGLevelPathsSource.h"

#include <irrlicht/rect.h>

namespace corvado {
class CEventControlClickedNotify;
class CEventControlClickNotify;
class CEventControlFocusOffNotify;
class CEventControlFocusOnNotify;
class CEventControlHoverOffNotify;
class CEventControlHoverOnNotify;
class CEventSceneTransitionStart;
class SceneManager;
} // namespace corvado

namespace quorvane {

class GBuildingConstructedMessage;
class GBuildingRepairedMessage;
class GBuildingCleanedMessage;
class GServiceReceivedMessage;
class GBuildingMessage;
class GBuildingIncomeMessage;
class GFeatureEndedMessage;
class GBuildingDestroyedMessage;
class GOperationDoneMessage;
class GSellBuildingRequestMessage;
class GBrokenBuildingRequestMessage;
class GDirtyBuildingRequestMessage;
class GCafeBuildingRequestMessage;
class GLetterRequestMessage;
class GTutorialModeMessage;
class GBuildingsExistQueryMessage;
class GRainMessage;
class GRequestMessage;

// One deal of the level, in time order; the objectives count them.
struct SDealHistoryEntry {
    enum EAction : corvado::s32 {
        EDA_BUILT = 0,
        EDA_DEMOLISHED = 1,
        EDA_BOUGHT = 2,
        EDA_SOLD = 3,
        EDA_REPAIRED = 4,
        EDA_FEATURE_0_ENDED = 5,
        EDA_FEATURE_1_ENDED = 6,
        EDA_FEATURE_2_ENDED = 7,
        EDA_CLEANED = 8,
    };
    corvado::s32 action;
    // The type's Name.
    corvado::CStringId buildingType;
    // The building node's name.
    corvado::CStringId place;
};

class GGameLevelScene : public corvado::TNodeClass<GGameLevelScene, GLevelSceneBase, EGT_GAME_LEVEL_SCENE>,
                        public corvado::CTimerCallback {
public:
    static const wchar_t* staticClassName() { return L"GGameLevelScene"; }
    static constexpr corvado::u32 clockPeriodMs = 20;
    // The area before any building widens it, and its margin above and below.
    static constexpr corvado::s32 areaStartX = 512;
    static constexpr corvado::s32 areaStartY = 389;
    static constexpr corvado::s32 areaMarginY = 30;
    // What one building place covers from its position.
    static constexpr corvado::s32 placeWidth = 135;
    static constexpr corvado::s32 placeHeight = 60;
    // Seconds, taken for a DayLength below 1.
    static constexpr corvado::s32 defaultDayLength = 60;
    static constexpr corvado::s32 letterPauseMs = 5000;
    // The node depth of the weather.
    static constexpr corvado::f32 weatherDepth = 5000.f;

    // ---- Construction and loading (GGameLevelScene.cpp) ---------------------------------------------

    GGameLevelScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    // teardown, then the scene's destruction.
    ~GGameLevelScene() override;

    // The scene's copy, then a share of the source level's configuration.
    void copyFrom(const corvado::BaseNode* source, corvado::SceneManager* manager) override;
    // Binds "Buildings", its buildings, "CargosNode" and the level area, and
    // hides "Pedestrians".
    void onLoaded() override;
    // The level focuses no child by itself.
    void focusDefaultChild() override {}

    // ---- Set-up, in this order (GGameLevelScene.cpp) ------------------------------------------------

    // One reference each (null: none) in place of the previous one.
    void setBuildingsConfiguration(GBuildingsConfiguration* catalogue);
    // Null only releases. Otherwise the day, money, rating, stock and
    // workers start from it, the buildings are bound to the level, the
    // configuration and their catalogue types, the requests start and the
    // objectives are reset. A DayLength below 1 becomes 60 (logged).
    void setLevelConfiguration(GLevelConfiguration* configuration);
    // Recalculates.
    void setUpgradeEffects(GLevelUpgradeEffects* effects);
    // Creates the car traffic over the cargos node (the previous one is let go).
    void setLevelPaths(GLevelPaths* paths);
    // Paused (tutorial mode): only the car traffic moves, buildings stand.
    void setPaused(bool on) { paused = on; }
    bool isPaused() const { return paused; }

    // The whole set-up of a level start: the four calls above with their
    // arguments, setPaused (false), then manager shows the level as its scene
    // with its default entry state. False without a manager or when it
    // refuses the scene; the set-up is made either way.
    bool setUp(GBuildingsConfiguration* catalogue, GLevelConfiguration* configuration,
               GLevelUpgradeEffects* effects, GLevelPaths* paths, corvado::SceneManager* manager);

    // ---- Entering and leaving (GGameLevelScene.cpp) -------------------------------------------------

    // Leaving: the clock leaves its timers manager. Entering: the clock moves
    // to the scene's timers manager, recalculation, the clouds and the
    // requests again (with a configuration), the weather node (once);
    // consumed.
    virtual bool onTransitionStart(corvado::CEventSceneTransitionStart* msg);
    // The drifting clouds over the cargos node, made on entering; null for none.
    virtual GBuildingOperation* createCloudsOperation();

    // ---- Lent accessors (defined here) --------------------------------------------------------------

    GLevelConfiguration* getLevelConfiguration() const { return configuration.get(); }
    GBuildingsConfiguration* getBuildingsConfiguration() const { return catalogue.get(); }
    GLevelUpgradeEffects* getUpgradeEffects() const { return upgradeEffects.get(); }
    GLevelPaths* getLevelPaths() const override { return levelPaths.get(); }
    GCarTraffic* getCarTraffic() const { return carTraffic.get(); }
    corvado::ControlNode* getBuildingsNode() const { return buildingsNode.get(); }
    corvado::BaseNode* getCargosNode() const { return cargosNode.get(); }
    corvado::BaseNode* getWeatherNode() const { return weatherNode.get(); }
    corvado::u32 getBuildingCount() const { return static_cast<corvado::u32>(buildings.size()); }
    // Why the loaded document cannot be played (no "Buildings" node, or no
    // building place in it), as a log text; null when it can.
    const corvado::c8* getPlacesFault() const;
    corvado::u32 getOperationCount() const { return operations.size(); }
    GBuildingOperation* getOperation(corvado::u32 index) const { return operations[index].get(); }
    corvado::u32 getMoneyLetterCount() const { return moneyLetters.size(); }
    // index < getMoneyLetterCount().
    corvado::BaseNode* getMoneyLetterNode(corvado::u32 index) const { return moneyLetters[index].node.get(); }
    GMoneyLetter* getMoneyLetter(corvado::u32 index) const { return moneyLetters[index].letter.get(); }
    const corvado::core::array<SDealHistoryEntry>& getDealHistory() const { return dealHistory; }

    // ---- Queries (GGameLevelScene.cpp) --------------------------------------------------------------

    // Null past the end.
    GBuildingNode* getBuilding(corvado::u32 index) const;
    // The buildings node's focused child while it has the focus and is a building.
    GBuildingNode* getSelectedBuilding() const;
    // The player's buildings of that type, plus those being demolished whose
    // previous type it is (whoever owns them).
    corvado::s32 countBuildingsOfType(corvado::CStringId typeName) const;
    // How many rating thresholds the rating passes, the last one counted as
    // often as it fits (saturating); 0 without a configuration, -1 below 0.
    corvado::s32 getRatingLevel() const;
    // The present type's Name in types and the node's name in places (an
    // empty list matches all).
    bool matchesRequest(const GBuildingNode* building, const corvado::core::array<corvado::CStringId>& types,
                        const corvado::core::array<corvado::CStringId>& places) const;
    // Completed and no hint left: the level has been won.
    bool isCompleted() const { return completed && hintText.empty(); }

    // ---- Clock, operations, money letters and weather (GGameLevelSceneClock.cpp) --------------------

    // The level clock: traffic, time, operations, letters, day end,
    // deliveries, weather. Stays registered.
    bool onTimer(corvado::u32 elapsedMs) override;
    // Joins the running operations (counted) at the next clock step. Null is ignored.
    void addOperation(GBuildingOperation* operation);
    // Lets operation go: out of the list, and out of any building's record.
    // False when it is not listed.
    bool releaseOperation(GBuildingOperation* operation);
    // The letter on building, or null.
    GMoneyLetter* findMoneyLetter(const GBuildingNode* building) const;
    // The letter on building is collected: its money, a recalculation, the
    // building's letter pause restarts, "DisappearHit" and "ObjFound". False
    // without a letter there.
    bool collectMoneyLetter(GBuildingNode* building);
    // A money letter; consumed.
    virtual bool onLetterRequest(GLetterRequestMessage* msg);
    // Rain or snow; consumed.
    virtual bool onRain(GRainMessage* msg);

    // ---- Messages (GGameLevelSceneHandlers.cpp) -----------------------------------------------------

    // SceneNode's map plus EET_SCENE_TRANSITION_START,
    // EET_CONTROL_CLICK_NOTIFY, EET_CONTROL_CLICKED_NOTIFY,
    // EET_CONTROL_HOVER_ON_NOTIFY, EET_CONTROL_HOVER_OFF_NOTIFY,
    // EET_CONTROL_FOCUS_ON_NOTIFY, EET_CONTROL_FOCUS_OFF_NOTIFY, then
    // EGM_BUILDING_CONSTRUCTED to EGM_OPERATION_DONE and
    // EGM_SELL_BUILDING_REQUEST to EGM_RAIN.
    static const corvado::CMessageMap& getMessageMap();
    bool handleMessage(corvado::CEvent* msg) override { return handleWithMap(getMessageMap(), msg); }

    virtual bool onControlClick(corvado::CEventControlClickNotify* msg);
    // Logged; not consumed.
    virtual bool onControlHoverOn(corvado::CEventControlHoverOnNotify* msg);
    virtual bool onControlHoverOff(corvado::CEventControlHoverOffNotify* msg);
    virtual bool onControlFocusOn(corvado::CEventControlFocusOnNotify* msg);
    virtual bool onControlFocusOff(corvado::CEventControlFocusOffNotify* msg);
    virtual bool onControlClicked(corvado::CEventControlClickedNotify* msg);
    virtual bool onBuildingConstructed(GBuildingConstructedMessage* msg);
    virtual bool onBuildingRepaired(GBuildingRepairedMessage* msg);
    virtual bool onBuildingCleaned(GBuildingCleanedMessage* msg);
    virtual bool onServiceReceived(GServiceReceivedMessage* msg);
    virtual bool onBuildingReady(GBuildingMessage* msg);
    virtual bool onBuildingIncome(GBuildingIncomeMessage* msg);
    virtual bool onFeatureEnded(GFeatureEndedMessage* msg);
    virtual bool onBuildingDestroyed(GBuildingDestroyedMessage* msg);
    virtual bool onOperationDone(GOperationDoneMessage* msg);
    virtual bool onSellRequest(GSellBuildingRequestMessage* msg);
    virtual bool onBrokenRequest(GBrokenBuildingRequestMessage* msg);
    virtual bool onDirtyRequest(GDirtyBuildingRequestMessage* msg);
    virtual bool onCafeRequest(GCafeBuildingRequestMessage* msg);
    virtual bool onTutorialMode(GTutorialModeMessage* msg);
    virtual bool onOwnsTypeQuery(GBuildingsExistQueryMessage* msg);

    // ---- Commands that start work (GGameLevelSceneBuildCommands.cpp) --------------------------------

    virtual bool canBuild(const GBuildingType* type) const;
    virtual bool build(GBuildingNode* place, const GBuildingType* type);
    virtual bool upgradeBuilding(GBuildingNode* building);
    virtual bool destroyBuilding(GBuildingNode* building);
    virtual bool repairBuilding(GBuildingNode* building);
    virtual bool cleanBuilding(GBuildingNode* building);
    virtual bool restoreBuilding(GBuildingNode* building);
    virtual bool serveRequest(GBuildingNode* building);
    virtual bool startFeature(GBuildingNode* building, corvado::u32 featureIndex);

    // ---- Commands that trade (GGameLevelSceneTradeCommands.cpp) -------------------------------------

    virtual bool canBuy(const GBuildingNode* building) const;
    virtual bool sellBuilding(GBuildingNode* building);
    virtual bool buyBuilding(GBuildingNode* building);
    virtual bool orderMaterials(const GPurchaseOffer* offer);
    virtual bool hireWorkers(const GPurchaseOffer* offer);

    // ---- Recalculation and completion (GGameLevelSceneRecalculation.cpp) ----------------------------

    virtual void recalculate();
    virtual void checkCompletion();
    virtual void refreshServiceLists();
    // The player's built buildings waiting for a service (5 and above) that
    // no provider of the player's offers any more lose the request.
    virtual void dropUnservedRequests();

    // ---- State, read and written directly by the play scene, the objectives
    // and the buildings ---------------------------------------------------------------------

    // Where the buildings are; the buildings clip their serve areas to it.
    corvado::core::recti levelArea;
    // The selection the player made last, and the one before.
    corvado::CSharedRef<GBuildingNode> selectedBuilding;
    corvado::CSharedRef<GBuildingNode> previousSelection;
    bool completed;
    // The completion hint the play scene shows.
    corvado::core::stringw hintText;
    // Time played, ms.
    corvado::f32 levelTime;
    // Written by the play screen when the level ends.
    corvado::f32 score;
    // Seconds since the day began.
    corvado::f32 dayTimer;
    corvado::f32 rating;
    corvado::f32 money;
    // Of the working buildings, per day.
    corvado::f32 dailyIncome;
    // Of all the player's buildings not for sale, as if all worked.
    corvado::f32 possibleIncome;
    corvado::s32 guests;
    corvado::s32 possibleGuests;
    corvado::f32 materials;
    corvado::s32 freeWorkers;
    corvado::s32 totalWorkers;
    // ms; a countdown of -1 means no delivery.
    corvado::f32 materialsDeliveryLength;
    corvado::f32 materialsDeliveryCountdown;
    corvado::f32 materialsInDelivery;
    corvado::f32 workersDeliveryLength;
    corvado::f32 workersDeliveryCountdown;
    corvado::s32 workersInDelivery;
    // ms of rain or snow left.
    corvado::s32 weatherTime;
    corvado::core::array<SDealHistoryEntry> dealHistory;
    // Service numbers of the player's built buildings, and of the idle ones.
    corvado::core::array<corvado::s32> providedServices;
    corvado::core::array<corvado::s32> idleServices;

private:
    struct SLetterEntry {
        corvado::CSharedRef<corvado::BaseNode> node;
        corvado::CSharedRef<GMoneyLetter> letter;
    };

    // ---- Set-up helpers (GGameLevelScene.cpp) -------------------------------------------------------
    // Requests stop, operations and traffic go, the watched lists and the
    // buildings forget the level, everything held is released, the level's
    // sound group stops. Before the node tree goes.
    void teardown();
    void bindBuildings();
    void bindBuildingType(GBuildingNode* building);
    void warnUnknownNames() const;
    void startRequests();

    // ---- Clock helpers (GGameLevelSceneClock.cpp) ---------------------------------------------------
    void createWeatherNode();
    // Switches the weather node's emission.
    void setWeatherEnabled(bool on);
    // The clock's parts.
    void updateOperations(corvado::u32 elapsedMs);
    void updateMoneyLetters(corvado::u32 elapsedMs);
    bool updateMoneyLetter(const SLetterEntry& entry, corvado::u32 elapsedMs);
    bool updateDay();
    bool updateDeliveries(corvado::u32 elapsedMs);
    void updateWeather(corvado::u32 elapsedMs);
    // Out of the list; the building's letter pause restarts and it may take
    // the focus again; the node plays state.
    void dropMoneyLetter(const SLetterEntry& entry, corvado::CStringId state);
    // Every building that still records operation forgets it.
    void forgetOperation(const GBuildingOperation* operation);

    // ---- Message helpers (GGameLevelSceneHandlers.cpp) ----------------------------------------------
    // Posted to the parent, mode 3; the message is dropped.
    void postUp(corvado::CEvent* msg);
    // A building of the level that fits and matches the request's lists,
    // drawn at random; null (and no draw) when none does.
    GBuildingNode* pickRequested(const GRequestMessage* msg, bool (*fits)(const GBuildingNode*));
    void spoil(GBuildingNode* building, const char* cue, corvado::s32 condition);

    // ---- Command helpers (GGameLevelSceneBuildCommands.cpp) -----------------------------------------
    // build and upgradeBuilding once their checks passed.
    bool startConstruction(GBuildingNode* place, const GBuildingType* type);
    // Repair (condition 1), cleaning (2) or restoration (3), with its checks.
    bool startWork(GBuildingNode* building, corvado::s32 condition);

    corvado::CSharedRef<GCarTraffic> carTraffic;
    corvado::CSharedRef<corvado::ControlNode> buildingsNode;
    std::vector<corvado::CSharedRef<GBuildingNode>> buildings;
    corvado::CSharedRef<corvado::BaseNode> cargosNode;
    TStepList<SLetterEntry> moneyLetters;
    corvado::CSharedRef<GLevelConfiguration> configuration;
    corvado::CSharedRef<GBuildingsConfiguration> catalogue;
    corvado::CSharedRef<GLevelUpgradeEffects> upgradeEffects;
    corvado::CSharedRef<GLevelPaths> levelPaths;
    bool paused;
    TStepList<corvado::CSharedRef<GBuildingOperation>> operations;
    corvado::CSharedRef<corvado::BaseNode> weatherNode;
    // The buildings node's post-handler list holds the level.
    bool watchingBuildings;
    // Won while the level had no parent to tell (at its set-up): the
    // completion message goes on the first tick.
    bool completionUnannounced = false;
};

} // namespace quorvane
