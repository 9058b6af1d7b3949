#pragma once
// One building place of a level and the building on it: its type (a copy of a
// catalogue record), condition, owner and running operation, the overlay
// children that show them (stars, smile, problem icon, sale sign, workers
// text), its input and its sound, and a 50 ms timer for sales and features.
// A child of the level's "Buildings" node; the tree and the messages that
// carry it hold references. The level and the operation are lent. Main
// thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimerCallback.h"
#include "engine/core/ControlNode.h"
#include "engine/platform/sound/SoundCue.h"
#include "engine/widgets/SpriteNode.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GLevelConfiguration.h"
#include "game/nodes/GameNodeTypes.h"

#include <irrlicht/rect.h>

#include <map>
#include <vector>

namespace quorvane {

class GBuildingOperation;
class GGameLevelScene;
class GGameMessage;

// What the building is busy with.
enum EBuildingOperationState : corvado::s32 {
    EBO_NONE = 0,
    EBO_CONSTRUCTION = 1, // construction or upgrade
    EBO_DEMOLITION = 2,
    EBO_WORK = 3,         // repair, cleaning, restoration, waiting for a service
    EBO_SERVING = 4,      // serving another building
    EBO_FEATURE = 5,      // an active feature run as an operation
};

// What is wrong with the building; 4 and above: waiting for that service.
enum EBuildingCondition : corvado::s32 {
    EBC_NONE = 0,
    EBC_BROKEN = 1,
    EBC_DIRTY = 2,
    EBC_UNFINISHED = 3,
    EBC_WAITING_FOR_SERVICE = 4,
    EBC_CAFE_ORDER = 5, // service 5: its building waits under a bar while served
};

// Where one active feature of a building stands.
enum EFeatureState : corvado::s32 {
    EFS_IDLE = 0,
    EFS_ACTIVE = 1,
    EFS_RECHARGING = 2,
};

// One active feature's run on a building.
struct SBuildingFeatureState {
    corvado::s32 state = EFS_IDLE;
    corvado::s32 timeLeftMs = 0;
    corvado::s32 boostCountdownMs = 0;
    bool boosting = false;
};

class GBuildingNode : public corvado::TNodeClass<GBuildingNode, corvado::ControlNode, EGT_BUILDING_NODE>,
                      public corvado::CTimerCallback {
public:
    static const wchar_t* staticClassName() { return L"GBuildingNode"; }

    // ---- Construction, properties and copies (GBuildingNode.cpp) ------------------------------------

    // Its type starts as a default record (Level 0, Type 0).
    GBuildingNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    // Releases what it holds.
    ~GBuildingNode() override;

    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }
    // IsOwnedByThePlayer only when owned, LuckinessType only when not 0.
    void getProperties(corvado::CProperties* bag) const override;
    void setProperties(corvado::CProperties* bag) override;
    // ControlNode's copy; from a building also its owner, luckiness and
    // present type (shared).
    void copyFrom(const corvado::BaseNode* source, corvado::SceneManager* manager) override;

    // ---- Binding (GBuildingNode.cpp) ----------------------------------------------------------------

    // Set by the level when it binds its buildings; null unbinds (the level's
    // teardown). Not counted.
    void setLevel(GGameLevelScene* owner) { level = owner; }
    GGameLevelScene* getLevel() const { return level; }
    // One reference (null: none); recomputes the bonus.
    void setLevelConfiguration(GLevelConfiguration* configuration);
    GLevelConfiguration* getLevelConfiguration() const { return levelConfiguration.get(); }

    // ---- Type, condition and operation (GBuildingNode.cpp) ------------------------------------------

    // A copy of type becomes the present type, the present one the previous.
    // restore (a cancelled operation): the saved condition and feature states
    // come back. Null is ignored.
    void setBuildingType(const GBuildingType* type, bool restore);
    // Never null.
    const GBuildingType* getBuildingType() const { return buildingType.get(); }
    // Null before the first change.
    const GBuildingType* getPreviousType() const { return previousType.get(); }

    // Stores condition and shows its icon (1 and 5 repair, 2 dirty, 3 the
    // "not open" sign of the player's unfinished special place).
    void setCondition(corvado::s32 newCondition);
    corvado::s32 getCondition() const { return condition; }
    corvado::s32 getSavedCondition() const { return savedCondition; }

    // Records the running operation (lent); (0, null) clears it.
    void setOperation(corvado::s32 state, GBuildingOperation* newOperation);
    // Clears the record when it is operation: the level releases it.
    void forgetOperation(const GBuildingOperation* released);
    corvado::s32 getOperationState() const { return operationState; }
    GBuildingOperation* getOperation() const { return operation; }
    // Keeps the condition and feature states for a cancel.
    void saveState();
    // Cancels the recorded operation, when there is one.
    void finishOperation();
    // 1.0 without an operation state; 0.0 with a state but no operation.
    corvado::f32 getOperationProgress() const;
    // Visible, Level above 0, the player's, not for sale, no condition, and
    // idle (with features: idle, serving or running a feature).
    bool isOperational() const;

    void setOwned(bool owned);
    bool isOwnedByThePlayer() const { return ownedByThePlayer; }
    // -1 adds the level's IncomeBonus2, 1 its IncomeBonus1.
    void setLuckinessType(corvado::s32 luckiness);
    corvado::s32 getLuckinessType() const { return luckinessType; }

    // ---- Timer and money letters (GBuildingNode.cpp) ------------------------------------------------

    // Every 50 ms: the letter and event clocks, sales and features. Nothing
    // without a level or while it is paused. Stays registered.
    bool onTimer(corvado::u32 elapsedMs) override;
    // A money letter's "Disappear" or "DisappearHit" ending removes it.
    bool onChildrenStateEnded(corvado::CEventNodeChildrenStateEnded* msg) override;

    // ---- Display (GBuildingNodeDisplay.cpp) ---------------------------------------------------------

    // level and hiddenStar -1: the normal display.
    void updateStars(corvado::s32 shownLevel, corvado::s32 hiddenStar);
    // Where the star of the present Level sits; (0, 0, 0) when there is none.
    corvado::core::vector3df getStarPosition() const;
    void updateSmile();
    void updateIconPositions();
    // 0 hides the text; else "x" and count.
    void setWorkersText(corvado::s32 count);
    // The picture's sprites, not the overlays, show the colour added to
    // them: black leaves them as they are.
    void setPictureTint(corvado::u32 colour);
    // The picture of type on an empty place; null ends the preview.
    void showBuildPreview(const GBuildingType* type);
    // The picture and the overlays; nothing without a scene manager.
    void instantiateTemplate() override;

    // ---- Selection, sound and input (GBuildingNodeDisplay.cpp) --------------------------------------

    // With focus: sends EGM_BUILDING_SELECTED {this, this} up the parent chain
    // at once.
    void announceSelection();
    // Plays the cue of the present state unless it already plays.
    void updateSound();
    void stopSound();
    // -1 for none.
    corvado::CStringId getSoundCue() const;
    // A press on the building or a visible descendant arms it (consumed).
    bool onMouseButtonDown(corvado::CEventLeftButtonDown* msg) override;
    // Clicks when armed over the building; never consumed.
    bool onMouseButtonUp(corvado::CEventLeftButtonUp* msg) override;

    // No fallback for any state.
    static corvado::CStringId noFallbackState(corvado::CStringId state);

    // ---- Serving, bonus and income (GBuildingNodeServing.cpp) ---------------------------------------

    // type's ServeArea (its BoostedServeArea while a feature listing
    // "BoostServeArea" is active) centred at the position plus (70, 28).
    corvado::core::recti getServeAreaRect(const GBuildingType* type) const;
    // The child "SelfServingRect" when there is one, else the own Bounds.
    corvado::core::recti getOwnRect() const;
    // The other buildings of the level's list, in order, whose own rectangle
    // overlaps the serve area strictly; none for a ServeArea of (0, 0).
    corvado::core::array<GBuildingNode*> getBuildingsInServeArea(const GBuildingType* type) const;
    // The building of that type that serves this one; null for none.
    GBuildingNode* getServer(corvado::CStringId typeName) const;
    void setServer(corvado::CStringId typeName, GBuildingNode* server);
    // A service type becomes the server of every building in its area that
    // has none of its type yet.
    void claimServedBuildings();
    // The guests of the idle, healthy buildings in the area that this one
    // serves (or nobody of its type does).
    corvado::s32 getServedGuests(const GBuildingType* type) const;
    // The income bonus percent from the serve areas over this building and
    // the level's modifiers; 0 without a level or a configuration.
    void updateBonuses();
    const corvado::core::array<GBuildingNode*>& getBonusSources() const { return bonusSources; }
    // Money per day of type (null: the building's own, the previous type's
    // while a hotel is in work); 0 for Level 0.
    corvado::f32 getIncome(const GBuildingType* type) const;
    // What the active boosting features add, whole numbers each.
    corvado::f32 getBoostedIncome() const;
    // Income and boost, rounded, grouped by ','.
    corvado::core::stringw& formatIncomeText(corvado::core::stringw& out, const GBuildingType* type) const;
    // Null hides the serve area.
    void showServeArea(const GBuildingType* type);

    // ---- Price and sale (GBuildingNodeSale.cpp) -----------------------------------------------------

    // type's SellPrice (null: the present type's, with the level's
    // percentages once a configuration is bound).
    corvado::f32 getPrice(const GBuildingType* type) const;
    // The waiting buyer's offer, rounded to whole thousands.
    corvado::s32 getOfferPrice() const;
    // A sale starts (drawing its countdown, with a configuration) or ends.
    void setForSale(bool on);
    bool isForSale() const { return forSale; }
    void setBuyRequest(bool on);
    bool isBuyerWaiting() const { return buyerWaiting; }
    // The running sale or buyer period; its end starts the next one.
    void updateSale(corvado::s32 elapsedMs);
    // The next buyer is awaited anew.
    void resetBuyRequestTimer();
    // The sale ends and the condition clears.
    void cancelSale();
    corvado::s32 getSaleCountdown() const { return saleCountdownMs; }
    corvado::s32 getSaleElapsed() const { return saleElapsedMs; }
    // A countdown dial of three children shows progress (0 to 1): the second
    // (an ellipse sector) its angle and colour, the third (a hand) its
    // rotation. The hand, or null with fewer children.
    corvado::BaseNode* updateTimerDial(corvado::BaseNode* dial, corvado::f32 progress);

    // ---- Features (GBuildingNodeFeatures.cpp) -------------------------------------------------------

    // Feature index starts when it is idle.
    void activateFeature(corvado::u32 index);
    // Active: the part left; recharging: the part done; 1.0 otherwise.
    corvado::f32 getFeatureProgress(corvado::u32 index) const;
    // Index 0 always, others through the level's upgrade effects; false
    // without a level, its effects or its configuration.
    bool isFeatureUnlocked(corvado::u32 index) const;
    // The records' clocks, while the building is operational.
    void updateFeatures(corvado::s32 elapsedMs);
    void updateFeatureIcons();
    // The icon's fill (first child) and cap (second) at progress.
    void showFeatureProgress(corvado::BaseNode* icon, corvado::f32 progress);
    // The record's state; 2 past the records.
    corvado::s32 getFeatureState(corvado::u32 index) const;
    const corvado::core::array<SBuildingFeatureState>& getFeatureStates() const { return featureStates; }

    // ---- Data ---------------------------------------------------------------------------------------

    // Advanced by the timer; read and reset by the level's money letters and events.
    corvado::s32 msSinceLastLetter;
    corvado::s32 msSinceLastEvent;
    // Percent; written by the bonus rules (0 until then).
    corvado::f32 incomeBonusPercent;
    // The waiting buyer's factor on the price.
    corvado::f32 priceMultiplier;

protected:
    // ---- Looks (GBuildingNodeDisplay.cpp) -----------------------------------------------------------
    void playPressState() override;
    // After a click's press: the look of the hover and focus, so that a
    // building the click did not select keeps no frame.
    void updateVisualState() override;
    void playPressedState() override {}
    void updateHoverVisual() override;
    void updateFocusVisual() override;
    void updateEnabledVisual() override {}

private:
    // ---- Display helpers (GBuildingNodeDisplay.cpp) -------------------------------------------------
    // The overlay text childName: the building's own child, else the template
    // root's child, else a clone of the template under the root (fresh: not
    // the building's own child). Null when none is a TextNode.
    corvado::TextNode* bindTextOverlay(corvado::CStringId childName, bool& fresh);
    // A hidden clone of the template under this building, unless slot holds one.
    corvado::BaseNode* bindHiddenOverlay(corvado::CSharedRef<corvado::BaseNode>& slot, corvado::CStringId templateName);
    // A clone of the template under parentNode (lent: the tree holds it),
    // marked internal; null without the template.
    corvado::BaseNode* cloneTemplate(corvado::CStringId templateName, corvado::BaseNode* parentNode);

    // ---- Sale helpers (GBuildingNodeSale.cpp) -------------------------------------------------------
    // The sign and the phone as the running sale stands: no draw, no cue.
    void showSaleSign();
    void showBuyRequest(bool starting);
    // The for-sale sign's price text with amount.
    void setPriceText(corvado::s32 amount);
    corvado::s32 getShownPrice() const;
    // A whole-ms time drawn from range; 0 without a configuration.
    corvado::s32 drawSaleTime(const corvado::core::vector2df& range) const;

    // ---- Feature helpers (GBuildingNodeFeatures.cpp) ------------------------------------------------
    // Features: active ones stop and recharge; all show ready.
    void stopActiveFeatures();
    void showFeaturesReady();
    // The icon of feature index (the first, or the second for all others).
    corvado::BaseNode* featureIcon(corvado::u32 index) const;
    // Sent to the level, then up from it.
    void sendToLevel(GGameMessage* message);
    corvado::f32 getBoostAmount() const;

    // ---- Data ---------------------------------------------------------------------------------------

    // A picture sprite under a picture tint: the tint it has of its own (its
    // template's, or a state's since) and the one it was given.
    struct STintedPicture {
        corvado::CSharedRef<corvado::SpriteNode> sprite;
        corvado::video::SColor own;
        corvado::video::SColor shown;
    };
    std::vector<STintedPicture> tintedPictures;
    corvado::core::vector3df workersHome;
    corvado::core::vector3df smileHome;
    corvado::s32 operationState;
    GBuildingOperation* operation;
    corvado::CSharedRef<corvado::SoundCue> loopingSound;
    corvado::core::array<SBuildingFeatureState> featureStates;
    corvado::core::array<SBuildingFeatureState> savedFeatureStates;
    bool ownedByThePlayer;
    bool forSale;
    bool buyerWaiting;
    corvado::s32 saleCountdownMs;
    corvado::s32 saleElapsedMs;
    corvado::s32 condition;
    corvado::s32 savedCondition;
    GGameLevelScene* level;
    corvado::CSharedRef<GLevelConfiguration> levelConfiguration;
    corvado::CSharedRef<GBuildingType> buildingType;
    corvado::CSharedRef<GBuildingType> previousType;
    corvado::core::array<GBuildingNode*> bonusSources;
    std::map<corvado::CStringId, GBuildingNode*> servers;
    corvado::CSharedRef<corvado::BaseNode> starRow;
    corvado::core::array<corvado::SpriteNode*> stars;
    corvado::CSharedRef<corvado::TextNode> smileIcon;
    corvado::CSharedRef<corvado::BaseNode> forSaleNode;
    corvado::TextNode* priceText;
    corvado::CSharedRef<corvado::BaseNode> phoneIcon;
    corvado::CSharedRef<corvado::BaseNode> problemIcon;
    corvado::BaseNode* selector;
    corvado::CSharedRef<corvado::BaseNode> serveAreaNode;
    corvado::CSharedRef<corvado::TextNode> workersText;
    corvado::CSharedRef<corvado::BaseNode> feature1Icon;
    corvado::CSharedRef<corvado::BaseNode> feature2Icon;
    corvado::core::vector3df feature1Home;
    corvado::core::vector3df feature2Home;
    corvado::CSharedRef<corvado::BaseNode> moneyBurst;
    corvado::s32 luckinessType;
};

} // namespace quorvane
