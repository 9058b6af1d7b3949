#pragma once
// The instant animator that assigns a fixed list of property values to its
// target node whenever it is applied: mostly a state's start or end item.
// Never reports: as a state's main animator it keeps that state open until
// the state is stopped. Owned by one State; main thread only.
//
//   <StartAnimator Type="SetProps">
//     <bool Name="Visible" Value="false"/>
//     <color Name="TintColor" Value="80ffffff"/>
//   </StartAnimator>
#include "engine/core/Base.h"
#include "engine/core/CSharedRef.h"

#include <vector>

namespace corvado {

class CProperties;

class SetProps : public Base {
public:
    static constexpr s32 typeId = EAT_SET_PROPS;
    static const wchar_t* staticClassName() { return L"SetProps"; }

    // An empty bag; the callback's period is 1 ms (its first tick removes it).
    SetProps();
    ~SetProps() override;

    const wchar_t* getTypeName() const override { return staticClassName(); }
    const wchar_t* getClassName() const override { return staticClassName(); }
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 id) const override { return id == typeId || Base::isKindOf(id); }

    // Stores target and maps each bag entry to the target's property of
    // exactly that name.
    void setTarget(BaseNode* target) override;
    // With apply: every bag value whose name the target has goes to the
    // target's setter (the bag's own value object). The time is ignored.
    void setTime(s32 ms, bool apply) override;

    // The value elements directly inside the animator's element form the new bag.
    bool readXml(IXMLReader* reader, IContentResolver* contentManager, const core::stringw& elementName) override;
    // The bag's value elements without an enclosing "Properties".
    bool writeXml(IXMLWriter* writer, const core::stringw& elementName) const override;
    // Same name, a copy of the bag.
    Base* clone(BaseNode* target, SceneManager* manager) const override;

    // The values applied; the game may change them (CProperties::set): the
    // mapping to the target follows at the next apply.
    CProperties* getPropertyBag() const { return properties.get(); }
    // Replaces the bag (grabbed; null: an empty one).
    void setPropertyBag(CProperties* bag);

private:
    // Maps the bag again when its entries are not the ones mapped last.
    void refreshMapping();

    BaseNode* target;
    CSharedRef<CProperties> properties;
    std::vector<s32> propertyIndex;
    // The entry names propertyIndex was built for.
    std::vector<core::stringc> mappedNames;
};

} // namespace corvado
