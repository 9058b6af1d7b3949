#pragma once
// A control holding a float value in a range that the player changes by
// dragging or clicking on the template's "SlidingArea", with its "PrevButton"
// and "NextButton" parts and with the keys; the "Knob" part shows the value.
// Also the scroll bar of ListNode, which sets its range, value and page extent.
// Player changes are posted to the parent as EET_VALUE_CHANGED; changes made by
// code are not. Holds one reference to each bound part. Owned by its parent;
// main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/ControlNode.h"
#include "engine/widgets/CStepButtons.h"

namespace corvado {

class CEventControlClickNotify;
class CEventControlClickedNotify;

class SliderNode : public TNodeClass<SliderNode, ControlNode, ENT_SLIDER_NODE> {
public:
    static const wchar_t* staticClassName() { return L"SliderNode"; }

    enum EKnobType : s32 {
        // The knob keeps its size and moves along the track.
        EKT_MOVING = 0,
        // The knob grows from the track's start to the value.
        EKT_FILL = 1,
        // A scroll thumb as long as the page extent (at least 25 units).
        EKT_THUMB = 2,
    };

    // Range 0..100, value 50, step 5, moving knob, no page extent.
    SliderNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // Ignored unless v is below MaxValue; the value is raised into the range.
    void setMinValue(f32 v);
    // Ignored unless v is above MinValue; the value is lowered into the range.
    void setMaxValue(f32 v);
    // Clamped to the range; the knob follows. Posts nothing.
    void setValue(f32 v);
    f32 getValue() const { return value; }
    f32 getMinValue() const { return minValue; }
    f32 getMaxValue() const { return maxValue; }
    // The part of the range visible at once (a list's page); never saved.
    void setPageSize(f32 extent);
    f32 getPageSize() const { return pageSize; }
    void setDeltaValue(f32 step) { deltaValue = step; }
    f32 getDeltaValue() const { return deltaValue; }
    // EKnobType; other values leave the knob alone.
    void setKnobType(s32 type) { knobType = type; }
    s32 getKnobType() const { return knobType; }

    // Whether the track runs across (its height at most its width); a slider
    // without a track counts as horizontal.
    bool isHorizontal() const;

    // Moves and sizes the knob for the value. Nothing without track and knob.
    void placeKnob();
    // The value under a pointer position (screen units): nothing without
    // track and knob, or when the point lies outside the track (edges count
    // as inside).
    void setValueFromPoint(s32 x, s32 y);

    // The bound parts, lent; null while unbound.
    BaseNode* getSlidingArea() const { return slidingArea.get(); }
    BaseNode* getKnob() const { return knob.get(); }
    BaseNode* getNextButton() const { return stepButtons.getNext(); }
    BaseNode* getPrevButton() const { return stepButtons.getPrev(); }

    // Builds the template, binds the four parts among the template root's
    // direct children and places the knob.
    void instantiateTemplate() override;
    // From another slider also its range, value, step and knob type.
    void copyFrom(const BaseNode* source, SceneManager* manager) override;

    // Each value only when it differs from its default.
    void getProperties(CProperties* bag) const override;
    // Each value present; a loaded value is clamped into the loaded range.
    void setProperties(CProperties* bag) override;

    static const CMessageMap& getMessageMap();
    bool handleMessage(CEvent* msg) override { return handleWithMap(getMessageMap(), msg); }
    // Children first; what none took goes to the prev and next buttons and
    // the knob. The knob's answer for moves and presses is not reported, so
    // the slider's own handlers still see them.
    bool sendToChildren(s32 mode, CEvent* msg) override;

    // A press takes the value from the pointer; a move does while pressed.
    bool onMouseMove(CEventMouseMove* msg) override;
    bool onMouseButtonDown(CEventLeftButtonDown* msg) override;
    // End, Home and the arrows along the track; others to focus navigation.
    bool onKeyDown(CEventKeyDown* msg) override;
    // Not consumed.
    virtual bool onClick(CEventControlClickNotify* msg);
    // The step buttons' finished clicks step the value; not consumed, so
    // the scene still sees them.
    virtual bool onClicked(CEventControlClickedNotify* msg);

private:
    // Posts EET_VALUE_CHANGED to the parent when the value is no longer before.
    void reportChange(f32 before);
    // Clamped into the range, without placing the knob.
    f32 clampToRange(f32 v) const;
    // The page extent as a part of the range, capped at 1; 0 for an empty range.
    f32 pageFraction() const;

    CSharedRef<BaseNode> slidingArea;
    CSharedRef<BaseNode> knob;
    CStepButtons stepButtons;
    f32 minValue;
    f32 maxValue;
    f32 value;
    f32 pageSize;
    f32 deltaValue;
    s32 knobType;
};

} // namespace corvado
