/*
 * Registers the widget classes with the shared node factory, then asks it for nodes by name and
 * compares each one's type code and type name with a table. A second, short list of names must
 * give null. Registration has to come before the lookups, and both go through the same factory
 * instance.
 */
#include "engine/widgets/WidgetClasses.h"

#include "engine/core/CNodeFactory.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/SceneManager.h"

#include <gtest/gtest.h>

using namespace corvado;

// The registration the game makes at start-up: afterwards every engine node
// class is made under its name, and scene managers get message boxes.
TEST(WidgetClasses, AfterRegistrationEveryEngineNodeClassIsMadeUnderItsName)
{
    registerWidgetClasses(CNodeFactory::Instance());
    // The repeat is deliberate: all the checks below run on a factory registered twice, so a
    // second call must neither fail nor disturb the names.
    registerWidgetClasses(CNodeFactory::Instance());
    ASSERT_NE(nullptr, CNodeFactory::Instance().getMessageBoxBuilder());
    // A class added to the registration is covered here only once it has its own row.
    const struct {
        const wchar_t* name;
        s32 type;
    } classes[] = {
        {L"BaseNode", ENT_BASE_NODE},
        {L"TemplateCollectionNode", ENT_TEMPLATE_COLLECTION_NODE},
        {L"SpriteNode", ENT_SPRITE_NODE},
        {L"NineGridSpriteNode", ENT_NINE_GRID_SPRITE_NODE},
        {L"TextNode", ENT_TEXT_NODE},
        {L"ControlNode", ENT_CONTROL_NODE},
        {L"ButtonNode", ENT_BUTTON_NODE},
        {L"BackButtonNode", ENT_BACK_BUTTON_NODE},
        {L"CheckBoxNode", ENT_CHECK_BOX_NODE},
        {L"EditNode", ENT_EDIT_NODE},
        {L"ListNode", ENT_LIST_NODE},
        {L"SliderNode", ENT_SLIDER_NODE},
        {L"ProgressBarNode", ENT_PROGRESS_BAR_NODE},
        {L"SceneNode", ENT_SCENE_NODE},
        {L"TabSceneNode", ENT_TAB_SCENE_NODE},
        {L"ParticleSystemNode", ENT_PARTICLE_SYSTEM_NODE},
        {L"SoundNode", ENT_SOUND_NODE},
        {L"SpawnerNode", ENT_SPAWNER_NODE},
    };
    for (const auto& entry : classes) {
        CSharedRef<BaseNode> node(CNodeFactory::Instance().createNode(entry.name, CContentKey()));
        // Stops the test on null, since the next two checks dereference the node; those only
        // record a mismatch, so the remaining rows still run.
        ASSERT_NE(nullptr, node.get()) << core::stringc(entry.name).c_str();
        EXPECT_EQ(entry.type, node->getType()) << core::stringc(entry.name).c_str();
        // Both sides become strings, so characters are compared and not addresses.
        EXPECT_EQ(core::stringw(entry.name), core::stringw(node->getTypeName()));
    }
    // Not made by name: abstract bases, the message box and the manager.
    for (const wchar_t* name : {L"BaseProgressBarNode", L"MessageBoxNode", L"SceneManager"})
        EXPECT_EQ(nullptr, CNodeFactory::Instance().createNode(name, CContentKey())) << core::stringc(name).c_str();
}

