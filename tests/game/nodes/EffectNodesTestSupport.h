#pragma once
// The effect node tests' stage: a root on a stepped timers manager, so that
// effect nodes placed under it start at their first registration and tick
// when the test updates the clock; a node that keeps the names of the states
// it is asked to enter; and the live effect nodes of the counted classes, so
// that a test sees when each is freed.
#include "engine/core/BaseNode.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/RenderList.h"
#include "game/nodes/GEffectNode.h"

#include <set>
#include <string>
#include <vector>

namespace quorvane {
namespace testing {

// Keeps the names of the states it is asked to enter and never reports an end.
class EffectStateJournal : public corvado::TNodeClass<EffectStateJournal, corvado::BaseNode, corvado::ENT_GAME + 931> {
public:
    static const wchar_t* staticClassName() { return L"EffectStateJournal"; }
    using TNodeClass::TNodeClass;
    void setState(corvado::CStringId state, StateResolver, corvado::CStringId) override
    {
        states.push_back(state.getString().c_str());
    }
    std::vector<std::string> states;
};

// The effect nodes alive now, of the Counted classes.
inline std::set<const corvado::BaseNode*>& liveEffects()
{
    static std::set<const corvado::BaseNode*> nodes;
    return nodes;
}

// An effect class that joins liveEffects while it lives, its clones too.
template <class Effect>
class Counted : public Effect {
public:
    Counted(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager)
        : Effect(key, parentNode, manager)
    {
        liveEffects().insert(this);
    }
    ~Counted() override { liveEffects().erase(this); }
    corvado::BaseNode* clone(corvado::BaseNode* parentNode, corvado::SceneManager* manager) const override
    {
        corvado::SceneManager* used = this->cloneManager(manager);
        return this->finishClone(new Counted(this->getContentKey(), parentNode, used), parentNode, used);
    }
    // How many ticks ran, and how many after the node had left its parent.
    bool onTimer(corvado::u32 periodMs) override
    {
        ++ticks;
        if (!this->getParent())
            ++ticksWithoutParent;
        return Effect::onTimer(periodMs);
    }
    corvado::u32 ticks = 0;
    corvado::u32 ticksWithoutParent = 0;
};

template <class Node>
corvado::BaseNode* createCounted(const corvado::CContentKey& key)
{
    return new Node(key, nullptr, nullptr);
}

class EffectStage {
public:
    EffectStage() : clock(new corvado::CTimersManager()), root(new corvado::BaseNode(corvado::CContentKey()))
    {
        root->setStateClock(clock.get());
    }
    ~EffectStage()
    {
        root->removeAllChildren();
        clock = corvado::CSharedRef<corvado::CTimersManager>();
    }

    // A new node under the root, held by the root and by the answer.
    template <class Node>
    corvado::CSharedRef<Node> place(const corvado::core::vector3df& position = corvado::core::vector3df(100.f, 200.f, 0.f))
    {
        corvado::CSharedRef<Node> node(new Node(corvado::CContentKey(), root.get(), nullptr));
        node->setPosition(position);
        return node;
    }
    // One render registration of the whole tree.
    void show()
    {
        corvado::RenderList list;
        root->updateAbsoluteTransform();
        root->updateAbsoluteColor();
        root->registerForRender(&list);
    }
    void step(corvado::u32 ms, corvado::u32 times = 1)
    {
        for (corvado::u32 i = 0; i < times; ++i)
            clock->update(ms);
    }
    bool holds(const corvado::BaseNode* node) const { return node && node->getParent() == root.get(); }

    corvado::CSharedRef<corvado::CTimersManager> clock;
    corvado::CSharedRef<corvado::BaseNode> root;
};

} // namespace testing
} // namespace quorvane
