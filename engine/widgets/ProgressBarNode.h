#pragma once
// A progress bar drawn by its template: the parts "SlidingArea" and "Knob",
// and with KnobType 1 the knob stretched along the area in proportion to the
// value (a fill bar). Holds one reference to each bound part. Owned by its
// parent; main thread only.
#include "engine/widgets/BaseProgressBarNode.h"

namespace corvado {

class ProgressBarNode : public TNodeClass<ProgressBarNode, BaseProgressBarNode, ENT_PROGRESS_BAR_NODE> {
public:
    static const wchar_t* staticClassName() { return L"ProgressBarNode"; }

    // The knob type of a fill bar; any other value leaves the knob alone.
    static constexpr s32 fillKnobType = 1;

    ProgressBarNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);
    ~ProgressBarNode() override;

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // Stored as given; nothing is redrawn.
    void setKnobType(s32 type) { knobType = type; }
    s32 getKnobType() const { return knobType; }

    // The bound parts, lent; null while unbound.
    BaseNode* getSlidingArea() const { return slidingArea; }
    BaseNode* getKnob() const { return knob; }

    // "KnobType" when not 0.
    void getProperties(CProperties* bag) const override;
    void setProperties(CProperties* bag) override;
    void copyFrom(const BaseNode* source, SceneManager* manager) override;

    // Builds the template, binds "SlidingArea" and "Knob" among the template
    // root's direct children (any node class) and draws the bar.
    void instantiateTemplate() override;
    // With both parts bound: a fill bar's knob takes the area's position and
    // the value's share of its extent along the longer side of the area.
    void updateBar() override;

private:
    void releaseParts();

    BaseNode* slidingArea; // one reference
    BaseNode* knob;        // one reference
    s32 knobType;
};

} // namespace corvado
