/*
 * Keeps a float value inside a range, shows it as the position and length of a knob on a track,
 * and turns pointer positions back into values. The setters of range, value and page extent store
 * what they accept and call placeKnob; the input handlers note the old value, change it and let
 * reportChange post an event if it differs. placeKnob and setValueFromPoint use the same page
 * fraction and knob length, so their formulas must change together. Both do nothing until
 * instantiateTemplate has bound the track and the knob.
 */
#include "engine/widgets/SliderNode.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/CProperties.h"
#include "engine/core/PropertyBinding.h"

#include <algorithm>

namespace corvado {

namespace {

// The smallest length of a scroll thumb, so that a long list keeps a grip.
constexpr f32 minimumThumb = 25.f;

// Used by the constructor and by getProperties, which leaves out a value equal to its default.
// Changing one therefore changes what a saved document without that entry means.
constexpr f32 defaultMin = 0.f;
constexpr f32 defaultMax = 100.f;
constexpr f32 defaultValue = 50.f;
constexpr f32 defaultDelta = 5.f;

// Looks only among the direct children of root, so a part nested deeper stays unbound. root must
// not be null.
CSharedRef<BaseNode> bindPart(BaseNode* root, const char* partName)
{
    return CSharedRef<BaseNode>::share(root->findChild(CStringId(partName), 1));
}

// With setAlong, lets the knob code be written once for both directions: X for a horizontal track,
// Y for a vertical one.
f32 along(const core::vector3df& v, bool horizontal)
{
    return horizontal ? v.X : v.Y;
}

void setAlong(core::vector3df& v, bool horizontal, f32 amount)
{
    (horizontal ? v.X : v.Y) = amount;
}

} // namespace

SliderNode::SliderNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), minValue(defaultMin), maxValue(defaultMax), value(defaultValue),
      pageSize(0.f), deltaValue(defaultDelta), knobType(EKT_MOVING)
{
    placeKnob();
}

const CPropertyTable& SliderNode::getClassPropertyTable()
{
    using S = SliderNode;
    // Bound, not declared: a copy takes these once ControlNode's copy has
    // rebuilt the template root (after the declared entries), so the class
    // reads, saves and copies them itself.
    static const CPropertyTable& table = makePropertyTable(ControlNode::getClassPropertyTable(), {
        bindProperty<&S::setMinValue, &S::getMinValue>("MinValue"),
        bindProperty<&S::setMaxValue, &S::getMaxValue>("MaxValue"),
        bindProperty<&S::setValue, &S::getValue>("Value"),
        bindProperty<&S::setDeltaValue, &S::getDeltaValue>("DeltaValue"),
        bindProperty<&S::setKnobType, &S::getKnobType>("KnobType"),
    });
    return table;
}

// ---- Value ----------------------------------------------------------------------

f32 SliderNode::clampToRange(f32 v) const
{
    // The lower end is applied last and so wins in a reversed range: with 10 and 5 as ends, 7
    // becomes 5 and then 10. NaN comes out as minValue.
    return std::max(minValue, std::min(v, maxValue));
}

void SliderNode::setMinValue(f32 v)
{
    // Written as a negation so that NaN is refused along with equal or larger values. To move the
    // range 0..100 to 200..300 the maximum must be set first, since 200 is not below 100.
    if (!(v < maxValue))
        return;
    minValue = v;
    if (value < minValue)
        value = minValue;
    placeKnob();
}

void SliderNode::setMaxValue(f32 v)
{
    // The mirror case: moving 0..100 down to -300..-200 needs the minimum set first.
    if (!(v > minValue))
        return;
    maxValue = v;
    if (value > maxValue)
        value = maxValue;
    placeKnob();
}

void SliderNode::setValue(f32 v)
{
    value = clampToRange(v);
    placeKnob();
}

void SliderNode::setPageSize(f32 extent)
{
    pageSize = extent;
    placeKnob();
}

void SliderNode::reportChange(f32 before)
{
    // An exact comparison is enough, because before is a plain copy of the value. A drag that
    // clamps to the same end again posts nothing.
    if (value == before)
        return;
    CSharedRef<CEventValueChanged> changed(new CEventValueChanged(this));
    postToParent(EDM_SELF_THEN_PARENTS, changed.get());
}

// ---- Knob -----------------------------------------------------------------------

bool SliderNode::isHorizontal() const
{
    if (!slidingArea)
        return true;
    const core::vector3df& size = slidingArea->getBounds();
    return size.Y <= size.X;
}

f32 SliderNode::pageFraction() const
{
    // Keeps the division below from an empty or reversed range. A page of 25 in 0..100 gives 0.25,
    // and one of 150 is capped at 1.
    if (!(maxValue > minValue))
        return 0.f;
    return std::min(1.f, pageSize / (maxValue - minValue));
}

void SliderNode::placeKnob()
{
    if (!slidingArea || !knob)
        return;
    const bool horizontal = isHorizontal();
    // The value's share of the range: 50 in 0..100 gives 0.5. An empty range gives 0, which avoids
    // a division by zero.
    const f32 c = maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0.f;
    const f32 d = pageFraction();
    const f32 start = along(slidingArea->getPosition(), horizontal);
    const f32 track = along(slidingArea->getBounds(), horizontal);
    // Position and size are taken as copies, so the coordinates across the track go back
    // unchanged.
    core::vector3df position = knob->getPosition();
    core::vector3df size = knob->getBounds();
    const f32 knobLength = along(size, horizontal);

    switch (knobType) {
    // Dividing by 1 - d makes the last full page end at the track's end. With start 10, track 200,
    // knob 20 and a page of 25 in 0..100, value 75 gives 10 + 180 * 0.75 / 0.75 = 190, so the knob
    // ends at 210. At d = 1 the division would be by zero.
    case EKT_MOVING:
        // A page covering the whole range leaves the knob at the start.
        setAlong(position, horizontal, d == 1.f ? start : start + (track - knobLength) * c / (1.f - d));
        break;
    // On a track of 200, value 25 in 0..100 gives a knob 50 long.
    case EKT_FILL:
        setAlong(size, horizontal, track * c);
        setAlong(position, horizontal, start);
        break;
    // On a track of 200, a page of 25 in 0..100 gives a thumb 50 long, and value 75 puts it 150
    // past the start. A page of 10 would give 20, which is raised to 25.
    case EKT_THUMB:
        setAlong(size, horizontal, std::max(d * track, minimumThumb));
        setAlong(position, horizontal, start + c * track);
        break;
    // Leaves before the two setters below, so an unknown type changes neither position nor size.
    default:
        return;
    }
    knob->setPosition(position);
    knob->setBounds(size);
}

// Maps the pointer into the track's own space, finds the value for that spot and hands it to
// setValue, which clamps it and moves the knob. Callers compare the value before and after to
// learn whether it changed.
void SliderNode::setValueFromPoint(s32 x, s32 y)
{
    if (!slidingArea || !knob)
        return;
    // The inverse below needs the current transform; a stale one would map the pointer to where
    // the track used to be.
    if (slidingArea->isTransformDirty())
        slidingArea->updateAbsoluteTransform();
    if (slidingArea->isColorDirty())
        slidingArea->updateAbsoluteColor();
    core::matrix4 inverse;
    // A transform without an inverse, such as a scale of zero, leaves the value alone.
    if (!slidingArea->getAbsoluteTransform().getInverse(inverse))
        return;
    core::vector3df local(static_cast<f32>(x), static_cast<f32>(y), 0.f);
    inverse.transformVect(local);
    const core::vector3df& area = slidingArea->getBounds();
    if (local.X < 0.f || local.X > area.X || local.Y < 0.f || local.Y > area.Y)
        return;

    const bool horizontal = isHorizontal();
    const f32 p = along(local, horizontal);
    const f32 track = along(area, horizontal);
    const f32 knobLength = along(knob->getBounds(), horizontal);
    const f32 d = pageFraction();
    // Starts from the present value, so an unknown knob type or a fill track of no length keeps
    // it.
    f32 next = value;
    switch (knobType) {
    case EKT_MOVING:
    case EKT_THUMB: {
        // The pointer is taken as the middle of the knob. With track 200, knob 20 and no page, a
        // pointer at 100 gives e = 90 and room = 180, so f = 0.5 and the value is 50 in 0..100. A
        // pointer within the first half knob length gives the minimum.
        const f32 e = p - knobLength / 2.f;
        const f32 room = track - knobLength;
        f32 f = 0.f;
        if (e > 0.f) {
            if (e >= room)
                f = 1.f;
            else if (room != 0.f)
                f = e * (1.f - d) / room;
        }
        next = minValue + (maxValue - minValue) * f;
        break;
    }
    case EKT_FILL:
        if (track > 0.f)
            next = minValue + (p / track) * (maxValue - minValue);
        if (next < minValue)
            next = minValue;
        // Keeps a full page after the value: with a page of 25 in 0..100 the highest result is 75.
        // A page longer than the range pushes next below the minimum, which the clamp in setValue
        // puts right.
        if (next + pageSize > maxValue)
            next = maxValue - pageSize;
        break;
    default:
        break;
    }
    setValue(next);
}

// ---- Template -------------------------------------------------------------------

void SliderNode::instantiateTemplate()
{
    if (!getSceneManager())
        return;
    ControlNode::instantiateTemplate();
    // Cleared after the rebuild, so that parts of the former template are not kept when there is
    // no new root.
    slidingArea = CSharedRef<BaseNode>();
    knob = CSharedRef<BaseNode>();
    BaseNode* root = getTemplateRoot();
    stepButtons.bind(root);
    if (root) {
        slidingArea = bindPart(root, "SlidingArea");
        knob = bindPart(root, "Knob");
    }
    placeKnob();
}

void SliderNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    if (!source || source == this)
        return;
    ControlNode::copyFrom(source, manager);
    // Assigned directly, because the setters would refuse some ranges midway: copying 200..300
    // onto 0..100 would fail at the minimum. The page extent is not copied.
    if (const SliderNode* slider = nodeCast<SliderNode>(source)) {
        minValue = slider->minValue;
        maxValue = slider->maxValue;
        value = slider->value;
        deltaValue = slider->deltaValue;
        knobType = slider->knobType;
    }
}

void SliderNode::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    ControlNode::getProperties(bag);
    if (minValue != defaultMin)
        bag->addFloat("MinValue", minValue);
    if (maxValue != defaultMax)
        bag->addFloat("MaxValue", maxValue);
    if (value != defaultValue)
        bag->addFloat("Value", value);
    if (deltaValue != defaultDelta)
        bag->addFloat("DeltaValue", deltaValue);
    if (knobType != EKT_MOVING)
        bag->addInt("KnobType", knobType);
}

void SliderNode::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    // A name missing from the bag keeps its present value, though the clamp below may still move
    // it: a bag holding only MaxValue 10 lowers a value of 50 to 10.
    ControlNode::setProperties(bag);
    // The values are taken as they stand, so that their order in the bag does
    // not matter; only the value is then brought into the range.
    if (bag->indexOf("MinValue") >= 0)
        minValue = propertyAsFloat(bag->get("MinValue"));
    if (bag->indexOf("MaxValue") >= 0)
        maxValue = propertyAsFloat(bag->get("MaxValue"));
    if (bag->indexOf("Value") >= 0)
        value = propertyAsFloat(bag->get("Value"));
    if (bag->indexOf("DeltaValue") >= 0)
        deltaValue = propertyAsFloat(bag->get("DeltaValue"));
    if (bag->indexOf("KnobType") >= 0)
        knobType = propertyAsInt(bag->get("KnobType"));
    // A document may hold a value outside its range (or a range turned
    // round); the value must still lie between the two ends.
    if (minValue <= maxValue)
        value = clampToRange(value);
    else
        value = maxValue;
    placeKnob();
}

// ---- Messages -------------------------------------------------------------------

const CMessageMap& SliderNode::getMessageMap()
{
    static const CMessageMap& map = CMessageMap::derive(ControlNode::getMessageMap())
                                        .on<&SliderNode::onClick>()
                                        .on<&SliderNode::onClicked>();
    return map;
}

bool SliderNode::sendToChildren(s32 mode, CEvent* msg)
{
    if (ControlNode::sendToChildren(mode, msg))
        return true;
    if (!msg)
        return false;
    // Keeps the slider itself alive while handlers of the buttons and the knob run.
    const CKeepAlive self(this);
    // Held: a handler may rebuild the template and so replace the parts.
    const CSharedRef<BaseNode> held = knob;
    if (stepButtons.dispatch(mode, msg))
        return true;
    if (!held)
        return false;
    const bool taken = held->dispatch(mode, msg);
    const s32 type = msg->getType();
    if (type == EET_MOUSE_MOVE || type == EET_LEFT_BUTTON_DOWN)
        return false;
    return taken;
}

bool SliderNode::onMouseMove(CEventMouseMove* msg)
{
    if (!ControlNode::onMouseMove(msg))
        return false;
    if (isPressed()) {
        // Must be read before the pointer is applied, or reportChange would find no difference.
        const f32 before = value;
        setValueFromPoint(msg->x, msg->y);
        reportChange(before);
    }
    return true;
}

bool SliderNode::onMouseButtonDown(CEventLeftButtonDown* msg)
{
    if (!ControlNode::onMouseButtonDown(msg))
        return false;
    if (!hasStoodForPress())
        return true;
    const f32 before = value;
    setValueFromPoint(msg->x, msg->y);
    reportChange(before);
    return true;
}

bool SliderNode::onKeyDown(CEventKeyDown* msg)
{
    const f32 before = value;
    const bool horizontal = isHorizontal();
    // An arrow is taken only along the track and while the value can still move that way. Left at
    // the minimum, or on a vertical track, therefore goes on to ControlNode, while Home and End
    // are taken even when nothing changes.
    bool taken = true;
    switch (msg->key) {
    case keyEnd:
        setValue(maxValue);
        break;
    case keyHome:
        setValue(minValue);
        break;
    case keyLeft:
        taken = horizontal && value > minValue;
        if (taken)
            setValue(value - deltaValue);
        break;
    case keyRight:
        // An overshooting step is clamped: 98 plus 5 in 0..100 ends at 100.
        taken = horizontal && value < maxValue;
        if (taken)
            setValue(value + deltaValue);
        break;
    case keyUp:
        taken = !horizontal && value < maxValue;
        if (taken)
            setValue(value + deltaValue);
        break;
    case keyDown:
        taken = !horizontal && value > minValue;
        if (taken)
            setValue(value - deltaValue);
        break;
    default:
        taken = false;
        break;
    }
    if (!taken)
        return ControlNode::onKeyDown(msg);
    reportChange(before);
    return true;
}

bool SliderNode::onClick(CEventControlClickNotify* msg)
{
    return false;
}

bool SliderNode::onClicked(CEventControlClickedNotify* msg)
{
    if (!msg || !msg->control)
        return false;
    const f32 before = value;
    BaseNode* sender = msg->control;
    // Negative steps down, positive steps up; 0 means the click came from some other control and
    // changes nothing.
    const s32 direction = stepButtons.stepOf(sender);
    if (direction < 0)
        value = clampToRange(value - deltaValue);
    else if (direction > 0)
        setValue(value + deltaValue);
    else
        return false;
    placeKnob();
    reportChange(before);
    return false;
}

} // namespace corvado
