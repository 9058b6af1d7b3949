#pragma once
// The instant animator that makes its target's children enter named states
// whenever it is applied: all children (setChildrenState, so the target hears
// when they are done) or the direct children named in a list. Never reports:
// as a state's main animator it keeps that state open until the state is
// stopped. Owned by one State; main thread only.
//
//   <EndAnimator Type="SetStates">
//     <State Name="Pressed" Children=""/>
//     <State Name="Hidden" Children="A; B;;C "/>
//   </EndAnimator>
#include "engine/core/Base.h"

#include <vector>

namespace corvado {

class SetStates : public Base {
public:
    static constexpr s32 typeId = EAT_SET_STATES;
    static const wchar_t* staticClassName() { return L"SetStates"; }

    // One entry: the state, and the direct children that enter it (empty: all).
    struct SStateSetting {
        CStringId state;
        core::array<CStringId> children;
    };

    // No entries; the callback's period is 1 ms (its first tick removes it).
    SetStates();
    ~SetStates() override;

    const wchar_t* getTypeName() const override { return staticClassName(); }
    const wchar_t* getClassName() const override { return staticClassName(); }
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 id) const override { return id == typeId || Base::isKindOf(id); }

    void setTarget(BaseNode* node) override { target = node; }
    // With apply, for each entry in order: without children the target's
    // setChildrenState (state, no resolver); else setState (state, no
    // resolver) on each named direct child, in list order; names without such
    // a child are skipped. The time is ignored. The states run synchronously:
    // they may start and even end within this call.
    void setTime(s32 ms, bool apply) override;

    // Every "State" child element with a non-empty "Name" gives an entry; its
    // "Children" is split at ';', pieces trimmed, empty ones dropped.
    bool readXml(IXMLReader* reader, IContentResolver* contentManager, const core::stringw& elementName) override;
    // One empty "State" element per entry, with "Name" and "Children" (the
    // names joined by ";").
    bool writeXml(IXMLWriter* writer, const core::stringw& elementName) const override;
    // Same name, a copy of the entries.
    Base* clone(BaseNode* target, SceneManager* manager) const override;

    const std::vector<SStateSetting>& getStateSettings() const { return stateSettings; }
    // Appends an entry; nothing for the empty state name.
    void addStateSetting(CStringId state, const core::array<CStringId>& children);

private:
    BaseNode* target;
    std::vector<SStateSetting> stateSettings;
};

} // namespace corvado
