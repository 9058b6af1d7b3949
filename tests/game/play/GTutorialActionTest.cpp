/*
 * Loads single Action elements, starts what GTutorialAction::create makes of them and checks how
 * they react to messages and time steps. The first test is a table that sends thirteen messages to
 * fresh actions and compares the done flag, the return value and the "ButtonMissed" cue with one
 * letter per message. The later tests cover the countdown, the requests sent to a recording
 * target, and the calls made without a target. An action is loaded before it is started, since
 * starting can already send a message. The fixture puts a cue recorder behind the services first,
 * which makes a played cue countable.
 */
#include "game/play/GTutorialAction.h"

#include "engine/core/CEventNode.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/ListNode.h"
#include "tests/game/play/TutorialTestSupport.h"
#include "tests/game/screens/GameScenesTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvane {
namespace {

using namespace corvado;

// The action of an "Action" element text, loaded and started with target.
CSharedRef<GTutorialAction> actionOf(const std::string& element, IEventHandler* target = nullptr)
{
    // The reader has to stand on the Action element before its Type can be read. The script text
    // goes into the failure messages because many rows share this helper.
    CSharedRef<IXMLReader> reader = testing::scriptReader(element);
    EXPECT_TRUE(moveToRootElement(reader.get(), L"Action")) << element;
    CSharedRef<GTutorialAction> made(GTutorialAction::create(reader->getAttributeValue(core::stringw(L"Type"))));
    EXPECT_TRUE(made) << element;
    // EXPECT_TRUE lets the function go on after a failure, so this test keeps a null action from
    // being loaded. The caller then receives the null reference and has to check it.
    if (made) {
        made->load(reader.get());
        // Starting is not neutral: a GeneratePauseRequest action sends its first mode message from
        // here, so a recording target can already hold an entry when this helper returns.
        made->start(target);
    }
    return made;
}

class GTutorialActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services.soundManager = cues.manager.get();
        cues.addCue("ButtonMissed");
        // The table's elements refer to nodes by these names: List="HotelsBuildList" has to match
        // the first list and not the second, and Controls="HotelsButton" the menu button and not
        // AbortButton.
        hotels->setName(CStringId("HotelsBuildList"));
        others->setName(CStringId("UpgradesList"));
        menuButton->setName(CStringId("HotelsButton"));
        abortButton->setName(CStringId("AbortButton"));
    }

    // The messages of the table's columns, in order.
    std::vector<std::function<CEvent*()>> columns()
    {
        // These are factories, not events, so that a cell gets a new message with no traces of an
        // earlier delivery. The caller takes over the returned pointer. The order has to agree
        // with the letters in the rows; the length check in the test notices a missing entry but
        // not two swapped ones.
        return {
            [&] { return new CEventControlClickedNotify(camping.get()); },
            [&] { return new CEventControlClickedNotify(hostel.get()); },
            [&] { return new CEventControlClickedNotify(menuButton.get()); },
            [&] { return new CEventControlClickedNotify(abortButton.get()); },
            [&] { return new CEventListItemPressed(hotels.get(), 0); },
            [&] { return new CEventListItemPressed(others.get(), 0); },
            [&] { return new CEventListItemPressed(hotels.get(), 3); },
            [&] { return new CEventListItemHovered(hotels.get(), 0); },
            [&] { return new CEventListItemHovered(hotels.get(), 3); },
            [&] { return new GBuildingConstructedMessage(camping.get(), nullptr); },
            [&] { return new GBuildingConstructedMessage(hostel.get(), nullptr); },
            [&] { return new GDirtyBuildingRequestMessage({}, {}); },
            [&] { return new GLetterRequestMessage({}, {}, core::vector2df(), core::vector2df()); },
        };
    }

    testing::FakeServices services;
    testing::CueRecorder cues;
    CSharedRef<GBuildingNode> camping = testing::buildingOf("Camping1");
    CSharedRef<GBuildingNode> hostel = testing::buildingOf("Hostel1");
    CSharedRef<ListNode> hotels{new ListNode(CContentKey(), nullptr, nullptr)};
    CSharedRef<ListNode> others{new ListNode(CContentKey(), nullptr, nullptr)};
    CSharedRef<ControlNode> menuButton{new ButtonNode(CContentKey(), nullptr, nullptr)};
    CSharedRef<ControlNode> abortButton{new ButtonNode(CContentKey(), nullptr, nullptr)};
};

// Each cell is one message to a fresh action: '.' nothing, 'd' done and let
// through, 'c' swallowed silently, 'm' swallowed with "ButtonMissed", 'M'
// done and swallowed with "ButtonMissed".
TEST_F(GTutorialActionTest, EachKindAnswersTheMessagesAsItsRowSays)
{
    // The ControlPress row "mmdmccc......" reads: both building clicks are swallowed with the
    // sound, HotelsButton ends the action and passes through, AbortButton counts as a miss, the
    // three list presses vanish silently, and hovers and the messages after them leave no mark.
    const struct {
        const char* element;
        // Camping click, Hostel click, menu button, AbortButton, hotels 0,
        // other list 0, hotels 3, hovered hotels 0, hovered hotels 3, 4101
        // Camping, 4101 Hostel, 4113, 4115.
        const char* cells;
    } rows[] = {
        {"<Action Type=\"Timed\" Time=\"1000\"/>", "............."},
        {"<Action Type=\"MouseClick\"/>", "MMMMMMM......"},
        {"<Action Type=\"BuildingPress\" BuildingTypes=\" Camping1 ; BuildingPlace\"/>", "dmmmccc......"},
        {"<Action Type=\"ControlPress\" Controls=\"HotelsButton\"/>", "mmdmccc......"},
        {"<Action Type=\"ListItemPress\" List=\"HotelsBuildList\" Indices=\"0;1\"/>", "mmmmdmm......"},
        {"<Action Type=\"ListItemHovered\" List=\"HotelsBuildList\" Indices=\"0\"/>", ".......d....."},
        {"<Action Type=\"BuildingCompleted\" Buildings=\"Camping1\"/>", "...m.....d..."},
        {"<Action Type=\"BuildingCompletedOrExist\" BuildingTypes=\"Camping1\"/>", ".........d..."},
        {"<Action Type=\"WaitDirty\"/>", "...........d."},
        {"<Action Type=\"WaitLetter\"/>", "............d"},
        {"<Action Type=\"GeneratePauseRequest\"/>", "............."},
        {"<Action Type=\"BuildingPress\"/>", "mmmmccc......"},
        {"<Action Type=\"ListItemPress\" List=\"HotelsBuildList\"/>", "mmmmmmm......"},
    };
    for (const auto& row : rows) {
        const std::vector<std::function<CEvent*()>> messages = columns();
        // Has to come before the loop, because row.cells[i] would read past the end of a string
        // with fewer than thirteen letters.
        ASSERT_EQ(messages.size(), std::string(row.cells).size()) << row.element;
        for (size_t i = 0; i < messages.size(); ++i) {
            SCOPED_TRACE(std::string(row.element) + " column " + std::to_string(i));
            // A new action per cell keeps an earlier 'd' or 'M' from leaving the done flag set for
            // the columns after it.
            CSharedRef<GTutorialAction> action = actionOf(row.element);
            ASSERT_TRUE(action);
            // The recorder lives as long as the whole test and its count keeps growing, so only
            // the difference around this one delivery tells whether the cue was played.
            const size_t missedBefore = cues.plays("ButtonMissed");
            CSharedRef<CEvent> msg(messages[i]());
            const bool consumed = action->handleMessage(msg.get());
            const bool missed = cues.plays("ButtonMissed") > missedBefore;
            const char cell = row.cells[i];
            // The three checks split a letter into its parts: 'M' expects all three true, 'm' the
            // last two, 'c' only the swallowing, 'd' only the done flag, and '.' none.
            EXPECT_EQ(cell == 'd' || cell == 'M', action->isDone());
            EXPECT_EQ(cell == 'c' || cell == 'm' || cell == 'M', consumed);
            EXPECT_EQ(cell == 'm' || cell == 'M', missed);
        }
    }
}

TEST_F(GTutorialActionTest, UnknownTypesMakeNoAction)
{
    // The Type is matched exactly: wrong case, a trailing blank or just the front part of a longer
    // type name gives null instead of the nearest kind.
    for (const wchar_t* type : {L"", L"timed", L"Timed ", L"Generate"})
        EXPECT_EQ(nullptr, GTutorialAction::create(type));
}

TEST_F(GTutorialActionTest, AListActionWithoutItsListMatchesNoList)
{
    // The index 0 fits both actions below, so only the list can decide. A list without a name must
    // not pass for the one that an action without a List attribute asks for.
    CSharedRef<ListNode> unnamed(new ListNode(CContentKey(), nullptr, nullptr));
    CSharedRef<GTutorialAction> press = actionOf("<Action Type=\"ListItemPress\" Indices=\"0\"/>");
    CSharedRef<CEvent> pressed(new CEventListItemPressed(unnamed.get(), 0));
    // A press on the wrong list is still swallowed, so the click is used up although the action
    // goes on waiting.
    EXPECT_TRUE(press->handleMessage(pressed.get()));
    EXPECT_FALSE(press->isDone());
    CSharedRef<GTutorialAction> hover = actionOf("<Action Type=\"ListItemHovered\" Indices=\"0\"/>");
    CSharedRef<CEvent> hovered(new CEventListItemHovered(unnamed.get(), 0));
    hover->handleMessage(hovered.get());
    EXPECT_FALSE(hover->isDone());
}

TEST_F(GTutorialActionTest, TimedCountsItsTimeDownOnUpdates)
{
    CSharedRef<GTutorialAction> timed = actionOf("<Action Type=\"Timed\" Time=\"1000\"/>");
    // 49 updates of 20 ms make 980 of the 1000 ms, so the action has to be unfinished throughout;
    // the 50th reaches 1000 exactly, which is enough.
    for (int i = 1; i < 50; ++i) {
        timed->update(20);
        ASSERT_FALSE(timed->isDone()) << "update " << i;
    }
    timed->update(20);
    EXPECT_TRUE(timed->isDone()) << "on the 50th update";

    // A missing Time leaves nothing to count down, so the action is done right after its start,
    // before any update.
    EXPECT_TRUE(actionOf("<Action Type=\"Timed\"/>")->isDone()) << "without Time";
    CSharedRef<GTutorialAction> huge = actionOf("<Action Type=\"Timed\" Time=\"99999999999\"/>");
    // Of the saturated 2147483647 ms this step leaves exactly 1, which the next update takes away.
    huge->update(2147483646u);
    EXPECT_FALSE(huge->isDone()) << "the time saturates at 2147483647 ms";
    huge->update(1);
    EXPECT_TRUE(huge->isDone());
    CSharedRef<GTutorialAction> once = actionOf("<Action Type=\"Timed\" Time=\"5\"/>");
    // Read as an s32 this step would be -1, and 5 - (-1) = 6 would make the wait longer instead of
    // ending it.
    once->update(0xffffffffu);
    EXPECT_TRUE(once->isDone()) << "a step longer than the s32 range does not wrap the count";
}

TEST_F(GTutorialActionTest, EachGeneratorSendsOneRequestWithBothLists)
{
    const struct {
        const char* type;
        s32 id;
    } rows[] = {
        {"GenerateSellBuildingRequest", EGM_SELL_BUILDING_REQUEST},
        {"GenerateBrokenBuildingRequest", EGM_BROKEN_BUILDING_REQUEST},
        {"GenerateDirtyBuildingRequest", EGM_DIRTY_BUILDING_REQUEST},
        {"GenerateLetterRequest", EGM_LETTER_REQUEST},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        // PlaceNames has blanks around its one entry, and the check below expects "Place3" without
        // them.
        const std::string element = std::string("<Action Type=\"") + row.type +
                                    "\" BuildingTypes=\"Camping1;Hostel1\" PlaceNames=\" Place3 \"/>";
        CSharedRef<testing::RecordingRequestTarget> level(new testing::RecordingRequestTarget());
        CSharedRef<GTutorialAction> action = actionOf(element, level.get());
        EXPECT_TRUE(level->ids.empty()) << "nothing before the first update";
        // Done is true although the request has not gone out yet. Whoever drops an action for
        // being done has to update it once first, or the request is lost.
        EXPECT_TRUE(action->isDone());
        action->update(20);
        // Comparing the whole vector checks the id and, at the same time, that a single request
        // was sent.
        ASSERT_EQ(std::vector<s32>{row.id}, level->ids);
        EXPECT_EQ("Camping1;Hostel1", testing::names(level->requestTypes));
        EXPECT_EQ("Place3", testing::names(level->requestPlaces));
        // Only the letter request carries the money and wait pairs, so the other three rows leave
        // them unchecked.
        if (row.id == EGM_LETTER_REQUEST) {
            EXPECT_EQ(core::vector2df(1.5f, 2.0f), level->money);
            EXPECT_EQ(core::vector2df(200000000.f, 200000000.f), level->wait);
        }
        action->stop();
        EXPECT_EQ(1u, level->ids.size()) << "stop sends nothing";

        CSharedRef<GTutorialAction> alone = actionOf(element, nullptr);
        alone->update(20);
        EXPECT_TRUE(alone->isDone()) << "done without a request target too";
    }
}

TEST_F(GTutorialActionTest, ThePauseRequestHoldsTheTutorialModeFromStartToStop)
{
    CSharedRef<testing::RecordingRequestTarget> level(new testing::RecordingRequestTarget());
    CSharedRef<GTutorialAction> pause = actionOf("<Action Type=\"GeneratePauseRequest\"/>", level.get());
    EXPECT_EQ(std::vector<bool>{true}, level->modes);
    // Ten updates must neither repeat the message nor end the action. A hint with a pause
    // therefore needs something else to finish it, such as a timer or a message box.
    for (int i = 0; i < 10; ++i)
        pause->update(20);
    EXPECT_FALSE(pause->isDone());
    EXPECT_EQ(std::vector<bool>{true}, level->modes);
    // The stop sends the matching false. Without it the level would stay in the mode that the
    // start switched on.
    pause->stop();
    EXPECT_EQ((std::vector<bool>{true, false}), level->modes);

    // With no target, start, update and stop all have to get by without sending, and the action
    // still does not count as done.
    CSharedRef<GTutorialAction> alone = actionOf("<Action Type=\"GeneratePauseRequest\"/>", nullptr);
    alone->update(20);
    alone->stop();
    EXPECT_FALSE(alone->isDone());
}

TEST_F(GTutorialActionTest, BuildingCompletedOrExistAsksTheLevelOnEveryUpdate)
{
    CSharedRef<testing::RecordingRequestTarget> level(new testing::RecordingRequestTarget());
    CSharedRef<GTutorialAction> query =
        actionOf("<Action Type=\"BuildingCompletedOrExist\" BuildingTypes=\"Camping1;Camping2\"/>", level.get());
    // The question is repeated per update instead of being asked once at the start, so a building
    // finished later is noticed too: two updates give two queries.
    query->update(20);
    query->update(20);
    EXPECT_EQ(2u, level->count(EGM_BUILDINGS_EXIST_QUERY));
    EXPECT_EQ("Camping1;Camping2", testing::names(level->queriedTypes));
    EXPECT_FALSE(query->isDone()) << "the level answered no";
    // The changed answer takes effect only when the next update asks again.
    level->answer = true;
    query->update(20);
    EXPECT_TRUE(query->isDone());

    CSharedRef<GTutorialAction> alone =
        actionOf("<Action Type=\"BuildingCompletedOrExist\" BuildingTypes=\"Camping1\"/>", nullptr);
    alone->update(20);
    EXPECT_FALSE(alone->isDone()) << "without a level nothing is asked";
}

} // namespace
} // namespace quorvane
