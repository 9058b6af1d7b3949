#include "game/screens/GAchievementUnlockedScene.h"

#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/widgets/SpriteNode.h"
#include "engine/widgets/TextNode.h"
#include "engine/platform/sound/CSoundManager.h"
#include "game/model/GAchievements.h"
#include "game/model/GSoundCueNames.h"
#include "game/screens/GServiceLookup.h"

namespace quorvane {

using namespace corvado;

GAchievementUnlockedScene::GAchievementUnlockedScene(const CContentKey& key, BaseNode* parentNode,
                                                     SceneManager* manager)
    : TNodeClass(key, parentNode, manager)
{
    closeOnEscape = true;
}

GAchievementUnlockedScene::~GAchievementUnlockedScene() = default;

void GAchievementUnlockedScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    const BaseNode* scene = findSceneRoot();
    image = CSharedRef<SpriteNode>::share(childOfKind<SpriteNode>(scene, "AchImage"));
    name = CSharedRef<TextNode>::share(childOfKind<TextNode>(scene, "AchName"));
    description = CSharedRef<TextNode>::share(childOfKind<TextNode>(scene, "AchDesc"));
}

bool GAchievementUnlockedScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    GBaseSceneNode::onTransitionStart(msg);
    return msg->to == this;
}

bool GAchievementUnlockedScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    if (!msg->control || msg->control->getName() != CStringId("OkButton"))
        return false;
    goBack(0, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
    return true;
}

void GAchievementUnlockedScene::showAchievement(s32 index)
{
    if (image) {
        CContentManager* content = findContentManager();
        CSharedRef<AtlasTexture> icon(content ? content->getAtlasTexture(GAchievements::getIconPath(index), false)
                                              : nullptr);
        image->setAtlasTexture(icon.get());
    }
    if (name)
        name->setText(GAchievements::getName(index));
    if (description)
        description->setText(GAchievements::getDescriptionAfter(index));
}

bool GAchievementUnlockedScene::openOver(GBaseSceneNode& over, s32 index)
{
    const CSharedRef<GAchievementUnlockedScene> popup = over.loadScreen<GAchievementUnlockedScene>(documentPath);
    if (!popup)
        return false;
    popup->showAchievement(index);
    if (CSoundManager* sounds = findSoundManager())
        sounds->playCue(CStringId(soundCueName::achievementUnlocked), false, 0);
    return over.switchTo(popup.get(), true, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
}

} // namespace quorvane
