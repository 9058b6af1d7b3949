/*
 * Adds a checked flag to the button and turns it, together with enabled, focused and hovered, into
 * one state name for the template's children to show. Setting the flag, clicking, building the
 * template and focus changes go through updateCheckState; updateHoverVisual differs in having
 * extra names for the pointer leaving. resolveFallbackState is handed along with each state, to
 * stand in for names a child lacks. The flag is saved only when set, and a copy takes it over
 * without showing it.
 */
#include "engine/widgets/CheckBoxNode.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CProperties.h"
#include "engine/core/PropertyBinding.h"

#include <map>

namespace corvado {

namespace {

// The visual states, interned once.
struct SCheckStates {
    CStringId normalCheck{"NormalCheck"};
    CStringId focusCheck{"FocusCheck"};
    CStringId normalCheckDisable{"NormalCheckDisable"};
    CStringId focusCheckDisable{"FocusCheckDisable"};
    CStringId normalCheckHover{"NormalCheckHover"};
    CStringId normalCheckKillHover{"NormalCheckKillHover"};
    CStringId focusCheckHover{"FocusCheckHover"};
    CStringId focusCheckKillHover{"FocusCheckKillHover"};
    CStringId normal{"Normal"};
    CStringId focus{"Focus"};
    CStringId normalDisable{"NormalDisable"};
    CStringId focusDisable{"FocusDisable"};
    CStringId normalHover{"NormalHover"};
    CStringId focusHover{"FocusHover"};
    CStringId normalKillHover{"NormalKillHover"};
    CStringId focusKillHover{"FocusKillHover"};
    CStringId press{"Press"};
};

const SCheckStates& names()
{
    // Made on first use and never deleted, so the names remain usable while other static objects
    // are being destroyed.
    static const SCheckStates* const made = new SCheckStates();
    return *made;
}

} // namespace

CheckBoxNode::CheckBoxNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), checkedFlag(false)
{
    setFocusOnHover(true);
}

const CPropertyTable& CheckBoxNode::getClassPropertyTable()
{
    using C = CheckBoxNode;
    // Bound, not declared: documents hold these after ButtonNode's, which
    // that class writes itself, so this one reads, saves and copies them too.
    static const CPropertyTable& table =
        makePropertyTable(ButtonNode::getClassPropertyTable(), {bindProperty<&C::setChecked, &C::isChecked>("IsChecked")});
    return table;
}

CStringId CheckBoxNode::resolveFallbackState(CStringId state)
{
    // Each entry leads one step to a simpler state, so asking again with the result walks a chain:
    // "FocusCheckDisable" gives "FocusCheck", which gives "NormalCheck". "FocusCheckHover" gives
    // up the focus and keeps the hover. "NormalCheck" has no entry here and goes on to
    // ControlNode.
    static const std::map<CStringId, CStringId>& fallbacks = *new std::map<CStringId, CStringId>([] {
        const SCheckStates& n = names();
        return std::map<CStringId, CStringId>{
            {n.focusCheck, n.normalCheck},
            {n.normalCheckDisable, n.normalCheck},
            {n.focusCheckDisable, n.focusCheck},
            {n.normalCheckHover, n.normalCheck},
            {n.normalCheckKillHover, n.normalCheck},
            {n.focusCheckHover, n.normalCheckHover},
            {n.focusCheckKillHover, n.focusCheck},
        };
    }());
    const auto found = fallbacks.find(state);
    if (found != fallbacks.end())
        return found->second;
    return ControlNode::resolveFallbackState(state);
}

// Disabled outranks hovered: a box that is checked, disabled, focused and hovered gives
// "FocusCheckDisable", with the hover ignored.
CStringId CheckBoxNode::selectCheckState(bool checked, bool enabled, bool focused, bool hovered)
{
    const SCheckStates& n = names();
    if (checked) {
        if (!enabled)
            return focused ? n.focusCheckDisable : n.normalCheckDisable;
        if (focused)
            return hovered ? n.focusCheckHover : n.focusCheck;
        return hovered ? n.normalCheckHover : n.normalCheck;
    }
    if (!enabled)
        return focused ? n.focusDisable : n.normalDisable;
    if (focused)
        return hovered ? n.focusHover : n.focus;
    return hovered ? n.normalHover : n.normal;
}

void CheckBoxNode::setChecked(bool checked)
{
    checkedFlag = checked;
    updateCheckState();
}

bool CheckBoxNode::click()
{
    if (!ControlNode::click())
        return false;
    // The flag is turned and shown before the event is posted, so a handler that asks isChecked
    // gets the new value.
    checkedFlag = !checkedFlag;
    updateCheckState();
    CSharedRef<CEventValueChanged> changed(new CEventValueChanged(this));
    postToParent(EDM_SELF_THEN_PARENTS, changed.get());
    return true;
}

void CheckBoxNode::instantiateTemplate()
{
    if (!getSceneManager())
        return;
    // The base class builds the template first, because the state is set on the children that come
    // from it.
    ButtonNode::instantiateTemplate();
    updateCheckState();
}

void CheckBoxNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    if (!source || source == this)
        return;
    ButtonNode::copyFrom(source, manager);
    // Taken over after the base copy, so a state chosen during that copy still goes by this box's
    // old flag.
    if (const CheckBoxNode* box = nodeCast<CheckBoxNode>(source))
        checkedFlag = box->checkedFlag;
}

void CheckBoxNode::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    ButtonNode::getProperties(bag);
    if (checkedFlag)
        bag->addBool("IsChecked", true);
}

void CheckBoxNode::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    ButtonNode::setProperties(bag);
    // A missing key leaves the flag as it is, which for a newly made box means unchecked.
    if (bag->indexOf("IsChecked") >= 0)
        setChecked(propertyAsBool(bag->get("IsChecked")));
}

void CheckBoxNode::playPressState()
{
    // The same state serves checked and unchecked boxes.
    setChildrenState(names().press, &CheckBoxNode::resolveFallbackState);
}

void CheckBoxNode::updateHoverVisual()
{
    // A disabled box keeps the look it has; the states chosen below are those of an enabled one,
    // hence the fixed true passed for enabled.
    if (!isEnabled())
        return;
    const SCheckStates& n = names();
    const bool focused = isFocused();
    CStringId state;
    if (isHovered()) {
        state = selectCheckState(checkedFlag, true, focused, true);
    } else if (checkedFlag) {
        // Leaving has names of its own, which selectCheckState does not return. A checked, focused
        // box shows "FocusCheckKillHover" when the pointer goes, with "FocusCheck" as its
        // fallback.
        state = focused ? n.focusCheckKillHover : n.normalCheckKillHover;
    } else {
        state = focused ? n.focusKillHover : n.normalKillHover;
    }
    setChildrenState(state, &CheckBoxNode::resolveFallbackState);
}

void CheckBoxNode::updateCheckState()
{
    setChildrenState(selectCheckState(checkedFlag, isEnabled(), isFocused(), isHovered()),
                     &CheckBoxNode::resolveFallbackState);
}

} // namespace corvado
