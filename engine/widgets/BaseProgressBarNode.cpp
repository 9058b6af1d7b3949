#include "engine/widgets/BaseProgressBarNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/PropertyBinding.h"

namespace corvado {

namespace {

constexpr f32 defaultMinValue = 0.f;
constexpr f32 defaultMaxValue = 100.f;
constexpr f32 defaultValue = 50.f;

} // namespace

BaseProgressBarNode::BaseProgressBarNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), minValue(defaultMinValue), maxValue(defaultMaxValue), value(defaultValue)
{
}

const CPropertyTable& BaseProgressBarNode::getClassPropertyTable()
{
    using B = BaseProgressBarNode;
    // Bound, not declared: a copy takes these once ControlNode's copy has
    // rebuilt the template root (after the declared entries), so the class
    // reads, saves and copies them itself.
    static const CPropertyTable& table = makePropertyTable(ControlNode::getClassPropertyTable(), {
        bindProperty<&B::setMinValue, &B::getMinValue>("MinValue"),
        bindProperty<&B::setMaxValue, &B::getMaxValue>("MaxValue"),
        bindProperty<&B::setValue, &B::getValue>("Value"),
    });
    return table;
}

BaseNode* BaseProgressBarNode::clone(BaseNode* parentNode, SceneManager* manager) const
{
    return nullptr;
}

void BaseProgressBarNode::setMinValue(f32 newMin)
{
    if (!(newMin < maxValue))
        return;
    minValue = newMin;
    if (value < minValue)
        value = minValue;
    updateBar();
}

void BaseProgressBarNode::setMaxValue(f32 newMax)
{
    if (!(newMax > minValue))
        return;
    maxValue = newMax;
    if (value > maxValue)
        value = maxValue;
    updateBar();
}

void BaseProgressBarNode::setValue(f32 newValue)
{
    if (newValue < minValue)
        value = minValue;
    else if (newValue > maxValue)
        value = maxValue;
    else
        value = newValue;
    updateBar();
}

f32 BaseProgressBarNode::getFraction() const
{
    if (!(maxValue > minValue))
        return 0.f;
    const f32 fraction = (value - minValue) / (maxValue - minValue);
    // Values given by copying may still lie outside the range.
    return fraction < 0.f ? 0.f : (fraction > 1.f ? 1.f : fraction);
}

void BaseProgressBarNode::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    ControlNode::getProperties(bag);
    if (minValue != defaultMinValue)
        bag->addFloat("MinValue", minValue);
    if (maxValue != defaultMaxValue)
        bag->addFloat("MaxValue", maxValue);
    if (value != defaultValue)
        bag->addFloat("Value", value);
}

void BaseProgressBarNode::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    ControlNode::setProperties(bag);
    if (bag->contains("MinValue"))
        minValue = propertyAsFloat(bag->get("MinValue"));
    if (bag->contains("MaxValue"))
        maxValue = propertyAsFloat(bag->get("MaxValue"));
    if (bag->contains("Value"))
        value = propertyAsFloat(bag->get("Value"));
    // The keys may come in any order, so the range is checked once all are
    // read; an empty or reversed range keeps the value and draws an empty bar.
    if (maxValue > minValue) {
        if (value < minValue)
            value = minValue;
        else if (value > maxValue)
            value = maxValue;
    }
}

void BaseProgressBarNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    if (!source || source == this)
        return;
    ControlNode::copyFrom(source, manager);
    const BaseProgressBarNode* bar = nodeCast<BaseProgressBarNode>(source);
    if (!bar)
        return;
    minValue = bar->minValue;
    maxValue = bar->maxValue;
    value = bar->value;
}

} // namespace corvado
