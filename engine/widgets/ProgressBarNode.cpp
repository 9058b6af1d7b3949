#include "engine/widgets/ProgressBarNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/PropertyBinding.h"

namespace corvado {

namespace {

// The direct child of root named partName, grabbed; null when there is none.
BaseNode* bindPart(BaseNode* root, CStringId partName)
{
    BaseNode* part = root ? root->findChild(partName, 1) : nullptr;
    if (part)
        part->grab();
    return part;
}

} // namespace

ProgressBarNode::ProgressBarNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), slidingArea(nullptr), knob(nullptr), knobType(0)
{
}

ProgressBarNode::~ProgressBarNode()
{
    releaseParts();
}

const CPropertyTable& ProgressBarNode::getClassPropertyTable()
{
    // Bound, not declared: documents hold these after BaseProgressBarNode's, which
    // that class writes itself, so this one reads, saves and copies them too.
    static const CPropertyTable& table =
        makePropertyTable(BaseProgressBarNode::getClassPropertyTable(),
                          {bindProperty<&ProgressBarNode::setKnobType, &ProgressBarNode::getKnobType>("KnobType")});
    return table;
}

void ProgressBarNode::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    BaseProgressBarNode::getProperties(bag);
    if (knobType != 0)
        bag->addInt("KnobType", knobType);
}

void ProgressBarNode::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    BaseProgressBarNode::setProperties(bag);
    if (bag->indexOf("KnobType") >= 0)
        knobType = propertyAsInt(bag->get("KnobType"));
}

void ProgressBarNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    if (!source || source == this)
        return;
    BaseProgressBarNode::copyFrom(source, manager);
    if (const ProgressBarNode* bar = nodeCast<ProgressBarNode>(source))
        knobType = bar->knobType;
}

void ProgressBarNode::releaseParts()
{
    if (slidingArea)
        slidingArea->drop();
    if (knob)
        knob->drop();
    slidingArea = nullptr;
    knob = nullptr;
}

void ProgressBarNode::instantiateTemplate()
{
    if (!getSceneManager())
        return;
    ControlNode::instantiateTemplate();
    releaseParts();
    static const CStringId slidingAreaName("SlidingArea");
    static const CStringId knobName("Knob");
    BaseNode* root = getTemplateRoot();
    slidingArea = bindPart(root, slidingAreaName);
    knob = bindPart(root, knobName);
    updateBar();
}

void ProgressBarNode::updateBar()
{
    if (!slidingArea || !knob)
        return;
    const f32 fraction = getFraction();
    const core::vector3df& areaBounds = slidingArea->getBounds();
    const core::vector3df& areaPosition = slidingArea->getPosition();
    const bool horizontal = areaBounds.Y <= areaBounds.X;
    core::vector3df knobPosition = knob->getPosition();
    if (knobType == fillKnobType) {
        core::vector3df knobBounds = knob->getBounds();
        if (horizontal) {
            knobBounds.X = fraction * areaBounds.X;
            knobPosition.X = areaPosition.X;
        } else {
            knobBounds.Y = fraction * areaBounds.Y;
            knobPosition.Y = areaPosition.Y;
        }
        knob->setBounds(knobBounds);
    }
    // Written back in every case: setPosition marks the knob's transform for update.
    knob->setPosition(knobPosition);
    // An unchanged position marks nothing; a sprite knob lays out its picture
    // for the new bounds only when its transform is brought up to date.
    knob->updateAbsoluteTransform();
}

} // namespace corvado
