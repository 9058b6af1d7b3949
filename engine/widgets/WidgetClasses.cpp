/*
 * Registers the widget node classes with the factory it is given and supplies a message box
 * builder if that factory has none. It keeps no state of its own; everything goes into the
 * factory.
 */
#include "engine/widgets/WidgetClasses.h"

#include "engine/core/CNodeFactory.h"
#include "engine/core/CSharedRef.h"
#include "engine/widgets/BackButtonNode.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/CheckBoxNode.h"
#include "engine/widgets/EditNode.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/MessageBoxNode.h"
#include "engine/widgets/NineGridSpriteNode.h"
#include "engine/widgets/ParticleSystemNode.h"
#include "engine/widgets/ProgressBarNode.h"
#include "engine/widgets/SliderNode.h"
#include "engine/widgets/SoundNode.h"
#include "engine/widgets/SpawnerNode.h"
#include "engine/widgets/SpriteNode.h"
#include "engine/widgets/TabSceneNode.h"
#include "engine/widgets/TextNode.h"

namespace corvado {

void registerWidgetClasses(CNodeFactory& factory)
{
    // Each class is passed as a template argument, so adding a widget takes its header above as
    // well as a line here.
    factory.registerNodeClass<SpriteNode>();
    factory.registerNodeClass<NineGridSpriteNode>();
    factory.registerNodeClass<TextNode>();
    factory.registerNodeClass<ButtonNode>();
    factory.registerNodeClass<BackButtonNode>();
    factory.registerNodeClass<CheckBoxNode>();
    factory.registerNodeClass<EditNode>();
    factory.registerNodeClass<ListNode>();
    factory.registerNodeClass<SliderNode>();
    factory.registerNodeClass<ProgressBarNode>();
    factory.registerNodeClass<TabSceneNode>();
    factory.registerNodeClass<ParticleSystemNode>();
    factory.registerNodeClass<SoundNode>();
    factory.registerNodeClass<SpawnerNode>();
    // A builder set before this call is kept. The temporary reference holds the new one only until
    // the statement ends; after that it lives on through whatever reference the factory holds.
    if (!factory.getMessageBoxBuilder())
        factory.setMessageBoxBuilder(CSharedRef<IMessageBoxBuilder>(new CMessageBoxBuilder).get());
}

} // namespace corvado
