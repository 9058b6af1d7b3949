#pragma once
// A decoration that keeps one bird circling around the node: a copy of a
// template's "Body", placed by the sum of two elliptic motions, facing one of
// eight directions and flapping every 4 to 7 s. The bird is an internal child
// (never saved or copied); a new template, a scene activation or a template
// change builds it anew at the next render registration. Created by class
// name from documents; owned by its parent; main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimerCallback.h"
#include "game/nodes/GameNodeTypes.h"

namespace quorvane {

class GCircularBirdNode : public corvado::TNodeClass<GCircularBirdNode, corvado::BaseNode, EGT_CIRCULAR_BIRD_NODE>,
                          public corvado::CTimerCallback {
public:
    static const wchar_t* staticClassName() { return L"GCircularBirdNode"; }
    static constexpr corvado::u32 periodMs = 30;
    static constexpr corvado::f32 defaultAngularVelocity = 5.f;

    GCircularBirdNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode,
                      corvado::SceneManager* manager);

    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }
    // BaseNode's copy (which takes the template, the sizes and the
    // velocities), then the angles from a circular bird; the copy builds its
    // own bird. The bird is never saved.
    void copyFrom(const corvado::BaseNode* source, corvado::SceneManager* manager) override;

    // Looks the template's "Body" up in the scene manager's template
    // collection and takes the timer out of its manager, so that the next
    // render registration builds the bird again.
    void setBirdTemplateID(corvado::CStringId id);
    corvado::CStringId getBirdTemplateID() const { return BirdTemplateID; }

    // BaseNode's registration; then, while the timer is in no manager and a
    // template body is held: the old bird detached, a new one cloned, the
    // angles drawn, the bird placed and the timer in the scene's timers manager.
    void registerForRender(corvado::RenderList* list) override;
    // Moves and turns the bird, keeping a running flap going across a turn,
    // and flaps when the flap timer runs out. False, leaving the manager,
    // once the bird is no longer this node's child.
    bool onTimer(corvado::u32 periodMs) override;

    // Both rebuild the bird (setBirdTemplateID with the current id); not consumed.
    bool onSceneActivated(corvado::CEventSceneActivated* msg) override;
    bool onTemplatesChanged(corvado::CEventTemplatesChanged* msg) override;

    // The bird now flying; null before the first build.
    corvado::BaseNode* getBird() const { return bird.get(); }
    corvado::BaseNode* getBirdTemplateBody() const { return birdTemplateBody.get(); }

    corvado::CStringId BirdTemplateID;
    corvado::u32 flapTimer;
    corvado::CStringId directionState;
    corvado::core::vector2df Ellipse1Size;
    corvado::core::vector2df Ellipse2Size;
    // Degrees.
    corvado::f32 angle1;
    corvado::f32 angle2;
    // Degrees per second.
    corvado::f32 AngularVelocity1;
    corvado::f32 AngularVelocity2;

private:
    void placeBird();

    corvado::CSharedRef<corvado::BaseNode> birdTemplateBody;
    corvado::CSharedRef<corvado::BaseNode> bird;
};

} // namespace quorvane
