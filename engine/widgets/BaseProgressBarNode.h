#pragma once
// A control that holds a value inside a range (MinValue..MaxValue) and keeps
// it there; drawing the value is left to updateBar, which a subclass
// overrides. Cannot be cloned itself. Owned by its parent; main thread only.
#include "engine/core/ControlNode.h"

namespace corvado {

class BaseProgressBarNode : public TNodeClass<BaseProgressBarNode, ControlNode, ENT_BASE_PROGRESS_BAR_NODE> {
public:
    static const wchar_t* staticClassName() { return L"BaseProgressBarNode"; }

    BaseProgressBarNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // The bare bar has nothing to draw with: no copy is made.
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parentNode, SceneManager* manager) const override;

    // Ignored unless value is below MaxValue; raises Value to it when below.
    void setMinValue(f32 value);
    // Ignored unless value is above MinValue; lowers Value to it when above.
    void setMaxValue(f32 value);
    // Value clamped into the range; updateBar runs even when nothing changed.
    void setValue(f32 value);
    f32 getMinValue() const { return minValue; }
    f32 getMaxValue() const { return maxValue; }
    f32 getValue() const { return value; }
    // Where Value stands in the range, from 0 to 1; 0 for an empty range.
    f32 getFraction() const;

    // "MinValue" when not 0, "MaxValue" when not 100, "Value" when not 50.
    void getProperties(CProperties* bag) const override;
    // Each of the three keys present is stored; a document's Value outside
    // its range is then brought into it, so the bar never draws past its ends.
    void setProperties(CProperties* bag) override;
    // From another bar the three values are copied as they are.
    void copyFrom(const BaseNode* source, SceneManager* manager) override;

    // Shows Value; nothing here.
    virtual void updateBar() {}

private:
    f32 minValue;
    f32 maxValue;
    f32 value;
};

} // namespace corvado
