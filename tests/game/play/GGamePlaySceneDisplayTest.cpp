// The play screen's heads-up display, building menu and information card on
// the demo play screen, with a level whose commands are recorded.
#include "engine/core/CEventNode.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/TextureContent.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/SpriteNode.h"
#include "game/model/GCue.h"
#include "game/model/GObjective.h"
#include "game/screens/GScreenTexts.h"
#include "tests/engine/widgets/SpriteTestSupport.h"
#include "tests/game/play/PlayTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;
using testing::PlayScreenTest;

// A level whose commands are noted, with the answers a test sets.
class RecordingLevel : public GGameLevelScene {
public:
    using GGameLevelScene::GGameLevelScene;
    // The answer ignores the type asked about, so flipping buildable switches the level's verdict
    // for building and upgrading at once, whatever the stock holds.
    bool canBuild(const GBuildingType*) const override { return buildable; }
    bool canBuy(const GBuildingNode*) const override { return buyable; }
    bool upgradeBuilding(GBuildingNode* b) override { return note("upgrade", b); }
    bool destroyBuilding(GBuildingNode* b) override { return note("destroy", b); }
    bool repairBuilding(GBuildingNode* b) override { return note("repair", b); }
    bool cleanBuilding(GBuildingNode* b) override { return note("clean", b); }
    bool restoreBuilding(GBuildingNode* b) override { return note("restore", b); }
    bool serveRequest(GBuildingNode* b) override { return note("serve", b); }
    // The index goes into the note as it arrives, counted from 0: a click on
    // "ActiveFeature2Button" is recorded as "feature1".
    bool startFeature(GBuildingNode* b, u32 index) override
    {
        return note(std::string("feature") + std::to_string(index), b);
    }
    bool sellBuilding(GBuildingNode* b) override
    {
        // The money is in before the command returns, so a caller that reads the level's money
        // right after the sale sees the new sum.
        money += saleMoney;
        return note("sell", b);
    }
    bool buyBuilding(GBuildingNode* b) override { return note("buy", b); }
    void recalculate() override { calls.push_back("recalculate"); }

    // Shared end of the command overrides. It records the name and checks that the screen passed
    // the level's current selection, not some other building. The result is true, so the screen
    // carries on as after a command that worked. The check is an EXPECT, so a wrong building fails
    // the test without cutting the click short.
    bool note(const std::string& call, GBuildingNode* b)
    {
        calls.push_back(call);
        EXPECT_EQ(b, selectedBuilding.get()) << call;
        return true;
    }
    // In the order the commands came. Tests clear it just before a click, so the comparison covers
    // that click alone and not what starting the level noted.
    std::vector<std::string> calls;
    bool buildable = true;
    bool buyable = true;
    // Added to the level's money by each sellBuilding; with the default 0 a sale leaves the money
    // unchanged.
    f32 saleMoney = 0.f;
};

// Notes cue names in the order they start. A test registers the address of a local recorder with
// setCueRecorder and must register nullptr again before that local goes out of scope.
class SelectionCues : public IGCueRecorder {
public:
    void onCue(CStringId cue, bool) override { cues.push_back(cue.getString().c_str()); }
    std::vector<std::string> cues;
};

// An operation at a quarter that counts its finishes.
class QuarterOperation : public GBuildingOperation {
public:
    // A quarter is exact in binary floating point, so tests can compare the progress bar with ==
    // and need no tolerance.
    f32 getProgress() const override { return 0.25f; }
    bool update(u32) override { return true; }
    void finish() override { ++finishes; }
    // Tells an abort that ended the operation (1) from a click that left it running (0).
    int finishes = 0;
};

// Work under way that takes the given condition away.
class MendingOperation : public QuarterOperation {
public:
    // The condition given here is what the progress panel reads back through getMendedCondition to
    // choose its label and hint.
    explicit MendingOperation(s32 condition) : mended(condition) {}
    s32 getMendedCondition() const override { return mended; }
    s32 mended;
};

// Fixture for the screen's display. start() brings up the screen over a RecordingLevel, building()
// makes a place and selects it in the level, select() and clicked() drive the screen, and text(),
// stateOf() and activeTab() read back what it shows. Tests change the level's public figures and
// its configuration directly, then call the refresh they are about.
class PlayDisplay : public PlayScreenTest {
protected:
    void SetUp() override
    {
        PlayScreenTest::SetUp();
        // The clock test counts how often this cue plays when the time runs out.
        sounds.addCue("TimeOver");
        // A fatal failure here skips the test body, but TearDown still runs, so TearDown has to
        // cope with a screen and buildings that were never made.
        ASSERT_TRUE(dictionary->load("strings/Dictionary.xml"));
        // The services get the bare pointer while the fixture keeps ownership, so TearDown has to
        // take it out again before the dictionary goes.
        services.dictionary = dictionary.get();
    }
    void TearDown() override
    {
        // Each building was handed the level's bare pointer. Clearing the list need not destroy
        // them all, because the level's selection still shares the last one made, so the link is
        // cut on every building first.
        for (auto& b : buildings)
            b->setLevel(nullptr);
        buildings.clear();
        play.reset();
        // Taken out after the fixture has let go of the screen and before the base class tears
        // down the rest.
        services.dictionary = nullptr;
        PlayScreenTest::TearDown();
    }

    // The demo play screen over a recording level started from folder.
    void start(const core::stringc& folder = demoLevelFolder)
    {
        // The assertions in here return from start() alone, not from the test. Callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE, or they would go on with a null screen or
        // configuration.
        play = loadPlayScreen();
        ASSERT_TRUE(play);
        recording = CSharedRef<RecordingLevel>(new RecordingLevel(CContentKey(content.get(), "Level"), nullptr, nullptr));
        // The base fixture's level and recording now share one object: level serves the inherited
        // helpers, recording gives the tests the notes and the answers to set.
        level = recording;
        ASSERT_TRUE(play->startLevel(folder, recording.get()));
        // A bare pointer to the level's own configuration. Tests write to it in place, for example
        // a levelTime of 60 or isSellOn off, and the next refresh works from the changed values.
        configuration = recording->getLevelConfiguration();
        ASSERT_TRUE(configuration);
        // Current, the templates build the buttons' parts and the tabs are known.
        ASSERT_NO_FATAL_FAILURE(enter(play.get()));
        // The information card's tests recognise its stars and café previews by these content
        // names, so a picture has to be in the cache under each of them.
        for (const char* path : {"levels/common/Stars/FilledStar.png", "levels/common/Stars/EmptyStar.png",
                                 "scenes/images/GameMenu/Icons/Cafe.png", "scenes/images/GameMenu/Icons/Cafe_snow.png"})
            ASSERT_NO_FATAL_FAILURE(cacheTestPicture(path));
    }
    void cacheTestPicture(const char* path)
    {
        corvado::testing::CPixelTexture* pixels = new corvado::testing::CPixelTexture(core::dimension2du(8, 8));
        CSharedRef<TextureContent> image(
            new TextureContent(CContentKey(content.get(), path), path, pixels, core::dimension2du(8, 8)));
        // The reference that came with new is given up only now, once the texture content has been
        // made with the picture. Dropping it earlier could free the picture before it is handed
        // over.
        pixels->drop();
        CSharedRef<AtlasTexture> frame(new AtlasTexture(CContentKey(content.get(), path), image.get(),
                                                        core::rectf(0, 0, 1, 1), core::vector2df(0, 0),
                                                        core::vector2df(0, 0)));
        // The frame is cached, not the image under it. Both carry the same path as their key, and
        // the frame is what a sprite reports as its atlas texture.
        ASSERT_TRUE(content->addToCache(frame.get())) << path;
    }

    // A building of the catalogue's type, the level's selection; with a
    // kind, of that kind (the demo holds no place of every special kind).
    GBuildingNode* building(const char* typeName, bool owned = true, s32 kind = -1)
    {
        // Made without a parent, so the building is not part of the level's own scene. The list at
        // the end of this method keeps it alive, which is why the bare pointer returned stays good
        // until TearDown.
        CSharedRef<GBuildingNode> made(new GBuildingNode(CContentKey(content.get(), "Place"), nullptr, nullptr));
        const GBuildingType* type = catalogue->findType(CStringId(typeName));
        EXPECT_TRUE(type) << typeName;
        // A copy, so changing the kind below leaves the catalogue's entry as it was. An unknown
        // name has already failed the expectation, and the default type then spares the rest a
        // null pointer.
        GBuildingType ofKind = type ? *type : GBuildingType();
        // The default -1 keeps the type's own kind; the test is >= 0 because 0 is itself a kind
        // that can be asked for.
        if (kind >= 0)
            ofKind.type = kind;
        made->setBuildingType(&ofKind, false);
        made->setOwned(owned);
        made->setLevel(recording.get());
        made->setLevelConfiguration(configuration);
        // Every call moves the level's selection to the newest building. A test that makes two has
        // the second one selected, and RecordingLevel::note compares commands against that one.
        recording->selectedBuilding = made;
        buildings.push_back(made);
        return made.get();
    }
    // Goes through the screen's own selection with no previous building, so the tab is chosen and
    // filled again even for a building that was already selected.
    void select(GBuildingNode* b) { play->selectBuilding(b, nullptr); }
    // Counts from 0, like the tabs array: index 5 is the tab named "Tab6" and index 7 is "Tab8".
    s32 activeTab() const { return play->actionsTabScene->getActiveTabIndex(); }

    // Looks a button up by name inside one group, because the hotel, joy and service groups are
    // searched separately. A missing button or a node of another kind gives null, and most callers
    // use the result at once, so the name has to exist in the group passed.
    ControlNode* tab6Button(ControlNode* group, const char* name) const
    {
        return nodeCast<ControlNode>(group->findChild(CStringId(name), 1));
    }
    // Walks a path of names separated by slashes. For "GuestsNode/Text" the first round finds
    // GuestsNode and leaves "Text"; the second finds no slash, so it takes the whole rest and ends
    // the loop. A name that isn't found makes node null and stops the walk. An empty path gives
    // the parent itself, provided it is a text.
    TextNode* textOf(const BaseNode* parent, const char* path) const
    {
        const BaseNode* node = parent;
        std::string rest(path);
        while (node && !rest.empty()) {
            const size_t slash = rest.find('/');
            node = node->findChild(CStringId(rest.substr(0, slash).c_str()), 1);
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        }
        // The walk runs on const nodes so that const helpers can use it; the cast returns a text
        // the tests may also write to, as those that blank a hint do.
        return nodeCast<TextNode>(const_cast<BaseNode*>(node));
    }
    // The wide text is narrowed so it can be compared with plain literals. A missing text reports
    // its path and yields an empty string, so the caller's comparison fails too instead of reading
    // through null.
    std::string text(const BaseNode* parent, const char* path) const
    {
        const TextNode* node = textOf(parent, path);
        EXPECT_TRUE(node) << path;
        return node ? core::stringc(node->getText().c_str()).c_str() : std::string();
    }
    // Hands the event straight to the screen's handler, without pointer input or hit testing, so a
    // disabled or hidden button can be clicked as well. The result is the handler's own: whether
    // it consumed the click.
    bool clicked(BaseNode* button)
    {
        CSharedRef<CEventControlClicked> click(new CEventControlClicked(nodeCast<ControlNode>(button)));
        return play->onControlClicked(click.get());
    }
    // A missing node or one with no current state gives an empty name, which matches neither
    // "Full" nor "Empty", so a star that was never bound cannot pass either check.
    static std::string stateOf(const BaseNode* node)
    {
        const State* state = node ? node->getCurrentState() : nullptr;
        return state ? core::stringc(state->getName().getString()).c_str() : std::string();
    }

    CSharedRef<GGamePlayScene> play;
    CSharedRef<RecordingLevel> recording;
    // Owned by the level and null until start() has run; good for as long as recording holds the
    // level.
    GLevelConfiguration* configuration = nullptr;
    std::vector<CSharedRef<GBuildingNode>> buildings;
    // This initializer runs right after the base fixture's constructor and before SetUp, so files
    // has to exist by then.
    CSharedRef<CDictionary> dictionary{new CDictionary(files.get())};
};

// The screen is loaded but no level is started, which shows that the binding depends on the
// document alone.
TEST_F(PlayDisplay, TheDemoDocumentBindsEveryNodeOfTheTable)
{
    play = loadPlayScreen();
    ASSERT_TRUE(play);
    GGamePlayScene& p = *play;
    // Bare void pointers let references to different node types share one table. The names are for
    // the failure message only and nothing is looked up by them; those with a slash tell apart
    // nodes that share a name, such as the two called ProgressBar.
    const std::vector<std::pair<const char*, const void*>> bound = {
        {"MoneyNode", p.moneyNode.get()},         {"MoneyText", p.moneyText.get()},
        {"IncomeText", p.incomeText.get()},       {"MoneyNode/ProgressBar", p.dayBar.get()},
        {"ProgressBarText", p.guestsText.get()},  {"RatingNode/ProgressBar", p.ratingBar.get()},
        {"TargetTimeText", p.targetTimeText.get()}, {"LongArrow", p.longArrow.get()},
        {"Ellipse", p.ellipse.get()},             {"TimeText", p.timeText.get()},
        {"GoalsNode", p.goalsNode.get()},         {"MaterialsAmountTabText", p.materialsText.get()},
        {"WorkersAmountTabText", p.workersText.get()}, {"Tab8/RatingNode", p.panelRatingNode.get()},
        {"Tab8/GoalsNode", p.panelGoalsNode.get()}, {"ProgressNode", p.progressNode.get()},
        {"AbortButton", p.abortButton.get()},     {"ProgressNode/ProgressBar", p.progressBar.get()},
        {"ProgressNode/Text", p.progressText.get()}, {"ProgressNode/HintText", p.progressHint.get()},
        {"HotelButtonsNode", p.hotelButtons.get()}, {"JoyButtonsNode", p.joyButtons.get()},
        {"CustomServiceButtonsNode", p.serviceButtons.get()},
    };
    for (const auto& [name, node] : bound)
        EXPECT_TRUE(node) << name;
    for (u32 i = 0; i < 10; ++i)
        EXPECT_TRUE(p.tabs[i]) << "Tab" << i + 1;
    for (u32 i = 0; i < 6; ++i) {
        EXPECT_TRUE(p.stars[0][i]) << "GameMenu star " << i + 1;
        EXPECT_TRUE(p.stars[1][i]) << "Tab8 star " << i + 1;
    }
    for (u32 i = 0; i < 4; ++i)
        EXPECT_TRUE(p.panelGoals[i]) << "Goal" << i + 1;
    // The same number as the four panelGoals, so goal i can be shown in both places by the same
    // index.
    EXPECT_EQ(p.goalLines.size(), 4u);
}

TEST_F(PlayDisplay, WithoutGameMenuNothingIsBoundAndARefreshChangesNothing)
{
    // Built by hand instead of loaded, so that the tree holds just the nodes made here, and the
    // group that normally contains the display is absent.
    CSharedRef<GGamePlayScene> bare(new GGamePlayScene(CContentKey(content.get(), "Bare"), nullptr, manager.get()));
    CSharedRef<BaseNode> internal(new BaseNode(CContentKey(content.get(), "I"), bare.get(), nullptr));
    internal->setName(CStringId("InternalGamePlayScene"));
    // The money group where "GameMenu" should be: never reached.
    CSharedRef<BaseNode> money(new BaseNode(CContentKey(content.get(), "M"), internal.get(), nullptr));
    money->setName(CStringId("MoneyNode"));
    CSharedRef<TextNode> moneyText(new TextNode(CContentKey(content.get(), "T"), money.get(), nullptr));
    moneyText->setName(CStringId("MoneyText"));
    moneyText->setText(L"before");
    // Binding happens in this call. The names under InternalGamePlayScene are right, but they sit
    // one level too high, so the lookup that starts from the menu must not pick them up.
    bare->onLoaded();
    EXPECT_FALSE(bare->gameMenu);
    EXPECT_FALSE(bare->moneyNode);
    EXPECT_FALSE(bare->moneyText);
    level = loadLevel();
    ASSERT_TRUE(bare->startLevel(demoLevelFolder, level.get()));
    // These three calls are the screen's refreshes, each made with its nodes unbound. They have to
    // get through the null references, and the text must still read "before" at the end.
    bare->onLevelChanged();
    bare->fillGoalPanels();
    bare->updateClock();
    EXPECT_EQ(moneyText->getText(), core::stringw(L"before"));
}

TEST_F(PlayDisplay, ANodeOfTheWrongKindStaysUnbound)
{
    play = loadPlayScreen();
    ASSERT_TRUE(play);
    // "LongArrow" is a plain node, which may be any kind; "GoalsNode" holds
    // only check boxes as goal lines; a text where a bar belongs is refused.
    BaseNode* money = play->moneyNode.get();
    ASSERT_TRUE(money);
    BaseNode* bar = money->findChild(CStringId("ProgressBar"), 1);
    ASSERT_TRUE(bar);
    // The real bar gives up its name so that the lookup for it can find nothing but the text,
    // which takes the name next.
    bar->setName(CStringId("Unused"));
    BaseNode* text = money->findChild(CStringId("MoneyText"), 1);
    text->setName(CStringId("ProgressBar"));
    // The references from the first load are dropped before binding again, since one left over
    // would look just like a fresh one. The money text stays empty as well, because its node no
    // longer carries the name it is looked up by.
    play->moneyText.reset();
    play->dayBar.reset();
    play->goalLines.clear();
    play->onLoaded();
    EXPECT_FALSE(play->dayBar);
    EXPECT_FALSE(play->moneyText);
}

TEST_F(PlayDisplay, TheRefreshWritesMoneyIncomeStockAndWorkers)
{
    ASSERT_NO_FATAL_FAILURE(start());
    struct SRow {
        f32 money;
        f32 income;
        f32 materials;
        const char* moneyText;
        const char* incomeText;
        const char* materialsText;
    };
    // The figures are treated differently. Money loses its fraction, 1250000.75 becoming
    // 1,250,000, and income is rounded: 99.5 gives 100 and -0.4 gives 0 without a sign. Materials
    // are cut, 1234.9 to 1234, and carry no separators. Figures beyond a signed 32-bit number,
    // such as 3e12, stop at 2147483647 instead of wrapping round.
    const SRow rows[] = {
        {1250000.75f, 99.5f, 1234.9f, "$1,250,000", "$100", "1234"},
        {-100000.f, -0.4f, 0.f, "$-100,000", "$0", "0"},
        {3e12f, 2.5e9f, 5e9f, "$2,147,483,647", "$2,147,483,647", "2147483647"},
    };
    for (const SRow& row : rows) {
        recording->money = row.money;
        recording->dailyIncome = row.income;
        recording->materials = row.materials;
        recording->freeWorkers = 2;
        recording->totalWorkers = 5;
        play->onLevelChanged();
        SCOPED_TRACE(row.moneyText);
        EXPECT_EQ(text(play->moneyNode.get(), "MoneyText"), row.moneyText);
        EXPECT_EQ(text(play->moneyNode.get(), "IncomeText"), row.incomeText);
        EXPECT_EQ(text(play->gameMenu.get(), "MaterialsAmountTabText"), row.materialsText);
        EXPECT_EQ(text(play->gameMenu.get(), "WorkersAmountTabText"), "2/5");
        // The tab's text has its own lead-in and no dollar sign, so the expected figure skips the
        // first character: "$1,250,000" becomes "Money: 1,250,000".
        EXPECT_EQ(text(play->tabs[7].get(), "MoneyText"), std::string("Money: ") + (row.moneyText + 1));
    }
}

TEST_F(PlayDisplay, TheRatingBarAndBothStarRowsFollowTheRatingLevel)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The entries are steps to be added up, not absolute marks. With 0, 50, 50 a rating of 70
    // passes the first 50, which makes level 1, and has 20 of the next 50; the bar below therefore
    // shows 20 out of 50.
    configuration->ratingThresholds.clear();
    for (s32 t : {0, 50, 50})
        configuration->ratingThresholds.push_back(t);
    recording->rating = 70.f;
    recording->guests = 12345;
    // Stops here if the level counts differently, since the figures below would then fail for a
    // reason that has nothing to do with the display.
    ASSERT_EQ(recording->getRatingLevel(), 1);
    play->onLevelChanged();
    EXPECT_EQ(play->ratingBar->getMaxValue(), 50.f);
    EXPECT_EQ(play->ratingBar->getValue(), 20.f);
    EXPECT_EQ(text(play->ratingNode.get(), "ProgressBarText"), "12,345 guests");
    // Both rows, the menu's and the one in Tab8, are driven by the same level: at level 1 the
    // first star is full and the other five are empty.
    for (u32 row = 0; row < 2; ++row)
        for (u32 i = 0; i < 6; ++i)
            EXPECT_EQ(stateOf(play->stars[row][i].get()), i == 0 ? "Full" : "Empty") << row << " " << i;

    // Below 0 counts as level 0; a huge rating is refreshed at once.
    recording->rating = -30.f;
    play->onLevelChanged();
    EXPECT_EQ(play->ratingBar->getMaxValue(), 50.f);
    EXPECT_EQ(stateOf(play->stars[0][0].get()), "Empty");
    // Far past the end of the list, where the bar goes on using the last step of 50, as the later
    // check shows. A float near 1e9 moves in steps of 64, more than one level is worth, so the
    // bar's value is only required not to be negative.
    recording->rating = 1e9f;
    play->onLevelChanged();
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(stateOf(play->stars[1][i].get()), "Full") << i;
    EXPECT_EQ(play->ratingBar->getMaxValue(), 50.f);
    EXPECT_GE(play->ratingBar->getValue(), 0.f);
}

// Both panels have four lines and the fixture level has three goals, so the fourth line has to be
// hidden. The two differ in the gap between lines.
TEST_F(PlayDisplay, GoalPanelsShowTheObjectivesStackedAndHideTheRest)
{
    ASSERT_NO_FATAL_FAILURE(start(fixture("ThreeGoals")));
    play->fillGoalPanels();
    // Measured from the laid-out text, so the expected positions follow the real height of each
    // goal, including one that wraps.
    const auto lineHeight = [](const CheckBoxNode* line) { return line->getTextPart()->getBounds().Y; };
    for (u32 panel = 0; panel < 2; ++panel) {
        std::vector<CheckBoxNode*> lines;
        if (panel == 0)
            for (auto& line : play->goalLines)
                lines.push_back(line.get());
        else
            for (auto& line : play->panelGoals)
                lines.push_back(line.get());
        ASSERT_EQ(lines.size(), 4u);
        ASSERT_TRUE(lines[0]->getTextPart());
        const f32 extra = panel == 0 ? 1.f : 4.f;
        for (u32 i = 0; i < 3; ++i)
            EXPECT_TRUE(lines[i]->isVisible()) << panel << " " << i;
        EXPECT_FALSE(lines[3]->isVisible()) << panel;
        EXPECT_EQ(lines[1]->getPosition().Y, lines[0]->getPosition().Y + lineHeight(lines[0]) + extra) << panel;
        // Builds on the second line's own position and height, so the check fails if the lines are
        // spaced by a fixed amount and not by the text above them.
        EXPECT_EQ(lines[2]->getPosition().Y, lines[1]->getPosition().Y + lineHeight(lines[1]) + extra) << panel;
        EXPECT_EQ(lines[2]->getPosition().X, lines[0]->getPosition().X);
    }
    // The money goal met: its line loses the progress and gains the mark.
    GObjective* money = configuration->objectives.getObjective(0);
    GObjective* income = configuration->objectives.getObjective(1);
    recording->money = 10000.f;
    play->onLevelChanged();
    EXPECT_EQ(play->goalLines[0]->getText(), money->getInfoText(false));
    EXPECT_TRUE(play->goalLines[0]->isChecked());
    EXPECT_TRUE(play->panelGoals[0]->isChecked());
    // A goal still open shows its text followed by its progress in brackets. The progress is asked
    // from the objective again, so the expectation follows the level's present figures.
    EXPECT_EQ(play->goalLines[1]->getText(),
              income->getInfoText(false) + L" (" + income->fillPanelLine(*recording) + L")");
    EXPECT_FALSE(play->goalLines[1]->isChecked());
}

TEST_F(PlayDisplay, EachReturnShowsADoneGoalWithoutItsProgressAndTheTabsDefaultHints)
{
    ASSERT_NO_FATAL_FAILURE(start(fixture("ThreeGoals")));
    GObjective* money = configuration->objectives.getObjective(0);
    ASSERT_NE(nullptr, money);
    // Set without a refresh after it, so the finished goal can reach the panel only through the
    // transition handled below.
    recording->money = 10000.f;
    TextNode* buildingHint = textOf(play->tabs[5].get(), "HintText");
    TextNode* placeHint = textOf(play->tabs[9].get(), "HintText");
    ASSERT_TRUE(buildingHint && placeHint);
    // Two rounds with the hints blanked each time: a default written just on the first entry, or
    // kept from before, would fail the second.
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        buildingHint->setText(L"");
        placeHint->setText(L"");
        // Back from a screen opened over the play screen, nothing selected.
        CSharedRef<CEventSceneTransitionStart> back(new CEventSceneTransitionStart(nullptr, play.get(), false));
        play->onTransitionStart(back.get());
        EXPECT_EQ(play->goalLines[0]->getText(), money->getInfoText(false)) << "no progress on a done goal";
        EXPECT_TRUE(play->goalLines[0]->isChecked());
        // The text is compared as the key between percent signs, which is what this tab's hint
        // node holds here.
        EXPECT_EQ(core::stringc("%Hint_BuildingTab%"), core::stringc(buildingHint->getText().c_str()));
        EXPECT_EQ(core::stringc("%Hint_BuildingPlace%"), core::stringc(placeHint->getText().c_str()));
    }
}

TEST_F(PlayDisplay, TheBuildingTabsDefaultHintComesBackWhenItsOperationEnds)
{
    ASSERT_NO_FATAL_FAILURE(start());
    GBuildingNode* hotel = building("Camping1");
    TextNode* hint = textOf(play->tabs[5].get(), "HintText");
    ASSERT_NE(nullptr, hint);
    // No operation object is given; the state alone has to be enough for the tab to switch to its
    // progress texts.
    hotel->setOperation(EBO_CONSTRUCTION, nullptr);
    select(hotel);
    EXPECT_TRUE(hint->getText().empty()) << "the progress texts speak meanwhile";
    hotel->setOperation(EBO_NONE, nullptr);
    // The operation ended behind the screen's back, so the test asks for the refill that puts the
    // default hint back.
    play->fillBuildingTab();
    EXPECT_EQ(core::stringc("%Hint_BuildingTab%"), core::stringc(hint->getText().c_str()));
}

TEST_F(PlayDisplay, TheProgressPanelNamesTheWorkUnderWay)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The work a bus of workers does, read from what it mends; a restoration
    // by the type, a cleaning and a served request by themselves.
    const struct {
        const char* type;
        s32 mended;
        const char* label;
        const char* hint;
        // Last and defaulted, so a row may leave it out and keep the type's own kind. Several rows
        // use Station with different kinds: the fishing centre has words of its own, while the
        // tower, the headquarters and the plain station share the general building ones.
        s32 kind = -1;
    } cases[] = {
        {"Camping1", EBC_BROKEN, "InProgress_Repare", "InProgress_RepareHint"},
        {"Statue", EBC_DIRTY, "InProgress_Clean", "InProgress_CleanHint"},
        {"Garden", EBC_DIRTY, "InProgress_Clean", "InProgress_CleanHint"},
        {"Camping1", EBC_WAITING_FOR_SERVICE, "InProgress_Service", "InProgress_ServiceHint"},
        {"Station", EBC_UNFINISHED, "FishingCenterInProgress", "FishingCenterInProgressHint", EBK_FISHING_CENTRE},
        {"Station", EBC_UNFINISHED, "InProgress_Building", "InProgress_BuildingHint", EBK_OBSERVATION_TOWER},
        {"Pyramid", EBC_UNFINISHED, "PyramidInProgress", "PyramidInProgressHint"},
        {"Station", EBC_UNFINISHED, "InProgress_Building", "InProgress_BuildingHint"},
        {"Station", EBC_UNFINISHED, "InProgress_Building", "InProgress_BuildingHint", EBK_HEADQUARTERS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.mended) + " " + std::to_string(c.kind));
        GBuildingNode* b = building(c.type, true, c.kind);
        // Lives on the stack and is lent to the building by address, so it has to be taken off the
        // building at the end of the round, before it goes out of scope.
        MendingOperation work(c.mended);
        b->setOperation(EBO_WORK, &work);
        select(b);
        ASSERT_TRUE(play->progressNode->isVisible());
        const core::stringw label = dictionary->lookup(c.label);
        const core::stringw hint = dictionary->lookup(c.hint);
        // Without this, a key missing from the dictionary could compare one empty text with
        // another and pass.
        ASSERT_FALSE(label.empty() || hint.empty()) << "in the dictionary";
        EXPECT_EQ(std::string(core::stringc(label.c_str()).c_str()), text(play->progressNode.get(), "Text"));
        EXPECT_EQ(std::string(core::stringc(hint.c_str()).c_str()), text(play->progressNode.get(), "HintText"));
        b->setOperation(EBO_NONE, nullptr);
    }
    // Cleaning and repairing read apart in the game's words.
    EXPECT_NE(dictionary->lookup("InProgress_Clean"), dictionary->lookup("InProgress_Repare"));
    // The rows above compare the panel with the dictionary, so two entries with the same words
    // would go unnoticed there. These last checks make sure the words themselves differ.
    EXPECT_NE(dictionary->lookup("FishingCenterInProgress"), dictionary->lookup("PyramidInProgress"))
        << "each special place names its own work";
}

TEST_F(PlayDisplay, TheBuildListAndTheBuildTabsCardNameWhatTheBuildCosts)
{
    ASSERT_NO_FATAL_FAILURE(start());
    GBuildingNode* place = building("BuildingPlace");
    ListNode* hotels = play->buildMenu.getList(GBuildMenu::EBK_HOTELS);
    ASSERT_NE(nullptr, hotels);
    // Each list entry carries the building type it would build. Going through that pointer ties
    // the price in the row to the type whose card is filled further down.
    const GBuildingType* camping = dynamic_cast<const GBuildingType*>(hotels->getItemUserData(0));
    ASSERT_NE(nullptr, camping);
    // If cost and sale price were equal, the checks below could not tell which of the two the list
    // and the card show.
    ASSERT_NE(camping->cost, camping->sellPrice) << "the two prices differ in the demo";
    // Made the way the display is expected to make it: the cost cut to a whole number, grouped by
    // formatScore and put into the money text.
    const std::wstring cost = formatText("MoneyDollar", formatScore(s32(camping->cost))).c_str();
    EXPECT_EQ(cost, std::wstring(hotels->getItem(0)->getText(0).c_str()));
    BaseNode* card = play->buildMenu.getTab(GBuildMenu::EBK_HOTELS)->findChild(CStringId("BuildingInfoNode"), 1);
    ASSERT_NE(nullptr, card);
    play->fillInfoCard(card, camping, place, false);
    const std::string name = text(card, "NameText");
    // A search, not an equality, because the line holds the building's name as well as the price.
    EXPECT_NE(std::string::npos, name.find(core::stringc(cost.c_str()).c_str())) << name;
}

TEST_F(PlayDisplay, TheClockFollowsTheLevelTimeAndWarnsOnce)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The limit is in seconds while the level's running time is in milliseconds, so the end is
    // reached at 60000.
    configuration->levelTime = 60;
    play->fillGoalPanels();
    EXPECT_EQ(text(play->timeNode.get(), "TargetTimeText"), "01:00");
    EXPECT_EQ(text(play->timeNode.get(), "TimeText"), "00:00");
    // A turned angle must also lead to a new drawing; the version has to have grown by the end, or
    // the dial could hold the right angle and still look unchanged.
    const u64 marks = play->ellipse->getDrawnVersion();
    recording->levelTime = 0.f;
    // A 20 ms clock to past the limit.
    size_t warnedAt = 0;
    // Steps of 20 up to 61000 are whole numbers a float holds exactly, so the loop meets 30000 on
    // the dot and the == below is reliable. There, half of the 60 seconds is gone, which is half a
    // turn: 180 degrees for both the dial and the arrow.
    for (int tick = 0; recording->levelTime < 61000.f; ++tick) {
        recording->levelTime += 20.f;
        play->updateClock();
        // Only the first sighting is kept, which gives the tick on which the warning came; the
        // counts after the loop show that it was not repeated.
        if (!warnedAt && sounds.plays("AlmostEnd"))
            warnedAt = static_cast<size_t>(recording->levelTime);
        if (recording->levelTime == 30000.f) {
            EXPECT_EQ(play->ellipse->getAngle1(), 180);
            EXPECT_EQ(play->longArrow->getRotation().Z, 180.f);
            EXPECT_EQ(text(play->timeNode.get(), "TimeText"), "00:30");
        }
    }
    EXPECT_GT(play->ellipse->getDrawnVersion(), marks);
    // At exactly 45000 the clock is still silent, and the next 20 ms tick warns. For this limit
    // that is 15 seconds before the end.
    EXPECT_EQ(warnedAt, 45020u);
    EXPECT_EQ(sounds.plays("AlmostEnd"), 1u);
    EXPECT_EQ(sounds.plays("TimeOver"), 1u);
    // The loop ran one second over, which would be 366 degrees if the angle were not held at a
    // full turn.
    EXPECT_EQ(play->ellipse->getAngle1(), 360);
}

TEST_F(PlayDisplay, AClockThatIsOffOrHasNoLimitNeitherTurnsNorSounds)
{
    ASSERT_NO_FATAL_FAILURE(start());
    struct SRow {
        bool clockOn;
        s32 levelTime;
    };
    // One row switches the clock off while the limit is good; the other two leave it on with a
    // limit of 0 and of -1. Each has to be enough by itself to stop the clock, and neither limit
    // may end up as a divisor.
    for (const SRow& row : {SRow{false, 60}, SRow{true, 0}, SRow{true, -1}}) {
        SCOPED_TRACE(row.levelTime);
        configuration->isClockOn = row.clockOn;
        configuration->levelTime = row.levelTime;
        // Set back for each row, so an angle left by the previous one cannot decide this one's
        // result.
        play->ellipse->setAngle1(0);
        // The times run past 60 seconds, so a clock that wrongly took the limit of 60 as valid
        // would have both warned and rung.
        for (f32 t : {0.f, 20.f, 59000.f, 70000.f}) {
            recording->levelTime = t;
            play->updateClock();
        }
        EXPECT_EQ(play->ellipse->getAngle1(), 0);
        EXPECT_EQ(play->longArrow->getRotation().Z, 0.f);
        EXPECT_EQ(sounds.plays("AlmostEnd"), 0u);
        EXPECT_EQ(sounds.plays("TimeOver"), 0u);
    }
    // startLevel hid the text of a level without a clock.
    configuration->isClockOn = false;
    // Drops the base fixture's reference alone; recording still holds the level.
    level = CSharedRef<GGameLevelScene>();
}

// The tab follows from who owns the place, whether a buyer is waiting, whether anything stands
// there and whether work is under way. The cases go through them one after another on fresh
// buildings.
TEST_F(PlayDisplay, TheTabFitsTheSelectedBuilding)
{
    ASSERT_NO_FATAL_FAILURE(start());
    select(nullptr);
    EXPECT_EQ(activeTab(), 7);

    GBuildingNode* foreign = building("Camping1", false);
    select(foreign);
    // A place owned by someone else gets the purchase tab whether or not it is for sale; the
    // button's state and hint deal with that difference.
    EXPECT_EQ(activeTab(), 6);
    foreign->setForSale(true);
    select(foreign);
    EXPECT_EQ(activeTab(), 6);

    GBuildingNode* offered = building("Camping1");
    offered->setBuyRequest(true);
    select(offered);
    EXPECT_EQ(activeTab(), 5) << "an offer but not for sale";
    offered->setForSale(true);
    offered->setBuyRequest(true);
    // The tab for an offer needs the sale and the request together. This makes sure the building
    // reports a waiting buyer before the tab is blamed for a wrong choice.
    ASSERT_TRUE(offered->isBuyerWaiting());
    select(offered);
    EXPECT_EQ(activeTab(), 8);
    EXPECT_EQ(text(play->tabs[8].get(), "HintText"), "%Hint_BuyRequestTab%");

    GBuildingNode* place = building("BuildingPlace");
    select(place);
    EXPECT_EQ(activeTab(), 9);

    // Under construction: Level 0 with operation 1 shows progress and abort.
    place->setOperation(EBO_CONSTRUCTION, nullptr);
    // The same empty place that opened tab index 9 a moment ago now belongs on the building tab,
    // because the running construction counts for more than its level of 0.
    select(place);
    EXPECT_EQ(activeTab(), 5);
    EXPECT_TRUE(play->progressNode->isVisible());
    EXPECT_TRUE(play->abortButton->isVisible());
    EXPECT_EQ(text(play->progressNode.get(), "Text"), "Building");
    place->setOperation(EBO_NONE, nullptr);
}

TEST_F(PlayDisplay, ANewSelectionStartsItsSoundOnceAndTheTickFollowsItsOperation)
{
    ASSERT_NO_FATAL_FAILURE(start());
    SelectionCues cues;
    setCueRecorder(&cues);
    // Works on a copy, so the extra cue stays out of the catalogue and the second building keeps
    // the cue of its own type.
    GBuildingType camping = *catalogue->findType(CStringId("Camping1"));
    camping.selectedSoundCue = CStringId("CampingSelected");
    GBuildingNode* first = building("Camping1");
    first->setBuildingType(&camping, false);
    // Made last, so it is the level's selection as well, and the timer tick at the end finds its
    // running operation.
    GBuildingNode* second = building("Camping1");
    CSharedRef<QuarterOperation> work(new QuarterOperation);
    second->setOperation(EBO_CONSTRUCTION, work.get());
    play->selectBuilding(first, nullptr);
    // The same building as new and previous selection: a repeat, which must stay silent. So three
    // calls leave two cues, one for each building.
    play->selectBuilding(first, first);
    play->selectBuilding(second, first);
    setCueRecorder(nullptr);
    EXPECT_EQ(cues.cues, (std::vector<std::string>{"CampingSelected", second->getSoundCue().getString().c_str()}));

    // Each tick fills the running operation's progress again.
    ASSERT_TRUE(runUntil([&] { return manager->getCurrentScene() == play.get(); }));
    // No start-up step is left waiting when the tick comes, so the tick is free to do its ordinary
    // refresh.
    play->pendingStep = GGamePlayScene::EPS_NONE;
    // Emptied first, since selecting the building may already have filled the bar; a quarter
    // afterwards can come only from the tick.
    play->progressBar->setValue(0.f);
    play->onTimer(20);
    EXPECT_EQ(play->progressBar->getValue(), 0.25f);
    second->setOperation(EBO_NONE, nullptr);
}

TEST_F(PlayDisplay, TabHintsFollowTheControlUnderThePointer)
{
    ASSERT_NO_FATAL_FAILURE(start());
    GBuildingNode* hotel = building("Camping1");
    // With no materials and no free workers, repairing and demolishing cannot be paid for, which
    // brings out their "can't" hints. Upgrading is unaffected, because the recording level says
    // yes to it regardless of stock.
    recording->materials = 0.f;
    recording->freeWorkers = 0;
    select(hotel);
    TextNode* hint = textOf(play->tabs[5].get(), "HintText");
    ControlNode* hotelGroup = play->hotelButtons.get();
    struct SRow {
        const char* button;
        s32 condition;
        const char* hint;
    };
    // The condition is weighed before the means. The same upgrade button explains a broken
    // building and a dirty one differently, and the repair button on a sound building says there
    // is nothing to repair although the stock is empty.
    const SRow rows[] = {
        {nullptr, EBC_NONE, "%Hint_BuildingTab%"},
        {"SellButton", EBC_NONE, "%Hint_BuildingSellButton%"},
        {"UpgradeButton", EBC_NONE, "%Hint_BuildingTabUpgrade%"},
        {"UpgradeButton", EBC_BROKEN, "%Hint_BuildingTabCantUpgradeBroken%"},
        {"UpgradeButton", EBC_DIRTY, "%Hint_BuildingTabCantUpgradeBusy%"},
        {"RepairButton", EBC_BROKEN, "%Hint_BuildingTabCantRepare%"},
        {"RepairButton", EBC_NONE, "%Hint_BuildingTabNoRepare%"},
        {"DestroyButton", EBC_NONE, "%Hint_BuildingTabCantDestroy%"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.hint);
        hotel->setCondition(row.condition);
        // The refill brings the buttons in line with the new condition before the hint is asked
        // for. A null control stands for a pointer that is over none of them, which gives the
        // tab's default hint.
        play->fillBuildingTab();
        play->showTabHint(row.button ? tab6Button(hotelGroup, row.button) : nullptr);
        EXPECT_EQ(core::stringc(hint->getText().c_str()), core::stringc(row.hint));
    }
    hotel->setCondition(EBC_NONE);
    GBuildingType top = *hotel->getBuildingType();
    // A type that names no next level cannot be upgraded, whatever the level's answer or the
    // stock.
    top.nextLevelName = CStringId();
    hotel->setBuildingType(&top, false);
    play->fillBuildingTab();
    EXPECT_FALSE(tab6Button(hotelGroup, "UpgradeButton")->isEnabled()) << "no next level";
    play->showTabHint(tab6Button(hotelGroup, "UpgradeButton"));
    EXPECT_EQ(core::stringc(hint->getText().c_str()), core::stringc("%Hint_BuildingTabNoUpgrade%"));

    // The purchase: not for sale without the level's bonus, then by the money.
    GBuildingNode* foreign = building("Camping1", false);
    select(foreign);
    TextNode* buyHint = textOf(play->tabs[6].get(), "HintText");
    EXPECT_EQ(core::stringc(buyHint->getText().c_str()), core::stringc("%Hint_BuyTab%"));
    BaseNode* buy = play->tabs[6]->findChild(CStringId("BuyButton"), 1);
    play->showTabHint(buy);
    EXPECT_EQ(core::stringc(buyHint->getText().c_str()), core::stringc("%Hint_CantBuyNotForSaleButton%"));
    foreign->setForSale(true);
    // Exactly the price is enough, and one less is not. The hint is asked for again without
    // refilling the tab, so it has to be worked out from the level's money at that moment.
    recording->money = foreign->getPrice(nullptr);
    play->showTabHint(buy);
    EXPECT_EQ(core::stringc(buyHint->getText().c_str()), core::stringc("%Hint_BuyButton%"));
    recording->money -= 1.f;
    play->showTabHint(buy);
    EXPECT_EQ(core::stringc(buyHint->getText().c_str()), core::stringc("%Hint_CantBuyButton%"));
    EXPECT_NE(text(play->tabs[6].get(), "PriceText").find('$'), std::string::npos);
}

TEST_F(PlayDisplay, AnUpgradeThatCannotStartSaysWhatStandsInItsWay)
{
    ASSERT_NO_FATAL_FAILURE(start());
    GBuildingNode* hotel = building("Camping1");
    const GBuildingType* next = catalogue->findType(hotel->getBuildingType()->nextLevelName);
    ASSERT_NE(nullptr, next);
    // All three costs are those of the next level's type, because an upgrade builds that type, not
    // the present one.
    const f32 cost = next->cost;
    const f32 materials = next->getBuildMaterialsCost(configuration);
    const s32 workers = next->getBuildWorkersCost(configuration);
    TextNode* hint = textOf(play->tabs[5].get(), "HintText");
    struct SRow {
        bool forSale;
        s32 condition;
        f32 moneyShort;
        f32 materialsShort;
        s32 workersShort;
        const char* hint;
    };
    // The rows fix the order in which reasons are given when several hold. Broken comes before
    // missing money, money before materials, and materials before workers: the third row lacks all
    // three and names the money. The last row lacks nothing, and as the level still refuses, the
    // general hint remains.
    const SRow rows[] = {
        {true, EBC_NONE, 0.f, 0.f, 0, "%Hint_BuildingTabCantUpgradeForSale%"},
        {false, EBC_BROKEN, 1.f, 0.f, 0, "%Hint_BuildingTabCantUpgradeBroken%"},
        {false, EBC_NONE, 1.f, 1.f, 1, "%Hint_BuildingTabCantUpgradeMoney%"},
        {false, EBC_NONE, 0.f, 1.f, 1, "%Hint_BuildingTabCantUpgradeMaterials%"},
        {false, EBC_NONE, 0.f, 0.f, 1, "%Hint_BuildingTabCantUpgradeWorkers%"},
        {false, EBC_NONE, 0.f, 0.f, 0, "%Hint_BuildingTabCantUpgrade%"},
    };
    // The level refuses in every row, so the button is disabled throughout and the hint has to
    // find the reason from the building and the stock.
    recording->buildable = false;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.hint);
        hotel->setForSale(row.forSale);
        hotel->setCondition(row.condition);
        // Each figure is the exact cost less the row's shortfall, so 0 means just enough and 1
        // means short by the smallest whole amount.
        recording->money = cost - row.moneyShort;
        recording->materials = materials - row.materialsShort;
        recording->freeWorkers = workers - row.workersShort;
        select(hotel);
        ControlNode* upgrade = tab6Button(play->hotelButtons.get(), "UpgradeButton");
        ASSERT_NE(nullptr, upgrade);
        EXPECT_FALSE(upgrade->isEnabled());
        // The button is disabled here, and it must still explain itself when the pointer is on it.
        play->showTabHint(upgrade);
        EXPECT_EQ(core::stringc(hint->getText().c_str()), core::stringc(row.hint));
    }
}

TEST_F(PlayDisplay, AnAcceptedOfferSetsTheMoneyAchievements)
{
    ASSERT_NO_FATAL_FAILURE(start());
    GBuildingNode* sold = building("Camping1");
    // Starting from 0, the money after the sale is exactly the 123456 the level pays, a number a
    // float holds without loss, so the counters can be compared as integers.
    recording->money = 0.f;
    recording->saleMoney = 123456.f;
    // A free-standing button with nothing but its name: the screen picks the command by that name,
    // so the button need not belong to a tab.
    CSharedRef<ButtonNode> accept(new ButtonNode(CContentKey(content.get(), "B"), nullptr, nullptr));
    accept->setName(CStringId("AcceptSellOfferButton"));
    recording->calls.clear();
    // The offer is accepted and the sale runs, yet the click is reported as not consumed.
    EXPECT_FALSE(clicked(accept.get()));
    EXPECT_EQ(recording->calls, std::vector<std::string>{"sell"});
    EXPECT_EQ(sold, recording->selectedBuilding.get());
    for (s32 counter : {7, 8, 9})
        EXPECT_EQ(achievements->getCounter(counter), 123456) << counter;
}

TEST_F(PlayDisplay, ProgressPanelAndAbortButtonByOperation)
{
    ASSERT_NO_FATAL_FAILURE(start());
    struct SRow {
        const char* type;
        s32 state;
        bool panel;
        bool abort;
        const char* label;
        const char* hint;
    };
    // No operation object is given, so the words come from the building's type and state alone.
    // Construction reads as upgrading for Camping2 and as building for Camping1, and the same
    // EBO_WORK is a repair, a building or an excavation depending on the type. A running feature
    // cannot be aborted, and serving shows no panel.
    const SRow rows[] = {
        {"Camping2", EBO_CONSTRUCTION, true, true, "Upgrading", "The building is being upgraded."},
        {"Camping1", EBO_CONSTRUCTION, true, true, "Building", "The building is going up."},
        {"Camping1", EBO_DEMOLITION, true, true, "Demolishing", "The building is coming down."},
        {"Camping1", EBO_WORK, true, true, "Repairing", "The workers mend the building."},
        {"Station", EBO_WORK, true, true, "Building", "The building is going up."},
        {"Pyramid", EBO_WORK, true, true, "Excavating", "The workers dig the pyramid out; it opens when they are done."},
        {"Pyramid", EBO_FEATURE, true, false, "Show running", "The pyramid show is on: the places around it earn more."},
        {"Station", EBO_FEATURE, true, false, "Feature running", "The feature runs; the building is busy."},
        {"Camping1", EBO_SERVING, false, false, "", ""},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + std::to_string(row.state));
        GBuildingNode* b = building(row.type);
        b->setOperation(row.state, nullptr);
        select(b);
        EXPECT_EQ(activeTab(), 5);
        EXPECT_EQ(play->progressNode->isVisible(), row.panel);
        // With the panel hidden, its button and texts are not seen, so their state is left
        // unchecked.
        if (row.panel) {
            EXPECT_EQ(play->abortButton->isVisible(), row.abort);
            EXPECT_EQ(text(play->progressNode.get(), "Text"), row.label);
            EXPECT_EQ(text(play->progressNode.get(), "HintText"), row.hint);
        }
        b->setOperation(EBO_NONE, nullptr);
    }
}

TEST_F(PlayDisplay, HotelButtonsFollowConditionSaleAndStock)
{
    ASSERT_NO_FATAL_FAILURE(start());
    GBuildingNode* hotel = building("Camping1");
    const GBuildingType& type = *hotel->getBuildingType();
    ControlNode* group = play->hotelButtons.get();
    // Finds the button again at each call, so the answer reflects the state after the latest
    // refill.
    const auto enabled = [&](const char* name) { return tab6Button(group, name)->isEnabled(); };

    recording->materials = 1000.f;
    recording->freeWorkers = 10;
    select(hotel);
    EXPECT_TRUE(group->isVisible());
    EXPECT_TRUE(enabled("UpgradeButton"));
    EXPECT_TRUE(enabled("SellButton"));
    EXPECT_FALSE(enabled("RepairButton"));
    EXPECT_FALSE(tab6Button(group, "CustomAction1Button")->isVisible());
    EXPECT_EQ(tab6Button(group, "SellButton")->getTemplateName(), CStringId("Game_SellButton"));

    // Being for sale blocks the upgrade and turns the sell button into the one that takes the
    // offer back, by giving it another template.
    hotel->setForSale(true);
    play->fillBuildingTab();
    EXPECT_FALSE(enabled("UpgradeButton"));
    EXPECT_EQ(tab6Button(group, "SellButton")->getTemplateName(), CStringId("Game_UnSellButton"));
    hotel->setForSale(false);
    // Two independent switches in one go: the configuration turns selling off, and the level's
    // refusal turns the upgrade off. Both are set back before the repair cases, which would
    // otherwise start from a blocked hotel.
    configuration->isSellOn = false;
    recording->buildable = false;
    play->fillBuildingTab();
    EXPECT_FALSE(enabled("SellButton"));
    EXPECT_FALSE(enabled("UpgradeButton"));
    configuration->isSellOn = true;
    recording->buildable = true;

    // Broken: repair with the stock exactly covering it, then one short.
    hotel->setCondition(EBC_BROKEN);
    recording->materials = type.getRepairMaterialsCost(configuration);
    recording->freeWorkers = type.getRepairWorkersCost(configuration);
    play->fillBuildingTab();
    EXPECT_TRUE(enabled("RepairButton"));
    EXPECT_FALSE(enabled("UpgradeButton"));
    recording->materials -= 1.f;
    play->fillBuildingTab();
    EXPECT_FALSE(enabled("RepairButton"));
    // The missing material is put back before a worker is taken away, so each shortage is shown to
    // disable the repair by itself.
    recording->materials += 1.f;
    recording->freeWorkers -= 1;
    play->fillBuildingTab();
    EXPECT_FALSE(enabled("RepairButton"));

    // Demolition is checked while the hotel is still broken: the condition does not stop it, but
    // one worker too few does.
    recording->freeWorkers = type.getDestroyWorkersCost(configuration);
    play->fillBuildingTab();
    EXPECT_TRUE(enabled("DestroyButton"));
    recording->freeWorkers -= 1;
    play->fillBuildingTab();
    EXPECT_FALSE(enabled("DestroyButton"));

    // Dirty: the special service group instead.
    hotel->setCondition(EBC_DIRTY);
    play->fillBuildingTab();
    EXPECT_FALSE(group->isVisible());
    EXPECT_TRUE(play->serviceButtons->isVisible());
}

TEST_F(PlayDisplay, FeatureButtonsStandByTheirCountAndShowTheRecharge)
{
    ASSERT_NO_FATAL_FAILURE(start());
    GBuildingType garden = *catalogue->findType(CStringId("Garden"));
    // The feature buttons under test belong to the joy group; if the catalogue's garden were of
    // another kind, the lookups below would examine a group that is not shown.
    ASSERT_EQ(garden.type, 1);
    const GBuildingType* cafe = catalogue->findType(CStringId("Cafe"));
    garden.activeFeatures.clear();
    // The garden borrows the café's first feature, so the button is expected to take the café's
    // template name.
    garden.activeFeatures.push_back(cafe->activeFeatures[0]);
    GBuildingNode* joy = building("Garden");
    joy->setBuildingType(&garden, false);
    select(joy);
    ControlNode* first = tab6Button(play->joyButtons.get(), "ActiveFeature1Button");
    ControlNode* second = tab6Button(play->joyButtons.get(), "ActiveFeature2Button");
    EXPECT_TRUE(play->joyButtons->isVisible());
    // The row of buttons is laid out by its count: a single one stands at 625. With two they stand
    // at 564 and 685, 121 apart, which keeps the pair centred at 624.5.
    EXPECT_EQ(first->getPosition(), core::vector3df(625.f, 10.f, 0.f));
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(first->getTemplateName(), CStringId("CafeFeature1Button"));

    // Two features, the second locked: "Game_U" with the lock picture.
    garden.activeFeatures.push_back(cafe->activeFeatures[0]);
    joy->setBuildingType(&garden, false);
    play->fillBuildingTab();
    EXPECT_EQ(first->getPosition(), core::vector3df(564.f, 10.f, 0.f));
    EXPECT_EQ(second->getPosition(), core::vector3df(685.f, 10.f, 0.f));
    // Confirms that the second feature is really locked, since the template and the lock picture
    // below depend on it.
    ASSERT_FALSE(joy->isFeatureUnlocked(1));
    EXPECT_EQ(second->getTemplateName(), CStringId("Game_U"));
    EXPECT_TRUE(second->getTemplateRoot()->findChild(CStringId("AddImage"), 1));

    // The recharge indicator of the first button's template.
    SpriteNode* fill = nodeCast<SpriteNode>(first->getTemplateRoot()->getChild(0));
    SpriteNode* cap = nodeCast<SpriteNode>(first->getTemplateRoot()->getChild(1));
    ASSERT_TRUE(fill && cap);
    joy->activateFeature(0);
    // A state other than 0 means the feature is in use or recharging; without it there would be no
    // progress for the indicator to show.
    ASSERT_NE(joy->getFeatureState(0), 0);
    play->fillBuildingTab();
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(cap->isVisible());
    const f32 p = joy->getFeatureProgress(0);
    // The remaining part of the recharge, scaled to 91 pixels, rounded to a whole one and moved
    // down by 5. At progress 0 this gives 96 and at progress 1 it gives 5, so the cap, which takes
    // the rest of the 101, grows from 5 to 96.
    const f32 h = std::floor((1.f - p) * 91.f + 0.5f) + 5.f;
    EXPECT_EQ(fill->getBounds().Y, h);
    EXPECT_EQ(cap->getBounds().Y, 101.f - h);
    EXPECT_EQ(cap->getImagePivotPoint(), core::vector2df(0.f, h));
    EXPECT_EQ(cap->getImageStretchY(), SpriteNode::EIS_CROP);

    // Cleaning a dirty decoration takes the repair costs: one short disables it.
    garden.serveAreaIncomeBonus = 10.f;
    joy->setBuildingType(&garden, false);
    joy->setCondition(EBC_DIRTY);
    ControlNode* clean = tab6Button(play->joyButtons.get(), "CleanButton");
    // Round 0 has exactly the costs, round 1 lacks one material and round 2 one worker. The button
    // stays visible in all three and is enabled only in the first.
    for (int shortOf = 0; shortOf < 3; ++shortOf) {
        recording->materials = garden.getRepairMaterialsCost(configuration) - (shortOf == 1 ? 1.f : 0.f);
        recording->freeWorkers = garden.getRepairWorkersCost(configuration) - (shortOf == 2 ? 1 : 0);
        play->fillBuildingTab();
        EXPECT_TRUE(clean->isVisible());
        EXPECT_EQ(clean->isEnabled(), shortOf == 0) << shortOf;
    }
}

TEST_F(PlayDisplay, TheRechargeIndicatorStaysWithinItsButton)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ControlNode* button = tab6Button(play->joyButtons.get(), "ActiveFeature1Button");
    ASSERT_TRUE(button->getTemplateRoot());
    SpriteNode* fill = nodeCast<SpriteNode>(button->getTemplateRoot()->getChild(0));
    SpriteNode* cap = nodeCast<SpriteNode>(button->getTemplateRoot()->getChild(1));
    ASSERT_TRUE(fill && cap);
    struct SRow {
        f32 p;
        f32 h; // 0: no progress
    };
    // The heights come from (1 - p) * 91, rounded, plus 5: for 0.5 that is 45.5, rounded to 46,
    // hence 51. A progress above 1 is held at 1 and gives 5 as well, while a negative one means
    // that nothing is recharging. A real height is at least 5, so 0 is free to mark that row.
    for (const SRow& row : {SRow{-1.f, 0.f}, SRow{0.f, 96.f}, SRow{0.5f, 51.f}, SRow{1.f, 5.f}, SRow{1.5f, 5.f}}) {
        SCOPED_TRACE(row.p);
        GGamePlayScene::showRecharge(button, row.p);
        if (row.h == 0.f) {
            // With nothing recharging, the fill covers the whole 119 by 101 button and the cap is
            // hidden.
            EXPECT_EQ(fill->getBounds(), core::vector3df(119.f, 101.f, 0.f));
            EXPECT_FALSE(cap->isVisible());
            continue;
        }
        EXPECT_EQ(fill->getBounds(), core::vector3df(119.f, row.h, 0.f));
        EXPECT_TRUE(cap->isVisible());
        // The cap starts where the fill ends, and their heights add up to 101, so the two meet
        // without a gap or overlap. It sits slightly off the fill in depth.
        EXPECT_EQ(cap->getPosition(), core::vector3df(0.f, row.h, 0.01f));
        EXPECT_EQ(cap->getBounds(), core::vector3df(119.f, 101.f - row.h, 0.f));
    }
}

TEST_F(PlayDisplay, TheSpecialServiceButtonChecksItsCosts)
{
    ASSERT_NO_FATAL_FAILURE(start());
    GBuildingNode* station = building("Station");
    station->setCondition(EBC_NONE);
    ControlNode* serve = tab6Button(play->serviceButtons.get(), "CustomServeButton");
    const f32 cost = station->getBuildingType()->activeFeatures[0].moneyCost;
    // Exactly the feature's price, which must be enough; one less is tried below.
    recording->money = cost;
    select(station);
    EXPECT_TRUE(serve->isVisible());
    EXPECT_TRUE(serve->isEnabled());
    EXPECT_EQ(serve->getTemplateName(), CStringId("StationFeature1Button"));
    recording->money = cost - 1.f;
    play->fillBuildingTab();
    EXPECT_FALSE(serve->isEnabled());

    station->setCondition(EBC_UNFINISHED);
    play->fillBuildingTab();
    EXPECT_EQ(serve->getTemplateName(), CStringId("Game_RestoreButton"));
    // The money is still one short of the feature's price here. A restoration does not ask for
    // that price: the level's answer decides, as the refusal that follows shows.
    EXPECT_TRUE(serve->isEnabled());
    recording->buildable = false;
    play->fillBuildingTab();
    EXPECT_FALSE(serve->isEnabled());
}

// Each row is one click on a fresh building, with the command it should reach and whether the
// click counts as consumed. A click that runs nothing can still be consumed, as when selling a
// place the player does not own, while the offer buttons never report it.
TEST_F(PlayDisplay, ButtonsRunTheirCommandsOnTheSelectedBuilding)
{
    ASSERT_NO_FATAL_FAILURE(start());
    struct SRow {
        const char* type;
        bool owned;
        s32 condition;
        s32 operation;
        const char* button;
        std::vector<std::string> calls;
        bool consumed;
    };
    // "CustomServeButton" leads to three commands depending on the condition: restore, serve, or
    // the first feature. The third feature button on the water park is consumed without a command.
    // An abort counts for construction, but not for serving or a running feature.
    const SRow rows[] = {
        {"Camping1", true, 0, 0, "DestroyButton", {"destroy"}, true},
        {"Camping1", true, 0, 0, "UpgradeButton", {"upgrade"}, true},
        {"Camping1", true, 1, 0, "RepairButton", {"repair"}, true},
        {"Garden", true, 2, 0, "CleanButton", {"clean"}, true},
        {"Camping1", true, 0, 0, "SellButton", {"recalculate"}, true},
        {"Camping1", false, 0, 0, "SellButton", {}, true},
        {"Camping1", false, 0, 0, "BuyButton", {"buy"}, true},
        {"Camping1", true, 0, 0, "AcceptSellOfferButton", {"sell"}, false},
        {"Camping1", false, 0, 0, "AcceptSellOfferButton", {}, false},
        {"Camping1", false, 0, 0, "DeclineSellOfferButton", {}, false},
        {"Pyramid", true, 3, 0, "CustomServeButton", {"restore"}, true},
        {"Pyramid", true, 0, 0, "CustomServeButton", {"feature0"}, true},
        {"Cafe", true, 0, 0, "ActiveFeature1Button", {"feature0"}, true},
        {"Cafe", true, 0, 0, "DestroyButton", {"destroy"}, true},
        {"Camping1", true, 5, 0, "CustomServeButton", {"serve"}, true},
        {"AquaPark", true, 0, 0, "ActiveFeature2Button", {"feature1"}, true},
        {"AquaPark", true, 0, 0, "ActiveFeature3Button", {}, true},
        {"Camping1", true, 0, EBO_CONSTRUCTION, "AbortButton", {"recalculate"}, true},
        {"Camping1", true, 0, EBO_SERVING, "AbortButton", {}, true},
        {"Camping1", true, 0, EBO_FEATURE, "AbortButton", {}, true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::string(row.button) + " on " + row.type);
        GBuildingNode* b = building(row.type, row.owned);
        b->setCondition(row.condition);
        CSharedRef<QuarterOperation> operation(new QuarterOperation);
        // A row with operation 0 is idle and gets no operation object; the others get one whose
        // finishes can be counted after the click.
        b->setOperation(row.operation, row.operation ? operation.get() : nullptr);
        recording->calls.clear();
        CSharedRef<ButtonNode> button(new ButtonNode(CContentKey(content.get(), "B"), nullptr, nullptr));
        button->setName(CStringId(row.button));
        EXPECT_EQ(clicked(button.get()), row.consumed);
        EXPECT_EQ(recording->calls, row.calls);
        // For an owned building this button only puts it on offer. The sale itself waits for the
        // accept button, which is why the row expects a recalculation and no "sell".
        if (std::string(row.button) == "SellButton" && row.owned)
            EXPECT_TRUE(b->isForSale());
        if (std::string(row.button) == "AbortButton" && !row.calls.empty()) {
            EXPECT_EQ(b, recording->selectedBuilding.get()) << "the level keeps it selected";
            EXPECT_EQ(nullptr, play->buildMenu.getSelectedPlace()) << "the pointing selection is cleared";
        }
        // A successful abort finishes the operation exactly once. For serving and features the
        // click must leave the operation alone, so the count stays at 0.
        if (std::string(row.button) == "AbortButton")
            EXPECT_EQ(operation->finishes, row.calls.empty() ? 0 : 1);
        b->setOperation(EBO_NONE, nullptr);
    }
    // Without a selected building nothing runs.
    recording->selectedBuilding.reset();
    // The selection has just been emptied, so a command that ran now would arrive with no
    // building; each button has to stop before that.
    recording->calls.clear();
    for (const char* name : {"CustomServeButton", "DestroyButton", "ActiveFeature1Button", "AbortButton"}) {
        CSharedRef<ButtonNode> button(new ButtonNode(CContentKey(content.get(), "B"), nullptr, nullptr));
        button->setName(CStringId(name));
        clicked(button.get());
    }
    EXPECT_TRUE(recording->calls.empty());
}

TEST_F(PlayDisplay, TheCardShowsNameFiguresStarsAndPicture)
{
    ASSERT_NO_FATAL_FAILURE(start());
    BaseNode* card = play->tabs[5]->findChild(CStringId("BuildingInfoNode"), 1);
    ASSERT_TRUE(card);
    GBuildingType hotel = *catalogue->findType(CStringId("Camping2"));
    // The card fills one star fewer than the level: level 3 shows two of the five stars filled,
    // and level 1, tried further down, shows none.
    hotel.level = 3;
    GBuildingNode* b = building("Camping2");
    b->setBuildingType(&hotel, false);
    play->fillInfoCard(card, &hotel, b, true);
    const std::string name = text(card, "NameText");
    EXPECT_EQ(name.substr(0, 8), "CAMPING:") << name;
    BaseNode* preview = card->findChild(CStringId("Preview"), 1);
    ASSERT_TRUE(preview);
    CContentManager* names = content.get();
    std::vector<std::string> stars;
    // The stars are the preview's child sprites, taken in child order. A star without a picture is
    // noted as an empty name, so it cannot be mistaken for an empty star, which has a picture of
    // its own.
    for (u32 i = 0; i < preview->getChildCount(); ++i) {
        const SpriteNode* star = nodeCast<SpriteNode>(preview->getChild(i));
        stars.push_back(star->getAtlasTexture() ? names->getContentName(star->getAtlasTexture()).c_str() : "");
    }
    ASSERT_EQ(stars.size(), 5u);
    EXPECT_EQ(stars[0], "levels/common/Stars/FilledStar.png");
    EXPECT_EQ(stars[1], "levels/common/Stars/FilledStar.png");
    EXPECT_EQ(stars[2], "levels/common/Stars/EmptyStar.png");

    hotel.level = 1;
    play->fillInfoCard(card, &hotel, b, true);
    for (u32 i = 0; i < preview->getChildCount(); ++i) {
        const SpriteNode* star = nodeCast<SpriteNode>(preview->getChild(i));
        ASSERT_TRUE(star->getAtlasTexture());
        EXPECT_EQ(std::string(names->getContentName(star->getAtlasTexture()).c_str()),
                  "levels/common/Stars/EmptyStar.png");
    }
    const GBuildingType* garden = catalogue->findType(CStringId("Garden"));
    play->fillInfoCard(card, garden, b, true);
    // A garden has no star rating, so the picture left by the hotel has to be removed; showing an
    // empty star would be wrong here.
    EXPECT_FALSE(nodeCast<SpriteNode>(preview->getChild(0))->getAtlasTexture());

    // A display name too long for one line puts the price under it.
    TextNode* nameText = textOf(card, "NameText");
    // Only 40 units wide, so the name and price cannot share a line, and the price has to follow
    // the colon on a new one.
    nameText->setBounds(core::vector3df(40.f, 40.f, 0.f));
    play->fillInfoCard(card, &hotel, b, true);
    EXPECT_NE(std::string(core::stringc(nameText->getText().c_str()).c_str()).find(":\n"), std::string::npos);
}

TEST_F(PlayDisplay, TheCardShowsBrokenOrNextLevelAndTheHoveredFeature)
{
    ASSERT_NO_FATAL_FAILURE(start());
    BaseNode* card = play->tabs[5]->findChild(CStringId("BuildingInfoNode"), 1);
    ASSERT_TRUE(card);
    BaseNode* broken = card->findChild(CStringId("BrokenNode"), 1);
    BaseNode* after = card->findChild(CStringId("AfterUpgradeNode"), 1);
    GBuildingNode* b = building("Camping1");
    const GBuildingType* type = b->getBuildingType();
    const GBuildingType* next = catalogue->findType(type->nextLevelName);
    ASSERT_TRUE(next);
    play->fillInfoCard(card, type, b, true);
    EXPECT_TRUE(after->isVisible());
    EXPECT_FALSE(broken->isVisible());
    // The capacity shown is that of the next level's type, worked out with the same configuration
    // the screen uses.
    EXPECT_EQ(text(after, "GuestsNode/Text"),
              std::string("Room for ") + std::to_string(next->getGuestsCount(configuration)));

    b->setCondition(EBC_BROKEN);
    // Makes sure the condition really put the building out of use, which is what the card's choice
    // between its two panels rests on.
    ASSERT_FALSE(b->isOperational());
    play->fillInfoCard(card, type, b, true);
    EXPECT_TRUE(broken->isVisible());
    EXPECT_FALSE(after->isVisible());

    // A hovered feature's text replaces the type's description.
    GBuildingType cafe = *catalogue->findType(CStringId("Cafe"));
    // Distinct words for each source make the choice readable: with the last argument true the
    // card takes the full description, with false the short one, and a hovered feature's text goes
    // before the full one.
    cafe.description = L"short";
    cafe.fullDescription = L"long";
    cafe.activeFeatures[0].infoText = L"happy";
    play->fillInfoCard(card, &cafe, b, true);
    EXPECT_EQ(text(card, "DescriptionNode/Text"), "long");
    play->fillInfoCard(card, &cafe, b, false);
    EXPECT_EQ(text(card, "DescriptionNode/Text"), "short");
    play->hoveredFeature = 0;
    play->fillInfoCard(card, &cafe, b, true);
    EXPECT_EQ(text(card, "DescriptionNode/Text"), "happy");
    // Back to no hovered feature, so the picture checks that follow start from the plain card.
    play->hoveredFeature = -1;

    // The winter setting's picture.
    configuration->settingIndex = 4;
    play->fillInfoCard(card, &cafe, b, true);
    const SpriteNode* preview = nodeCast<SpriteNode>(card->findChild(CStringId("Preview"), 1));
    ASSERT_TRUE(preview->getAtlasTexture());
    EXPECT_EQ(std::string(content->getContentName(preview->getAtlasTexture()).c_str()),
              "scenes/images/GameMenu/Icons/Cafe_snow.png");
    // Filled again on the same card, so the snow picture must be replaced when the setting changes
    // back.
    configuration->settingIndex = 1;
    play->fillInfoCard(card, &cafe, b, true);
    EXPECT_EQ(std::string(content->getContentName(preview->getAtlasTexture()).c_str()),
              "scenes/images/GameMenu/Icons/Cafe.png");
}

TEST_F(PlayDisplay, TheHighlightTintsEveryBuildingAndFocusOffHidesTheServeArea)
{
    // This test needs places standing in the level's own scene, so it runs on the demo level and
    // not on a RecordingLevel with free-standing buildings.
    play = startedPlayScreen();
    ASSERT_TRUE(play);
    // At least two buildings are needed: one to be highlighted and another to show that the rest
    // keep their colours.
    ASSERT_GT(level->getBuildingCount(), 1u);
    GBuildingNode* chosen = level->getBuilding(1);
    // A building's picture is the first child of its template; without a template or children the
    // result is null, which the loop below asserts against.
    const auto pictureOf = [](const GBuildingNode* b) {
        const ControlNode* root = b->getTemplateRoot();
        return nodeCast<SpriteNode>(root && root->getChildCount() ? root->getChild(0) : nullptr);
    };
    // Taken before the highlight, because the buildings may have different tints and each is
    // compared with its own.
    std::vector<video::SColor> own;
    for (u32 i = 0; i < level->getBuildingCount(); ++i) {
        ASSERT_TRUE(pictureOf(level->getBuilding(i))) << i;
        own.push_back(pictureOf(level->getBuilding(i))->getTintColor());
    }
    // The chosen one's picture raised by 0x20 a channel, the others as they
    // were, all drawn alpha-blended.
    play->highlightBuilding(chosen->getBuildingType(), chosen);
    for (u32 i = 0; i < level->getBuildingCount(); ++i) {
        const GBuildingNode* b = level->getBuilding(i);
        const SpriteNode* picture = pictureOf(b);
        // Each colour channel stops at 255, so 0xF0 would become 255 and not wrap round to a dark
        // value. Alpha is passed through unraised.
        const auto raised = [&](u32 c) { return b == chosen ? std::min(255u, c + 0x20) : c; };
        const video::SColor expected(own[i].getAlpha(), raised(own[i].getRed()), raised(own[i].getGreen()),
                                     raised(own[i].getBlue()));
        EXPECT_EQ(expected.color, picture->getTintColor().color) << i;
        EXPECT_EQ(0, picture->getBlendType()) << i;
    }
    // A place previewing a statue shows the statue's serve area, and the
    // level's selection (the garden) its own.
    GBuildingNode* garden = nullptr;
    GBuildingNode* place = nullptr;
    // Picks the last garden and the first other place whose type has level 0, in the level's own
    // order.
    for (u32 i = 0; i < level->getBuildingCount(); ++i) {
        GBuildingNode* b = level->getBuilding(i);
        if (b->getBuildingType()->name == CStringId("Garden"))
            garden = b;
        else if (!place && b->getBuildingType()->level == 0)
            place = b;
    }
    ASSERT_TRUE(garden && place);
    // A building without a serve area counts as not showing one.
    const auto serveArea = [](const GBuildingNode* b) {
        const BaseNode* area = b->findChild(CStringId("ServeArea"), 1);
        return area && area->isVisible();
    };
    // The level already owns the garden, so share() makes a further reference from the bare
    // pointer, where a plain constructor could take over ownership.
    level->selectedBuilding = CSharedRef<GBuildingNode>::share(garden);
    play->highlightBuilding(catalogue->findType(CStringId("Statue")), place);
    EXPECT_TRUE(serveArea(place));
    EXPECT_TRUE(serveArea(garden));
    CSharedRef<CEventControlFocusOffNotify> off(new CEventControlFocusOffNotify(place, nullptr));
    EXPECT_TRUE(play->onControlFocusOff(off.get()));
    EXPECT_FALSE(serveArea(place));
    // Losing the focus clears the preview of the place alone; the garden is still the level's
    // selection, so its area stays.
    EXPECT_TRUE(serveArea(garden));
    level->selectedBuilding.reset();
}

} // namespace
} // namespace quorvane
