/*
 * Runs two screens that lie over a menu, each of which lets the base class handle an event first
 * and then answers it. The credits only close, while the help steps through the tabs of its tab
 * node and works out after a click which of its two buttons may be pressed. The help looks its
 * widgets up once on loading, and each later use checks them for null, so a widget that was not
 * found costs only its own function.
 */
#include "game/screens/GCreditsScene.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/TabSceneNode.h"

namespace quorvane {

using namespace corvado;

GCreditsScene::GCreditsScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager)
{
    closeOnEscape = true;
    closeBackToState = CStringId("NavBackToSlide");
}

bool GCreditsScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    GBaseSceneNode::onTransitionStart(msg);
    return msg->to == this;
}

bool GCreditsScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    if (!msg->control || msg->control->getName() != CStringId("BackButton"))
        return false;
    closeToPrevious();
    return true;
}

GHelpScene::GHelpScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager)
{
    closeOnEscape = true;
}

GHelpScene::~GHelpScene() = default;

void GHelpScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    const BaseNode* scene = findSceneRoot();
    tabScene = CSharedRef<TabSceneNode>::share(childOfKind<TabSceneNode>(scene, "TabScene"));
    backButton = CSharedRef<ButtonNode>::share(childOfKind<ButtonNode>(scene, "BackButton"));
    nextButton = CSharedRef<ButtonNode>::share(childOfKind<ButtonNode>(scene, "NextButton"));
}

bool GHelpScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    GBaseSceneNode::onTransitionStart(msg);
    if (msg->to != this)
        return false;
    if (backButton)
        backButton->setEnabled(false);
    return true;
}

bool GHelpScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    const BaseNode* control = msg->control;
    // Tested before the tab node is looked at, so the screen can be closed even when it has no
    // tabs.
    if (control && control->getName() == CStringId("CloseButton")) {
        goBack(0, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
        return true;
    }
    if (!tabScene)
        return false;
    const s32 active = tabScene->getActiveTabIndex();
    // The range tests keep the index within the tabs: "BackButton" at index 0 and "NextButton" at
    // the last index change nothing.
    if (backButton && control == backButton.get() && active > 0)
        tabScene->setActiveTab(active - 1, false);
    else if (nextButton && control == nextButton.get() && active + 1 < tabScene->getTabsCount())
        tabScene->setActiveTab(active + 1, false);
    // Read again because the tab may just have turned. With three tabs, a step from 1 to 2 enables
    // "BackButton" (2 > 0) and disables "NextButton" (3 < 3 fails).
    const s32 now = tabScene->getActiveTabIndex();
    if (backButton)
        backButton->setEnabled(now > 0);
    if (nextButton)
        nextButton->setEnabled(now + 1 < tabScene->getTabsCount());
    return false;
}

} // namespace quorvane
