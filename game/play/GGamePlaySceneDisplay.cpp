// The play screen's heads-up display: binding, the full refresh, the goal
// panels, the level panel and the clock of every tick.
#include "engine/platform/sound/CSoundManager.h"
#include "game/model/GNumbers.h"
#include "game/model/GObjective.h"
#include "game/play/GGamePlayScene.h"
#include "game/play/GGamePlaySceneSupport.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GScreenTexts.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quorvane {

using namespace corvado;
using namespace playscene;

namespace {

// Writes the level's state into the play screen's display. bindDisplay looks the nodes up once;
// after that onLevelChanged rewrites the figures, rating, goals and panels when the level changes,
// while updateClock moves the day bar and the clock hand. fillGoalPanels lays out the goal lines,
// and refreshGoals later changes their text and ticks without moving them. The level is the shared
// source of all values, and the helpers called from onLevelChanged use it unchecked because that
// method has tested it. The clock keeps one piece of state of its own, timeWarning, so that a
// sound cue is not started again on each tick.
constexpr const char* almostEndCueName = "AlmostEnd";
constexpr const char* timeOverCueName = "TimeOver";
// The warning sounds while this much or less remains.
constexpr s32 warningWindowMs = 15000;

core::stringw decimal(s32 value)
{
    return core::stringw(std::to_wstring(value).c_str());
}

// Joins the prefix and the number, so "Tab" and 8 make "Tab8".
CStringId indexedName(const char* prefix, u32 number)
{
    return CStringId((std::string(prefix) + std::to_string(number)).c_str());
}

template <class Node = BaseNode>
CSharedRef<Node> bindIndexed(const BaseNode* parent, const char* prefix, u32 number)
{
    // A missing parent or child, or a child of another class, gives an empty reference, which is
    // why the users of these nodes test them.
    BaseNode* found = parent ? parent->findChild(indexedName(prefix, number), 1) : nullptr;
    return CSharedRef<Node>::share(nodeCast<Node>(found));
}

void playState(BaseNode* node, const char* state)
{
    if (node)
        node->setState(CStringId(state), nullptr);
}

// The sum of the thresholds 0 to last; the list's last one counts for every
// index past it, so no walk is longer than the list.
f64 ratingSum(const GLevelConfiguration& configuration, s32 last)
{
    // With thresholds 10, 20, 30 and last = 1, two entries are walked and the sum is 30. With last
    // = 4, all three give 60, and the two indexes past the end add 30 each, making 120. The caller
    // passes a last of 0 or more.
    const u32 count = configuration.ratingThresholds.size();
    const u32 walked = std::min(count, static_cast<u32>(last) + 1);
    f64 sum = 0.0;
    for (u32 i = 0; i < walked; ++i)
        sum += configuration.ratingThresholds[i];
    if (static_cast<u32>(last) + 1 > walked)
        sum += static_cast<f64>(configuration.getRatingThreshold(count)) *
               (static_cast<f64>(last) + 1.0 - static_cast<f64>(walked));
    return sum;
}

// The goal lines of one panel: visible and written while objectives remain,
// stacked under the first by their "Text" heights, hidden beyond.
void fillGoalPanel(const std::vector<CheckBoxNode*>& lines, GGameLevelScene& level, bool withProgress)
{
    const GLevelConfiguration* configuration = level.getLevelConfiguration();
    // Without a configuration the count is 0, which hides every line.
    const u32 count = configuration ? configuration->objectives.getCount() : 0;
    f32 y = 0.f;
    for (u32 i = 0; i < lines.size(); ++i) {
        CheckBoxNode* line = lines[i];
        if (!line)
            continue;
        if (i >= count) {
            line->setVisible(false);
            continue;
        }
        GObjective* objective = configuration->objectives.getObjective(i);
        line->setVisible(true);
        core::stringw text = objective ? objective->getInfoText(false) : core::stringw();
        if (withProgress && objective)
            text += core::stringw(L" (") + objective->fillPanelLine(level) + L")";
        // The text has to be set before the height is read below, because the next line's position
        // depends on it.
        line->setText(text);
        core::vector3df at = line->getPosition();
        // The first line keeps its place and supplies the starting height; the lines after it are
        // moved.
        if (i == 0)
            y = at.Y;
        else
            line->setPosition(core::vector3df(at.X, y, at.Z));
        const TextNode* part = line->getTextPart();
        // A first line at 20 with a text 18 high puts the next at 20 + 18 + 1 = 39 in the display,
        // or at 42 in the level panel, whose gap is 3 wider.
        y += (part ? part->getBounds().Y : 0.f) + 1.f + (withProgress ? 0.f : 3.f);
    }
}

} // namespace

// Looks up the nodes that the other methods write to. ratingNode, timeNode and actionsTabScene are
// read here but not set, so they must be bound beforehand. It is meant to run once per display,
// since goalLines is appended to and not cleared.
void GGamePlayScene::bindDisplay()
{
    BaseNode* menu = gameMenu.get();
    if (!menu)
        return;
    moneyNode = bindChild(menu, "MoneyNode");
    moneyText = bindChild<TextNode>(moneyNode.get(), "MoneyText");
    incomeText = bindChild<TextNode>(moneyNode.get(), "IncomeText");
    dayBar = bindChild<BaseProgressBarNode>(moneyNode.get(), "ProgressBar");
    guestsText = bindChild<TextNode>(ratingNode.get(), "ProgressBarText");
    ratingBar = bindChild<BaseProgressBarNode>(ratingNode.get(), "ProgressBar");
    targetTimeText = bindChild<TextNode>(timeNode.get(), "TargetTimeText");
    longArrow = bindChild(timeNode.get(), "LongArrow");
    goalsNode = bindChild(menu, "GoalsNode");
    if (goalsNode) {
        // Takes the check boxes in child order, whatever their names. That order must match the
        // order of the objectives, because refreshGoals pairs them by index.
        for (u32 i = 0; i < goalsNode->getChildCount(); ++i)
            if (CheckBoxNode* line = nodeCast<CheckBoxNode>(goalsNode->getChild(i)))
                goalLines.push_back(CSharedRef<CheckBoxNode>::share(line));
    }
    materialsText = bindChild<TextNode>(menu, "MaterialsAmountTabText");
    workersText = bindChild<TextNode>(menu, "WorkersAmountTabText");
    // Names count from 1 and the array from 0: "Tab8" is tabs[7], the level panel, and "Tab6" is
    // tabs[5], the building tab.
    for (u32 i = 0; i < 10; ++i)
        tabs[i] = bindIndexed(actionsTabScene.get(), "Tab", i + 1);
    panelRatingNode = bindChild(tabs[7].get(), "RatingNode");
    panelGoalsNode = bindChild(tabs[7].get(), "GoalsNode");
    for (u32 i = 0; i < 6; ++i) {
        // Row 0 holds the stars of the display and row 1 those of the level panel; refreshRating
        // sets both alike.
        stars[0][i] = bindIndexed(ratingNode.get(), "Star", i + 1);
        stars[1][i] = bindIndexed(panelRatingNode.get(), "Star", i + 1);
    }
    for (u32 i = 0; i < 4; ++i)
        panelGoals[i] = bindIndexed<CheckBoxNode>(panelGoalsNode.get(), "Goal", i + 1);

    BaseNode* buildingTab = tabs[5].get();
    progressNode = bindChild(buildingTab, "ProgressNode");
    abortButton = bindChild<ControlNode>(progressNode.get(), "AbortButton");
    progressBar = bindChild<BaseProgressBarNode>(progressNode.get(), "ProgressBar");
    progressText = bindChild<TextNode>(progressNode.get(), "Text");
    progressHint = bindChild<TextNode>(progressNode.get(), "HintText");
    hotelButtons = bindChild<ControlNode>(buildingTab, "HotelButtonsNode");
    joyButtons = bindChild<ControlNode>(buildingTab, "JoyButtonsNode");
    serviceButtons = bindChild<ControlNode>(buildingTab, "CustomServiceButtonsNode");
}

// The index is used without a check and must be one of the ten tabs. The pointer is not owned, and
// the node is looked up anew on each call.
TextNode* GGamePlayScene::tabText(s32 index, const char* name) const
{
    return bindChild<TextNode>(tabs[index].get(), name).get();
}

void GGamePlayScene::onLevelChanged()
{
    if (!level)
        return;
    // Money is truncated and income rounded: 99.9 in hand reads as 99, so the display does not
    // promise more than there is, while an income of 99.9 reads as 100.
    setNodeText(moneyText.get(), dollarText(truncatedToS32(level->money)));
    setNodeText(incomeText.get(), dollarText(rounded(level->dailyIncome)));
    setNodeText(materialsText.get(), decimal(truncatedToS32(level->materials)));
    setNodeText(workersText.get(), decimal(level->freeWorkers) + L"/" + decimal(level->totalWorkers));
    refreshRating();
    refreshGoals();
    refreshBuildAndOffers();
    refreshMenus();
    fillLevelPanel();
    // The popup of the building under the pointer follows its income and guests.
    GBuildingNode* pointed = buildMenu.getSelectedPlace();
    const bool popupShown = (tooltips.getIncomeGuestsPopup() && tooltips.getIncomeGuestsPopup()->isVisible()) ||
                            (tooltips.getGuestsPopup() && tooltips.getGuestsPopup()->isVisible());
    // Updates a popup that is already open; a level change does not open one.
    if (pointed && popupShown)
        tooltips.showInfoPopup(buildMenu.getSelectedType(), pointed);
    tooltips.refreshTooltips();
    // Uses the building stored by selectBuilding, so tint and serve area follow changes in the
    // level without a new selection.
    if (highlighted)
        highlightBuilding(highlighted->getBuildingType(), highlighted.get());
}

void GGamePlayScene::refreshRating()
{
    const GLevelConfiguration* configuration = level->getLevelConfiguration();
    if (!configuration)
        return;
    // A negative rating level counts as 0, which also keeps the index given to ratingSum in range.
    const s32 ratingLevel = std::max(0, level->getRatingLevel());
    const f64 sum = ratingSum(*configuration, ratingLevel);
    const s32 next = configuration->getRatingThreshold(static_cast<u32>(ratingLevel) + 1);
    setNodeText(guestsText.get(), formatText("GuestsSign", formatScore(level->guests)));
    if (ratingBar) {
        ratingBar->setMaxValue(static_cast<f32>(next));
        // The level's rating is a running total, so what earlier levels used up is taken off. With
        // thresholds 0, 100, 200, rating level 1 and a rating of 150, the bar stands at 50 of 200.
        // The subtraction is done in f64 before narrowing, so large totals keep their precision.
        ratingBar->setValue(static_cast<f32>(static_cast<f64>(level->rating) - sum));
    }
    for (auto& row : stars)
        for (s32 i = 0; i < 6; ++i)
            playState(row[i].get(), i < ratingLevel ? "Full" : "Empty");
}

void GGamePlayScene::refreshGoals()
{
    GLevelConfiguration* configuration = level->getLevelConfiguration();
    if (!configuration)
        return;
    for (u32 i = 0; i < configuration->objectives.getCount(); ++i) {
        GObjective* objective = configuration->objectives.getObjective(i);
        if (!objective)
            continue;
        const bool done = objective->isComplete(*level);
        if (i < goalLines.size()) {
            core::stringw text = objective->getInfoText(false);
            // The progress in brackets is dropped once the goal is reached.
            if (!done)
                text += core::stringw(L" (") + objective->fillPanelLine(*level) + L")";
            goalLines[i]->setText(text);
            goalLines[i]->setChecked(done);
        }
        // The level panel has room for four goals and gets only the tick here; its texts come from
        // fillGoalPanels.
        if (i < 4 && panelGoals[i])
            panelGoals[i]->setChecked(done);
    }
}

// Lays out both goal panels, the display's with progress and the level panel's without. The raw
// pointers gathered here live only for the two calls, while the member references keep the nodes
// alive.
void GGamePlayScene::fillGoalPanels()
{
    if (level) {
        std::vector<CheckBoxNode*> lines;
        for (const CSharedRef<CheckBoxNode>& line : goalLines)
            lines.push_back(line.get());
        fillGoalPanel(lines, *level, true);
        lines.clear();
        for (const CSharedRef<CheckBoxNode>& line : panelGoals)
            lines.push_back(line.get());
        fillGoalPanel(lines, *level, false);
    }
    const GLevelConfiguration* configuration = level ? level->getLevelConfiguration() : nullptr;
    // levelTime of the configuration is in seconds and formatTime is given milliseconds, so 300 is
    // passed as 300000.
    if (configuration)
        setNodeText(targetTimeText.get(), formatTime(static_cast<f32>(configuration->levelTime) * 1000.f));
    setNodeText(timeText.get(), formatTime(0.f));
}

// Writes the level panel's texts even while another tab is open, so they are current when the
// panel appears.
void GGamePlayScene::fillLevelPanel()
{
    const GLevelConfiguration* configuration = level->getLevelConfiguration();
    if (configuration)
        setNodeText(tabText(7, "LevelText"), formatText("GamePlay_LEVEL", configuration->name));
    setNodeText(tabText(7, "MoneyText"), formatText("GamePlay_MONEY", formatScore(truncatedToS32(level->money))));
    setNodeText(tabText(7, "IncomeText"),
                formatText("GamePlay_INCOME", formatScore(rounded(level->dailyIncome))));
    setNodeText(tabText(7, "GuestsText"), formatText("GamePlay_GUESTS", formatScore(level->guests)));
    setNodeText(tabText(7, "PossibleIncomeText"),
                formatText("GamePlay_POSSIBLE_INCOME", formatScore(truncatedToS32(level->possibleIncome))));
    setNodeText(tabText(7, "PossibleGuestsText"),
                formatText("GamePlay_POSSIBLE_GUESTS", formatScore(level->possibleGuests)));
}

// Moves the day bar and, if the level's clock is on, the hand, the time text and the warnings. The
// day bar comes first because it has to run even when the clock is off.
void GGamePlayScene::updateClock()
{
    if (!level)
        return;
    const GLevelConfiguration* configuration = level->getLevelConfiguration();
    if (!configuration)
        return;
    if (dayBar) {
        dayBar->setMaxValue(static_cast<f32>(configuration->dayLength));
        dayBar->setValue(level->dayTimer);
    }
    if (!longArrow || !configuration->isClockOn)
        return;
    // A level without a time limit keeps the hand at 0 and never warns.
    const bool limited = configuration->levelTime >= 1;
    // The configuration's limit is in seconds, while the level's own levelTime counts elapsed
    // milliseconds.
    const f64 limitMs = static_cast<f64>(configuration->levelTime) * 1000.0;
    f64 fraction = 0.0;
    f64 remaining = 0.0;
    if (limited) {
        // After 90 of 120 seconds the fraction is 0.75 and the hand stands at 270 degrees. The
        // clamp stops the hand at a full turn once time is up. Dividing only for a limited level
        // avoids a zero limit.
        fraction = std::clamp(static_cast<f64>(level->levelTime) / limitMs, 0.0, 1.0);
        // Rounded to whole milliseconds and not clamped, since a negative value is how the end of
        // time is recognised below.
        remaining = std::floor(limitMs - static_cast<f64>(level->levelTime) + 0.5);
    }
    longArrow->setRotation(core::vector3df(0.f, 0.f, static_cast<f32>(fraction * 360.0)));
    setNodeText(timeText.get(), formatTime(level->levelTime));
    if (limited) {
        CSoundManager* sounds = findSoundManager();
        // timeWarning makes this a single event: the cue starts on the first tick with less than
        // 15000 ms left, and later ticks skip it. Exactly 0 ms still belongs to the warning.
        if (remaining >= 0.0 && remaining < warningWindowMs && !timeWarning) {
            if (sounds)
                sounds->playCue(CStringId(almostEndCueName), false, 0);
            // Set even without a sound manager, so the two phases advance in the same way with or
            // without sound.
            timeWarning = true;
        } else if (remaining < 0.0 && timeWarning) {
            // Runs once, since the flag is cleared below and the first branch needs a remaining
            // time of at least 0. The warning cue is stopped before the final one starts.
            if (sounds) {
                sounds->stopCue(CStringId(almostEndCueName), 0);
                sounds->playCue(CStringId(timeOverCueName), false, 0);
            }
            timeWarning = false;
        }
    }
    if (ellipse)
        ellipse->setAngle1(static_cast<s32>(fraction * 360.0));
}

} // namespace quorvane
