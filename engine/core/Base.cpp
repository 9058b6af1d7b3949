/*
 * Shared groundwork of the animators: start puts one on a clock and stop takes it off, and the end
 * is reported through notifyListener to the State that listens. The running flag tracks that
 * report, while the clock link tracks the scheduling, so the two can differ. Concrete animators
 * resolve their property bag once with mapBagToTarget, then pass the stored positions to
 * applyToTarget.
 */
#include "engine/core/Base.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CAnimationEvent.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CProperties.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/State.h"

namespace corvado {

Base::Base() : listener(nullptr), running(false)
{
    // Set here so that a derived constructor, which runs later, can replace it.
    setPeriodMs(defaultAnimatorPeriodMs);
}

Base::~Base() = default;

const wchar_t* Base::getTypeName() const
{
    return staticClassName();
}

const wchar_t* Base::getClassName() const
{
    return staticClassName();
}

s32 Base::getType() const
{
    return typeId;
}

bool Base::isKindOf(s32 id) const
{
    return id == typeId;
}

bool Base::start(CTimersManager* clock)
{
    setManager(clock);
    running = true;
    return true;
}

bool Base::stop(bool jumpToEnd, bool notify)
{
    if (getManager())
        setManager(nullptr);
    if (!notify)
        return false;
    running = false;
    return notifyListener(0, false);
}

bool Base::notifyListener(s32 value, bool flag)
{
    // Cleared before the message goes out: a handler that starts this animator again sets the flag
    // anew, and clearing it afterwards would lose that.
    running = false;
    State* told = listener;
    if (!told || !told->acceptsCategory(EEC_NODE))
        return false;
    // The listener's handling may release the State and with it this animator.
    CKeepAlive self(this);
    CKeepAlive heldListener(told);
    CSharedRef<CAnimationEvent> report(new CAnimationEvent(this, value, flag));
    return told->handleMessage(report.get());
}

void Base::writeOpeningElement(IXMLWriter* writer, const core::stringw& elementName,
                               const core::array<core::stringw>& extraNames,
                               const core::array<core::stringw>& extraValues) const
{
    core::array<core::stringw> names;
    core::array<core::stringw> values;
    names.push_back(L"Type");
    values.push_back(getTypeName());
    if (!name.isEmpty()) {
        names.push_back(L"Name");
        values.push_back(widenText(name.getString()));
    }
    // The shorter list sets the limit: three names with two values write two pairs.
    for (u32 i = 0; i < extraNames.size() && i < extraValues.size(); ++i) {
        names.push_back(extraNames[i]);
        values.push_back(extraValues[i]);
    }
    writer->writeElement(elementName.c_str(), false, names, values);
    writer->writeLineBreak();
}

void Base::copyBaseTo(Base& copy) const
{
    copy.name = name;
}

void Base::mapBagToTarget(const CProperties* bag, const BaseNode* target, std::vector<s32>& index)
{
    index.clear();
    if (!bag || !target)
        return;
    const CPropertyTable& table = target->getPropertyTable();
    index.reserve(bag->getCount());
    for (u32 n = 0; n < bag->getCount(); ++n) {
        const core::stringc& entryName = bag->getNameAt(n);
        s32 found = -1;
        for (u32 d = 0; d < table.size(); ++d) {
            if (table[d].name == entryName) {
                found = static_cast<s32>(d);
                break;
            }
        }
        // Pushed for misses too, so positions match the bag's: entries Position and Foo against a
        // table of Name, Visible, Position give 2 and -1.
        index.push_back(found);
    }
}

void Base::applyToTarget(BaseNode* target, s32 descriptor, const CPropertyRef& value)
{
    if (!target || descriptor < 0)
        return;
    const CPropertyTable& table = target->getPropertyTable();
    // The position may come from another target's table, so it is checked against this one;
    // entries without a setter are skipped.
    if (static_cast<u32>(descriptor) >= table.size() || !table[static_cast<u32>(descriptor)].setter)
        return;
    table[static_cast<u32>(descriptor)].setter(*target, value);
}

} // namespace corvado
