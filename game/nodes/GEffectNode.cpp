/*
 * Gives timed effects their common start, tick and removal, with helpers that turn ranges into
 * random values and remaining life into opacity. registerForRender starts the effect and the clock
 * then drives the subclass's tick through onTimer. Once tick returns false and the timer is off
 * its clock, a later registration runs setUp again if mayStart allows it.
 */
#include "game/nodes/GEffectNode.h"

#include "engine/core/CRandom.h"
#include "engine/core/CTimersManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

using namespace corvado;

s32 saturatedToS32(f64 value)
{
    // Without this test NaN would come out as the highest s32, because std::min keeps its first
    // argument when the comparison fails.
    if (std::isnan(value))
        return 0;
    constexpr f64 lowest = std::numeric_limits<s32>::min();
    constexpr f64 highest = std::numeric_limits<s32>::max();
    // Clamped before the cast, which is undefined for values out of range: -2.7 gives -2, and
    // 3000000000 gives 2147483647.
    return static_cast<s32>(std::max(lowest, std::min(highest, std::trunc(value))));
}

f32 drawInRange(const core::vector2df& range)
{
    return CRandom::Instance().nextFloatRange(range.X, range.Y);
}

s32 drawWholeMs(const core::vector2df& range)
{
    const s32 least = saturatedToS32(range.X);
    const s32 most = saturatedToS32(range.Y);
    if (most <= least)
        return least;
    // Drawn as nextRange draws, over the span, so that negative bounds count too.
    const u32 span = static_cast<u32>(static_cast<s64>(most) - least);
    // Added in s64 because the offset can exceed s32: from -2000000000 to 2000000000 the span is
    // 4000000000, though the sum fits again.
    return static_cast<s32>(least + static_cast<s64>(CRandom::Instance().nextRange(0, span)));
}

s32 lifeLessDraw(s32 life, const core::vector2df& range)
{
    return saturatedToS32(static_cast<f64>(life) - drawWholeMs(range));
}

u32 fadeAlpha(s32 remainingMs)
{
    // 500 ms gives 127.5 + 0.5, so 128; a negative time is clamped to 0.
    const f64 alpha = std::floor(remainingMs / 1000.0 * 255.0 + 0.5);
    return static_cast<u32>(std::clamp(alpha, 0.0, 255.0));
}

void setTintAlpha(BaseNode& node, u32 alpha)
{
    video::SColor tint = node.getTintColor();
    tint.setAlpha(alpha);
    node.setTintColor(tint);
}

GEffectNode::GEffectNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager, u32 periodMs)
    : BaseNode(key, parentNode, manager)
{
    setPeriodMs(periodMs);
}

void GEffectNode::registerForRender(RenderList* list)
{
    if (!isVisible())
        return;
    BaseNode::registerForRender(list);
    if (getManager() || !mayStart())
        return;
    CTimersManager* clock = getStateClock();
    if (!clock)
        return;
    // Comes before joining, so that no tick can run on values not yet drawn, and after the clock
    // check, so that a node without a clock draws nothing.
    setUp();
    setManager(clock);
    afterJoining();
}

bool GEffectNode::onTimer(u32 periodMs)
{
    // A removal from inside the tick waits for its end; the clock's own
    // reference keeps the node until its update sweeps it.
    const CCallbackScope scope(this);
    return tick(periodMs);
}

void GEffectNode::removeSelf()
{
    if (BaseNode* parent = getParent())
        parent->removeChild(this);
}

} // namespace quorvane
