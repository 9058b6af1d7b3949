/*
 * Checks the achievements screen and the achievement popup by opening each from a document over a
 * menu scene. SetUp writes those documents and the list template to test files, so the node names
 * in them have to match the names the screens look up. Tests change the shared achievements object
 * first, open a screen with openOverMenu, then compare list texts read with column. The closing
 * tests leave by button or key and expect the same menu object to be current again.
 */
#include "tests/game/screens/GameScenesTestSupport.h"

#include "engine/widgets/ListNode.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GAchievements.h"
#include "game/screens/GAchievementUnlockedScene.h"
#include "game/screens/GAchievementsScene.h"

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;

// The achievements screen over a plain menu scene, with lists whose elements
// have three text slots and one image slot.
class GAchievementsSceneTest : public testing::ScreenFilesTest {
protected:
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<ListNode>();
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<GAchievementsScene>();
        factory.registerNodeClass<GAchievementUnlockedScene>();
        services.achievements = &achievements;
        // One text node repeated three times gives an element its slots: the tests read the name
        // from slot 0, the description from slot 1 and the progress from slot 2.
        const std::string text = node("TextNode", "Text", vectorProperty("Bounds", 200, 20));
        useTemplates(node("ListNode", "AchList", vectorProperty("Bounds", 400, 400),
                          node("BaseNode", "Element", vectorProperty("Bounds", 400, 40),
                               text + text + text + node("SpriteNode", "Image", vectorProperty("Bounds", 32, 32)))));
        // The same list text goes into all three tabs, so the lists share one name and differ only
        // by the tab that holds them. TemplateName has to equal the name of the template above,
        // "AchList".
        const std::string list = node("ListNode", "AchievementsList",
                                      vectorProperty("Bounds", 400, 400) + stringProperty("TemplateName", "AchList"));
        write("scenes/AchievementsScene.qscn",
              node("GAchievementsScene", "Achievements", vectorProperty("Bounds", 1024, 768),
                   node("BaseNode", "Scene", vectorProperty("Bounds", 1024, 768),
                        node("TabSceneNode", "TabScene", vectorProperty("Bounds", 1024, 600),
                             node("BaseNode", "Tab1", "", list) + node("BaseNode", "Tab2", "", list) +
                                 node("BaseNode", "Tab3", "", list)) +
                            node("TextNode", "EarnedText", vectorProperty("Bounds", 100, 20)) +
                            node("ButtonNode", "BackButton",
                                 vectorProperty("Position", 10, 700) + vectorProperty("Bounds", 100, 40)))));
        write("scenes/AchievementUnlockedScene.qscn",
              node("GAchievementUnlockedScene", "Unlocked", vectorProperty("Bounds", 1024, 768),
                   node("BaseNode", "Scene", vectorProperty("Bounds", 1024, 768),
                        node("SpriteNode", "AchImage", vectorProperty("Bounds", 64, 64)) +
                            node("TextNode", "AchName", vectorProperty("Bounds", 300, 20)) +
                            node("TextNode", "AchDesc", vectorProperty("Bounds", 300, 20)) +
                            node("ButtonNode", "OkButton",
                                 vectorProperty("Position", 400, 600) + vectorProperty("Bounds", 100, 40)))));
        write("menu.qscn", node("GBaseSceneNode", "Menu", vectorProperty("Bounds", 1024, 768)));
        // Loaded once and held by the fixture, so that the tests can open over it repeatedly and
        // compare its pointer after a screen has closed.
        menu = load<GBaseSceneNode>("menu.qscn");
    }

    // The menu shown, then the document opened over it.
    template <class Screen>
    Screen* openOverMenu(const char* path)
    {
        // EXPECT instead of ASSERT, because a fatal gtest assertion cannot be used in a function
        // that returns a value. Callers therefore check the returned pointer themselves before
        // using it.
        EXPECT_TRUE(manager->setScene(menu.get()));
        step(3);
        SceneNode* opened = menu->gotoScene(path, true);
        step(5);
        return nodeCast<Screen>(opened);
    }

    // Reads one text slot of each element, in list order, so result[n] belongs to row n. A row
    // equals an achievement index only while the list leaves none out.
    static std::vector<std::wstring> column(const ListNode& list, u32 slot)
    {
        std::vector<std::wstring> texts;
        for (u32 i = 0; i < list.getItemCount(); ++i)
            texts.push_back(list.getItem(i)->getText(slot).c_str());
        return texts;
    }

    // Sends the release alone, with no key-down before it, so a screen that closes here has acted
    // on the key-up event.
    void releaseKey(u32 key)
    {
        CSharedRef<CEvent> up(new CEventKeyUp(0, key, false, false));
        manager->dispatch(EDM_SELF_THEN_CHILDREN, up.get());
    }

    // SetUp puts the address of this object into services. Members are destroyed in reverse order,
    // so the menu reference goes before it.
    GAchievements achievements;
    CSharedRef<GBaseSceneNode> menu;
};

TEST_F(GAchievementsSceneTest, AfterAResetNothingIsEarnedAndEveryAchievementIsOpen)
{
    GAchievementsScene* screen = openOverMenu<GAchievementsScene>(GAchievementsScene::documentPath);
    ASSERT_NE(nullptr, screen);
    ASSERT_TRUE(screen->allList && screen->earnedList && screen->remainingList && screen->earnedText);
    EXPECT_EQ(12u, screen->allList->getItemCount());
    EXPECT_EQ(0u, screen->earnedList->getItemCount());
    EXPECT_EQ(12u, screen->remainingList->getItemCount());
    EXPECT_EQ(core::stringw(L"0/12"), screen->earnedText->getText());
    // Text names count from 1 while indexes count from 0, so achievement 0 reads
    // "Achievements_1Name". No dictionary is set, which leaves the %...% references unresolved and
    // lets the test compare the names themselves.
    EXPECT_EQ(std::wstring(L"%Achievements_1Name%"), column(*screen->allList, 0)[0]);
    EXPECT_EQ(std::wstring(L"%Achievements_1DescBefore%"), column(*screen->allList, 1)[0]);
    // Achievement 0 begins at 1 of 6, so an untouched achievement does not have to show 0. With
    // nothing earned, row and index are equal here, and row 6 is achievement 6.
    EXPECT_EQ(std::wstring(L"1/6"), column(*screen->remainingList, 2)[0]);
    EXPECT_EQ(std::wstring(L"0/250"), column(*screen->remainingList, 2)[6]);
}

TEST_F(GAchievementsSceneTest, EarnedAchievementsMoveToTheSecondTabAndMoneyIsShownAsMoney)
{
    // Progress is added before the screen opens, so the lists it fills already include it. Index 3
    // reaches its goal here and index 4 passes its goal below, while index 8 stays open with
    // 1,200,000 of 7,500,000.
    ASSERT_TRUE(achievements.addProgress(3, 3));
    achievements.addProgress(8, 1200000);
    achievements.addProgress(4, 1234);
    // Progress is not cut off at the goal: 1234 of 50 is shown as it was counted, with the
    // thousands grouped.
    EXPECT_EQ(core::stringw(L"1,234/50"), GAchievementsScene::progressText(achievements, 4));
    GAchievementsScene* screen = openOverMenu<GAchievementsScene>(GAchievementsScene::documentPath);
    ASSERT_NE(nullptr, screen);

    // Tab1: every achievement; the earned ones say so.
    EXPECT_EQ(std::wstring(L"%Achievements_4DescAfter%"), column(*screen->allList, 1)[3]);
    EXPECT_EQ(std::wstring(L"%Achievements_AlreadyEarned%"), column(*screen->allList, 2)[3]);
    EXPECT_EQ(std::wstring(L"%Achievements_AlreadyEarned%"), column(*screen->allList, 2)[4]);
    // Without a dictionary the money texts stay references a text node resolves.
    EXPECT_EQ(std::wstring(L"%MoneyDollar%/%MoneyDollar%"), column(*screen->allList, 2)[8]);

    // Tab2: the earned ones in index order, a line break before the text.
    EXPECT_EQ((std::vector<std::wstring>{L"%Achievements_4Name%", L"%Achievements_5Name%"}),
              column(*screen->earnedList, 0));
    // The leading line break belongs to the second tab; the first tab shows the same description
    // without it.
    EXPECT_EQ(std::wstring(L"\n%Achievements_4DescAfter%"), column(*screen->earnedList, 1)[0]);
    EXPECT_EQ(core::stringw(L"2/12"), screen->earnedText->getText());

    // Tab3: the open ones only, with their progress; numbers grouped by ",".
    const std::vector<std::wstring> names = column(*screen->remainingList, 0);
    EXPECT_EQ(10u, names.size());
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), L"%Achievements_4Name%"));
    // Achievements 3 and 4 are earned and missing from this list, so the rows are 0, 1, 2, 5 and
    // so on. Row 3 is therefore achievement 5, with its goal of 150.
    EXPECT_EQ(std::wstring(L"0/150"), column(*screen->remainingList, 2)[3]);
}

TEST_F(GAchievementsSceneTest, MoneyProgressUsesTheDictionarysMoneyTextGroupedInThousands)
{
    CSharedRef<CDictionary> dictionary(new CDictionary(files.get()));
    // The amount takes the place of #p in the text, so 1200000 becomes $1,200,000. The file has to
    // be written before load reads it.
    write("strings/Dictionary.xml",
          "<Dictionary><s n=\"MoneyDollar\">$#p</s></Dictionary>");
    ASSERT_TRUE(dictionary->load("strings/Dictionary.xml"));
    services.dictionary = dictionary.get();
    achievements.addProgress(8, 1200000);
    EXPECT_EQ(core::stringw(L"$1,200,000/$7,500,000"), GAchievementsScene::progressText(achievements, 8));
    // Achievement 0 does not count money, so its text stays plain even with the dictionary set.
    EXPECT_EQ(core::stringw(L"1/6"), GAchievementsScene::progressText(achievements, 0));
}

TEST_F(GAchievementsSceneTest, BackEscapeAndEnterReturnToTheMenu)
{
    // Round 0 presses the button, round 1 releases Escape and round 2 releases Enter. Each round
    // opens the screen anew over the same menu, and the round number is printed on failure.
    for (int way = 0; way < 3; ++way) {
        GAchievementsScene* screen = openOverMenu<GAchievementsScene>(GAchievementsScene::documentPath);
        ASSERT_NE(nullptr, screen);
        ASSERT_EQ(screen, manager->getCurrentScene());
        if (way == 0)
            press(screen->findChild(CStringId("BackButton")));
        else
            releaseKey(way == 1 ? keyEscape : keyEnter);
        step(5);
        EXPECT_EQ(menu.get(), manager->getCurrentScene()) << way;
    }
}

TEST_F(GAchievementsSceneTest, ThePopupShowsTheAchievementAndClosesOntoTheSceneBelow)
{
    for (int way = 0; way < 3; ++way) {
        GAchievementUnlockedScene* popup = openOverMenu<GAchievementUnlockedScene>(GAchievementUnlockedScene::documentPath);
        ASSERT_NE(nullptr, popup);
        // Called once the popup is open. The index is zero-based, so 4 selects the texts numbered
        // 5.
        popup->showAchievement(4);
        ASSERT_TRUE(popup->name && popup->description && popup->image);
        EXPECT_EQ(core::stringw(L"%Achievements_5Name%"), popup->name->getText());
        // No progress was added in this test, yet the "after" description is expected: the popup
        // words the achievement as earned whatever its count is.
        EXPECT_EQ(core::stringw(L"%Achievements_5DescAfter%"), popup->description->getText());
        if (way == 0)
            press(popup->findChild(CStringId("OkButton")));
        else
            releaseKey(way == 1 ? keyEscape : keyEnter);
        step(5);
        EXPECT_EQ(menu.get(), manager->getCurrentScene()) << way;
    }
}

} // namespace
} // namespace quorvane
