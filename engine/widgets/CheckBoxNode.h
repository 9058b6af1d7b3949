#pragma once
// A button with a checked flag: a click toggles it and tells the parent
// (EET_VALUE_CHANGED); while checked, the template's children show the eight
// check states ("NormalCheck", "FocusCheckHover", ...) with their own
// fallbacks, while unchecked the ordinary control states. Owned by its parent;
// main thread only.
#include "engine/widgets/ButtonNode.h"

namespace corvado {

class CheckBoxNode : public TNodeClass<CheckBoxNode, ButtonNode, ENT_CHECK_BOX_NODE> {
public:
    static const wchar_t* staticClassName() { return L"CheckBoxNode"; }

    CheckBoxNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // The check states a child lacks, mapped to simpler ones; every other
    // name goes on to ControlNode's fallbacks.
    static CStringId resolveFallbackState(CStringId state);
    // The state the children show for these conditions.
    static CStringId selectCheckState(bool checked, bool enabled, bool focused, bool hovered);

    // Stores the flag and shows it; posts nothing.
    void setChecked(bool checked);
    bool isChecked() const { return checkedFlag; }

    // ControlNode's click, then the flag turns over, the new state is shown and
    // EET_VALUE_CHANGED is posted to the parent. False, nothing changed, while
    // a click is still pending.
    bool click() override;
    void instantiateTemplate() override;
    // From another check box also the flag, shown at the next state update.
    void copyFrom(const BaseNode* source, SceneManager* manager) override;

    // "IsChecked" only when true.
    void getProperties(CProperties* bag) const override;
    void setProperties(CProperties* bag) override;

    // Shows the state of selectCheckState on the children.
    virtual void updateCheckState();

protected:
    // The children play "Press" through the check-box fallbacks.
    void playPressState() override;
    // A check box never plays "Pressed" while the button is held, and its
    // look follows the check-state table instead of ControlNode's choice.
    void updateVisualState() override {}
    void playPressedState() override {}
    void updateHoverVisual() override;
    // Focus changes and enabling re-select the check state.
    void updateFocusVisual() override { updateCheckState(); }

private:
    bool checkedFlag;
};

} // namespace corvado
