#pragma once
// A level's one chance of variety: the first time it is drawn it may clone
// one template of its list (a car, a figure, a decoration) as its own child,
// in one state of its list, and it never tries again. The clone is internal:
// neither saved with the document nor copied. Owned by its parent; main
// thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CStringId.h"
#include "game/nodes/GameNodeTypes.h"

namespace quorvane {

class OnceSpawnerNode : public corvado::TNodeClass<OnceSpawnerNode, corvado::BaseNode, EGT_ONCE_SPAWNER_NODE> {
public:
    static const wchar_t* staticClassName() { return L"OnceSpawnerNode"; }
    static constexpr corvado::s32 defaultShowLevelPercent = 50;

    // Pending, 50 percent, no templates and no states.
    OnceSpawnerNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // The first time: the draw and maybe the spawn; then BaseNode's.
    void registerForRender(corvado::RenderList* list) override;

    // ';'-separated names, trimmed, empty pieces dropped; joined back with ';'.
    void setObjState(const corvado::core::stringc& text);
    corvado::core::stringc getObjState() const;
    void setObjTemplateIds(const corvado::core::stringc& text);
    corvado::core::stringc getObjTemplateIds() const;

    bool isPending() const { return pending; }

    // The chance is (ShowLevelPercent - 1) / 98.
    corvado::s32 showLevelPercent;
    corvado::core::array<corvado::CStringId> objStates;
    corvado::core::array<corvado::CStringId> objTemplateIds;

private:
    void spawn();

    bool pending;
};

} // namespace quorvane
