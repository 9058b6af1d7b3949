/*
 * Fills three achievement lists from the application's current counters whenever the scene is
 * entered. Loading binds the lists and the count text; the start of a transition into the scene
 * then rewrites the rows, so progress made since the last visit shows. Each tab picks its
 * achievements and two texts, and one shared routine writes the row. A missing list or missing
 * achievements leaves that tab as it was.
 */
#include "game/screens/GAchievementsScene.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GAchievements.h"
#include "game/screens/IGameServices.h"

#include <string>

namespace quorvane {

using namespace corvado;

namespace {

// Null until game services are installed; the fill methods check for it before they touch their
// list.
GAchievements* findAchievements()
{
    IGameServices* services = IGameServices::getInstance();
    return services ? services->getAchievements() : nullptr;
}

// Both ends count: 7, 8 and 9 are money, 6 and 10 are not. The range follows the order of the
// achievement indices, so inserting one before them means moving it.
bool isMoney(s32 index)
{
    return index >= 7 && index <= 9;
}

core::stringw numberText(s32 index, s32 value)
{
    if (isMoney(index))
        // Grouped as every other counter is.
        return GBaseSceneNode::formatText("MoneyDollar", formatIntWithSeparator(value, L','));
    return formatIntWithSeparator(value, L',');
}

} // namespace

GAchievementsScene::GAchievementsScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager)
{
    // Escape or Enter as "BackButton".
    closeOnEscape = true;
    // Replaces the base's default state. It applies to the button and the keys alike, since both
    // end in closeToPrevious.
    closeBackToState = CStringId("NavBackToSlide");
}

GAchievementsScene::~GAchievementsScene() = default;

void GAchievementsScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    const BaseNode* scene = findSceneRoot();
    // Each lookup accepts a null parent, so a document without "Scene" or "TabScene" leaves the
    // lists null instead of crashing here.
    const BaseNode* tabs = scene ? scene->findChild(CStringId("TabScene"), 1) : nullptr;
    auto listOf = [&](const char* tab) {
        const BaseNode* page = tabs ? tabs->findChild(CStringId(tab), 1) : nullptr;
        return CSharedRef<ListNode>::share(childOfKind<ListNode>(page, "AchievementsList"));
    };
    allList = listOf("Tab1");
    earnedList = listOf("Tab2");
    remainingList = listOf("Tab3");
    earnedText = CSharedRef<TextNode>::share(childOfKind<TextNode>(scene, "EarnedText"));
}

bool GAchievementsScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    GBaseSceneNode::onTransitionStart(msg);
    // A transition to another scene, such as leaving this one, fills nothing and is not consumed.
    if (msg->to != this)
        return false;
    fillAllTab();
    fillEarnedTab();
    fillRemainingTab();
    return true;
}

bool GAchievementsScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    if (!msg->control || msg->control->getName() != CStringId("BackButton"))
        return false;
    closeToPrevious();
    return true;
}

// Both halves are formatted separately: 1500 of 5000 gives "1,500/5,000" for index 2, while for
// index 8 each number goes through the money text.
core::stringw GAchievementsScene::progressText(const GAchievements& achievements, s32 index)
{
    return numberText(index, achievements.getCounter(index)) + L"/" +
           numberText(index, achievements.getThreshold(index));
}

// item is the row and index the achievement; they differ in the filtered tabs. Without a content
// manager the row's image is set to null.
void GAchievementsScene::fillItem(ListNode& list, u32 item, s32 index, const core::stringw& text1,
                                  const core::stringw& text2)
{
    list.setItemText(item, 0, GAchievements::getName(index));
    list.setItemText(item, 1, text1);
    list.setItemText(item, 2, text2);
    CContentManager* content = findContentManager();
    CSharedRef<AtlasTexture> icon(content ? content->getAtlasTexture(GAchievements::getIconPath(index), false)
                                          : nullptr);
    list.setItemImage(item, 0, icon.get());
}

void GAchievementsScene::fillAllTab()
{
    const GAchievements* achievements = findAchievements();
    if (!allList || !achievements)
        return;
    allList->setItemCount(GAchievements::count);
    // Every achievement has a row here, so row and index are the same number.
    for (s32 i = 0; i < GAchievements::count; ++i) {
        const bool earned = achievements->isEarned(i);
        fillItem(*allList, static_cast<u32>(i), i,
                 earned ? GAchievements::getDescriptionAfter(i) : GAchievements::getDescriptionBefore(i),
                 earned ? core::stringw(L"%Achievements_AlreadyEarned%") : progressText(*achievements, i));
    }
    allList->refreshElements();
}

void GAchievementsScene::fillEarnedTab()
{
    const GAchievements* achievements = findAchievements();
    if (!earnedList || !achievements)
        return;
    s32 earned = 0;
    for (s32 i = 0; i < GAchievements::count; ++i)
        earned += achievements->isEarned(i) ? 1 : 0;
    // The rows must exist before they are written, hence a counting pass first. Both passes must
    // use the same test: with 0, 4 and 9 earned, three rows are made and item runs 0, 1, 2.
    earnedList->setItemCount(earned);
    u32 item = 0;
    for (s32 i = 0; i < GAchievements::count; ++i) {
        if (achievements->isEarned(i))
            fillItem(*earnedList, item++, i, core::stringw(L"\n") + GAchievements::getDescriptionAfter(i),
                     core::stringw());
    }
    earnedList->refreshElements();
    if (earnedText)
        earnedText->setText(core::stringw(std::to_wstring(earned).c_str()) + L"/" +
                            core::stringw(std::to_wstring(GAchievements::count).c_str()));
}

void GAchievementsScene::fillRemainingTab()
{
    const GAchievements* achievements = findAchievements();
    if (!remainingList || !achievements)
        return;
    // The complement of the earned tab: with 3 of 12 earned, 9 rows are made.
    s32 open = 0;
    for (s32 i = 0; i < GAchievements::count; ++i)
        open += achievements->isEarned(i) ? 0 : 1;
    remainingList->setItemCount(open);
    u32 item = 0;
    for (s32 i = 0; i < GAchievements::count; ++i) {
        if (!achievements->isEarned(i))
            fillItem(*remainingList, item++, i, GAchievements::getDescriptionBefore(i), progressText(*achievements, i));
    }
    remainingList->refreshElements();
}

} // namespace quorvane
