#pragma once
// The materials ("Tab4") and workers ("Tab5") tabs of the play screen's
// building menu: the configuration's offers as a list (amount and price, an
// offer enabled while the player can pay it and nothing of its kind is on the
// way), the tab's hint, and the delivery's progress panel. Holds one reference
// to each bound node; the level is lent. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/widgets/BaseProgressBarNode.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/TabSceneNode.h"
#include "engine/widgets/TextNode.h"

namespace quorvane {

class GGameLevelScene;
class GPurchaseOffer;

class GOffersPanels {
public:
    enum EKind : corvado::s32 { EOK_MATERIALS = 0, EOK_WORKERS = 1, EOK_COUNT = 2 };
    // Offers past this one take its element template.
    static constexpr corvado::u32 lastTemplateNumber = 5;

    void bind(corvado::TabSceneNode* tabs);
    void setLevel(GGameLevelScene* played) { level = played; }

    void fillOffersList(EKind kind);
    void fillOffersLists();
    void refreshOffersPanel(EKind kind);
    void refreshOffersPanels();
    // A delivery of that kind is on the way.
    bool isDelivering(EKind kind) const;
    // offer null: the tab's default.
    void setOffersHint(EKind kind, const GPurchaseOffer* offer, bool affordable);

    // The kind of an offers list; -1 for any other node.
    corvado::s32 kindOfList(const corvado::BaseNode* node) const;
    corvado::ListNode* getList(EKind kind) const { return lists[kind].get(); }
    // True for an offers list's item.
    bool onItemHovered(corvado::ListNode* list, corvado::s32 item);
    bool onItemPressed(corvado::ListNode* list, corvado::s32 item);
    // The pointer left an offers list.
    bool onListLeft(const corvado::BaseNode* list);

private:
    corvado::f32 priceOf(EKind kind, const GPurchaseOffer& offer) const;

    struct STab {
        corvado::CSharedRef<corvado::BaseNode> tab;
        corvado::CSharedRef<corvado::BaseNode> progress;
        corvado::CSharedRef<corvado::BaseProgressBarNode> bar;
        corvado::CSharedRef<corvado::TextNode> text;
        corvado::CSharedRef<corvado::TextNode> hint;
    };

    GGameLevelScene* level = nullptr;
    STab tabs[EOK_COUNT];
    corvado::CSharedRef<corvado::ListNode> lists[EOK_COUNT];
};

} // namespace quorvane
