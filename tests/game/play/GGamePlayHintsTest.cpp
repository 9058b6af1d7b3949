#include "engine/core/CEventNode.h"
#include "engine/core/State.h"
#include "game/model/GGameMessages.h"
#include "game/model/GLevelConfiguration.h"
#include "tests/game/play/PlayTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvado;
using namespace quorvane;

namespace {

// The states a node starts, by name; consumes nothing.
class StartedStates : public IEventHandler {
public:
    bool handleMessage(CEvent* msg) override
    {
        if (msg->getType() == EET_STATE_STARTED) {
            const CEventStateStarted* started = static_cast<CEventStateStarted*>(msg);
            names.push_back(started->state ? started->state->getName().getString().c_str() : "");
        }
        return false;
    }
    int count(const char* name) const
    {
        int n = 0;
        for (const std::string& seen : names)
            n += seen == name;
        return n;
    }

    std::vector<std::string> names;
};

class PlayHints : public quorvane::testing::PlayScreenTest {
protected:
    void SetUp() override
    {
        PlayScreenTest::SetUp();
        sounds.addCue("TutorialWindow");
    }
    void TearDown() override
    {
        if (play && play->getHintWindow())
            play->getHintWindow()->removePreHandler(&states);
        play.reset();
        PlayScreenTest::TearDown();
    }

    // The play screen on the fixture level named name, its hint window watched.
    void startOn(const char* folder, const wchar_t* name = nullptr)
    {
        play = startedPlayScreen(fixture(folder));
        ASSERT_TRUE(play && play->getLevel() && play->getHintWindow());
        if (name)
            play->getLevel()->getLevelConfiguration()->name = name;
        play->getHintWindow()->addPreHandler(&states);
    }
    // ms of hint-window ticks of 20 ms.
    void tick(int ms)
    {
        for (int done = 0; done < ms; done += GGamePlayScene::timerPeriodMs)
            play->updateHintWindow(GGamePlayScene::timerPeriodMs);
    }
    std::wstring windowText() const
    {
        const TextNode* text =
            nodeCast<TextNode>(play->getHintWindow()->findChild(CStringId("Text"), 1));
        return text ? text->getText().c_str() : L"<missing>";
    }

    CSharedRef<GGamePlayScene> play;
    StartedStates states;
};

} // namespace

TEST_F(PlayHints, AHintShowsTenSecondsThenTheWindowRestsThirtyAndEachTextShowsOnce)
{
    ASSERT_NO_FATAL_FAILURE(startOn("HintLevel"));
    BaseNode* window = play->getHintWindow();
    ASSERT_EQ(3, play->getLevelNumber());
    play->getLevel()->hintText = L"Build a hotel";
    tick(20);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(std::wstring(L"Build a hotel"), windowText());
    EXPECT_EQ(1, states.count("NavTo"));
    EXPECT_EQ(1u, sounds.plays("TutorialWindow"));

    tick(9980);
    EXPECT_TRUE(window->isVisible()) << "shown for 10 s";
    tick(20);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(1, states.count("NavFrom"));

    // A new text waits for the rest to end; the old one never comes back.
    play->getLevel()->hintText = L"Order materials";
    tick(29980);
    EXPECT_FALSE(window->isVisible());
    tick(20);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(std::wstring(L"Order materials"), windowText());
    EXPECT_EQ(2, states.count("NavTo"));
    EXPECT_EQ(2u, sounds.plays("TutorialWindow"));

    // A click closes the visible window.
    EXPECT_TRUE(play->closeHintWindow());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(play->closeHintWindow()) << "already hidden";
    play->getLevel()->hintText = L"Build a hotel";
    tick(60000);
    EXPECT_EQ(2, states.count("NavTo")) << "both texts were shown";
    EXPECT_EQ(2u, sounds.plays("TutorialWindow"));
}

TEST_F(PlayHints, NoHintWindowBelowTheThirdLevelOrBesideATutorial)
{
    const struct {
        const char* folder;
        const wchar_t* name;
        bool tutorial;
    } cases[] = {{"HintLevel", L"1", false}, {"HintLevel", L"2", false}, {"HintLevel", L"Bonus", false},
                 {"WithTutorial", L"3", true}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::string(entry.folder) + " " + std::to_string(entry.tutorial));
        player->setBool("ShowTutorialOn", entry.tutorial);
        ASSERT_NO_FATAL_FAILURE(startOn(entry.folder, entry.name));
        ASSERT_EQ(entry.tutorial, play->getTutorial() != nullptr);
        play->getLevel()->hintText = L"Build a hotel";
        tick(60000);
        EXPECT_TRUE(states.names.empty());
        EXPECT_EQ(0u, sounds.plays("TutorialWindow"));
        play->getHintWindow()->removePreHandler(&states);
        play.reset();
    }
}

TEST_F(PlayHints, AnEmptiedTextHidesTheWindowWithOneNavFromWhileItsWayOutRuns)
{
    ASSERT_NO_FATAL_FAILURE(startOn("HintLevel"));
    BaseNode* window = play->getHintWindow();
    play->getLevel()->hintText = L"Build a hotel";
    tick(20);
    ASSERT_TRUE(window->isVisible());
    // A way out that takes its time: the window stays visible meanwhile.
    window->clearStates();
    CSharedRef<State> slowOut(new State(CStringId("NavFrom")));
    window->addState(slowOut.get());

    play->getLevel()->hintText = L"";
    tick(2000);
    EXPECT_EQ(1, states.count("NavFrom"));
}

TEST_F(PlayHints, ADaysEndBurstsTheEarningWorkingBuildingsAndChecksTheMoney)
{
    ASSERT_NO_FATAL_FAILURE(startOn("HintLevel"));
    GGameLevelScene* played = play->getLevel();
    ASSERT_GE(played->getBuildingCount(), 3u);
    const GBuildingType* camping = catalogue->findType(CStringId("Camping1"));
    const GBuildingType* place = catalogue->findType(CStringId("BuildingPlace"));
    ASSERT_TRUE(camping && place);
    struct SCase {
        const GBuildingType* type;
        bool owned;
        bool bursts;
    } cases[] = {{camping, true, true}, {place, true, false}, {camping, false, false}};
    std::vector<StartedStates> bursts(3);
    for (u32 i = 0; i < 3; ++i) {
        GBuildingNode* building = played->getBuilding(i);
        building->setBuildingType(cases[i].type, false);
        building->setOwned(cases[i].owned);
        building->setForSale(false);
        building->setCondition(0);
        BaseNode* overlay = building->findChild(CStringId("MoneyBurst"), 1);
        ASSERT_NE(nullptr, overlay) << i;
        overlay->setVisible(false);
        overlay->addPreHandler(&bursts[i]);
    }
    played->money = 12345.f;
    CSharedRef<GDayEndedMessage> dayEnded(new GDayEndedMessage());
    EXPECT_TRUE(play->handleMessage(dayEnded.get()));
    for (u32 i = 0; i < 3; ++i) {
        GBuildingNode* building = played->getBuilding(i);
        BaseNode* overlay = building->findChild(CStringId("MoneyBurst"), 1);
        EXPECT_EQ(cases[i].bursts, overlay->isVisible()) << i;
        EXPECT_EQ(cases[i].bursts ? 1 : 0, bursts[i].count("MoneyBurst")) << i;
        overlay->removePreHandler(&bursts[i]);
    }
    EXPECT_EQ(12345, achievements->getCounter(7)) << "the money achievements checked";
}

TEST_F(PlayHints, AnIncomeBurstsItsBuildingOnlyWithAMoneyStarTemplate)
{
    ASSERT_NO_FATAL_FAILURE(startOn("HintLevel"));
    GBuildingNode* building = play->getLevel()->getBuilding(0);
    BaseNode* overlay = building->findChild(CStringId("MoneyBurst"), 1);
    ASSERT_NE(nullptr, overlay);
    StartedStates burst;
    overlay->addPreHandler(&burst);
    play->getLevel()->money = 777.f;

    CSharedRef<TemplateCollectionNode> without(new TemplateCollectionNode(CContentKey(), nullptr, nullptr));
    manager->setTemplateCollection(without.get());
    CSharedRef<GBuildingIncomeMessage> income(new GBuildingIncomeMessage(building, 60.f));
    EXPECT_TRUE(play->handleMessage(income.get()));
    EXPECT_EQ(0, burst.count("MoneyBurst"));
    EXPECT_EQ(777, achievements->getCounter(7));

    CSharedRef<BaseNode> star(new BaseNode(CContentKey()));
    star->setName(CStringId("MoneyStar"));
    ASSERT_TRUE(without->addTemplate(star.get()));
    EXPECT_TRUE(play->handleMessage(income.get()));
    EXPECT_EQ(1, burst.count("MoneyBurst"));
    EXPECT_TRUE(overlay->isVisible());
    overlay->removePreHandler(&burst);
    manager->setTemplateCollection(screenTemplates.get());
}
