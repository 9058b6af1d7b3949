/*
 * Drifts a wave node, fades it near the end of a limited life and makes its star child blink now
 * and then. onLoaded binds the two children, and the later steps do without either one that was
 * not found. setUp gives the wave a random phase and sets the first blink; each tick then moves
 * the node, spends the lifetime and counts down to the next blink. The two countdowns are
 * independent and both run in milliseconds.
 */
#include "game/nodes/GLakeWaveNode.h"

#include "engine/core/Base.h"
#include "engine/core/CRandom.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/State.h"

#include <cmath>

namespace quorvane {

using namespace corvado;

namespace {

const core::vector2df defaultBlinkRange(5000.f, 10000.f);
constexpr s32 defaultLifeTime = -1;

} // namespace

GLakeWaveNode::GLakeWaveNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, 60), starBlinkRange(defaultBlinkRange), lifeTime(defaultLifeTime),
      blinkTimer(0)
{
}

const CPropertyTable& GLakeWaveNode::getClassPropertyTable()
{
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        declareField<&GLakeWaveNode::starBlinkRange>("StarBlinkRange", defaultBlinkRange),
        declareField<&GLakeWaveNode::velocity>("Velocity", {}),
        declareField<&GLakeWaveNode::lifeTime>("LifeTime", defaultLifeTime),
    });
    return table;
}

void GLakeWaveNode::onLoaded()
{
    wave = CSharedRef<BaseNode>::share(findChild(CStringId("Wave"), 1));
    star = CSharedRef<BaseNode>::share(findChild(CStringId("Star"), 1));
}

void GLakeWaveNode::setUp()
{
    CRandom& random = CRandom::Instance();
    if (wave) {
        static const CStringId normal("Normal");
        wave->setState(normal, nullptr);
        State* state = wave->getCurrentState();
        Base* animator = state && state->getAnimatorCount() > 0 ? state->getAnimator(0) : nullptr;
        // Requiring a duration above 1 also keeps the modulo from dividing by zero. A duration of
        // 800 gives a start time from 0 to 799.
        if (animator && animator->getType() == EAT_KEY_FRAME && animator->getDuration() > 1)
            animator->setTime(static_cast<s32>(random.next() % static_cast<u32>(animator->getDuration())), true);
    }
    // The first wait runs from 500 ms to the range's maximum and ignores its minimum: with the
    // default 10000, a draw of 0.5 gives 5250 ms.
    blinkTimer = saturatedToS32(500.0 + (static_cast<f64>(starBlinkRange.Y) - 500.0) * random.nextFloat());
    if (star)
        star->setVisible(false);
}

bool GLakeWaveNode::tick(u32 periodMs)
{
    setPosition(getPosition() + velocity * (periodMs / 1000.f));
    const s32 period = static_cast<s32>(periodMs);
    if (lifeTime > 0) {
        // Tested before the subtraction, so a positive lifetime never counts down to 0, the value
        // that would mean forever.
        if (lifeTime <= period) {
            if (star)
                star->stopAllStates(false);
            removeSelf();
            return false;
        }
        lifeTime -= period;
        if (lifeTime < fadeMs) {
            // Share of the fade already done: with 375 ms left it is 0.75, and the alpha becomes
            // 255 * 0.25 rounded, 64.
            const f64 f = static_cast<f64>(fadeMs - lifeTime) / fadeMs;
            setTintColor(video::SColor(static_cast<u32>(std::floor(255.0 * (1.0 - f) + 0.5)), 255, 255, 255));
        }
    }
    if (star) {
        if (blinkTimer > period) {
            blinkTimer -= period;
        } else {
            static const CStringId blink("Blink");
            CRandom& random = CRandom::Instance();
            star->setVisible(true);
            star->setState(blink, nullptr);
            const f32 x = random.nextFloatRange(0.f, getBounds().X);
            const f32 y = random.nextFloatRange(0.f, getBounds().Y);
            star->setPosition(core::vector3df(x, y, 1.f));
            // The new wait is added to what was left of the old one: 20 ms left and a draw of 7000
            // give 7020.
            blinkTimer = saturatedToS32(static_cast<f64>(blinkTimer) + drawInRange(starBlinkRange));
        }
    }
    return true;
}

} // namespace quorvane
