/*
 * Plays the player selection and its name entry through scene documents written to files, over a
 * bare menu scene. A test opens the list from the menu, opens the name entry or the delete
 * question from the list, and sends presses and keys as a player would, or calls the scene's
 * methods directly to get past a disabled button. Results are read in three places that can
 * differ: the rows shown, the profile store in memory, and the names read back as saved. Scene
 * changes need several steps, so the helpers step before looking.
 */
#include "tests/game/screens/GameScenesTestSupport.h"

#include "engine/platform/device/CDeviceClock.h"
#include "engine/platform/graphics/BitmapFont.h"
#include "engine/widgets/EditNode.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/MessageBoxNode.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GAchievements.h"
#include "game/screens/GSelectPlayerScene.h"
#include "tests/engine/widgets/ListTestSupport.h"
#include "tests/support/ProfileStoreScope.h"
#include "tests/support/XmlReadingFixture.h"

#include <cwctype>

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;

// A clock the test moves by hand, so typing is never inside the edit
// field's guard after it was emptied.
class CHandClock : public CDeviceClock {
public:
    // Time stands still until a test adds to this, however many steps it runs.
    u32 nowMs = 5000;

protected:
    u32 readRealTime() const override { return nowMs; }
};

std::string playerButton(const char* name, f32 x, f32 y)
{
    return node("ButtonNode", name, vectorProperty("Position", x, y) + vectorProperty("Bounds", 100, 40));
}

// The player list and the name entry over a plain menu scene, with the
// profile store in a fresh folder.
class GSelectPlayerSceneTest : public testing::ScreenFilesTest {
protected:
    // The base class sets up first, then the node classes are registered, since the documents
    // loaded at the end name them. The tests look up their nodes by the names written here, so a
    // renamed node shows up as a null member of the scene.
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        registerListClasses();
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<GSelectPlayerScene>();
        factory.registerNodeClass<GSelectPlayerInputNameScene>();
        services.achievements = &achievements;
        // The list is 400 high and a row 40, so ten rows fit, as many as there can be players. The
        // row's "Look" has a state for the plain and one for the selected row, which lets a test
        // read the selection from the row itself.
        useTemplates(
            node("ListNode", "PlayerList", vectorProperty("Bounds", 300, 400),
                 node("BaseNode", "Element", vectorProperty("Bounds", 300, 40),
                      node("TextNode", "Text", vectorProperty("Bounds", 300, 40)) +
                          node("BaseNode", "Look", "",
                               states(timedState("Normal", 10) + timedState("Focus", 10))))) +
            node("BaseNode", "EditLook", "",
                 node("TextNode", "Text", vectorProperty("Bounds", 300, 30), node("BaseNode", "Cursor"))) +
            node("BaseNode", "MessageBox2Buttons", vectorProperty("Bounds", 400, 200),
                 node("TextNode", "TitleText") + node("TextNode", "BodyText") + playerButton("Button", 0, 100) +
                     playerButton("Button", 200, 100)));
        write("menu.qscn", node("GBaseSceneNode", "Menu", vectorProperty("Bounds", 1024, 768)));
        write(GSelectPlayerScene::documentPath,
              node("GSelectPlayerScene", "Players", vectorProperty("Bounds", 1024, 768),
                   node("BaseNode", "Scene", vectorProperty("Bounds", 1024, 768),
                        node("ListNode", "PlayersList",
                             vectorProperty("Position", 300, 100) + vectorProperty("Bounds", 300, 400) +
                                 stringProperty("TemplateName", "PlayerList") + "<bool Name=\"Circular\" Value=\"false\"/>") +
                            playerButton("OkButton", 100, 600) + playerButton("NewPlayerButton", 300, 600) +
                            playerButton("DeletePlayerButton", 500, 600))));
        // The 16 of MaxTextLength is what the test of the bounded field counts on.
        write(GSelectPlayerScene::inputNamePath,
              node("GSelectPlayerInputNameScene", "NameEntry", vectorProperty("Bounds", 1024, 768),
                   node("BaseNode", "Scene", vectorProperty("Bounds", 1024, 768),
                        node("EditNode", "NameEdit",
                             vectorProperty("Position", 300, 300) + stringProperty("TemplateName", "EditLook") +
                                 intProperty("MaxTextLength", 16)) +
                            node("TextNode", "ReasonText", vectorProperty("Position", 300, 400)) +
                            playerButton("OkButton", 300, 500) + playerButton("CancelButton", 500, 500))));
        menu = load<GBaseSceneNode>("menu.qscn");
        ASSERT_TRUE(manager->setScene(menu.get()));
        step(3);
    }

    // A failed EXPECT does not end the test, and nodeCast gives null for another kind of node, so
    // callers check the result before they use it.
    GSelectPlayerScene* openList()
    {
        auto* list = nodeCast<GSelectPlayerScene>(menu->gotoScene(GSelectPlayerScene::documentPath, true));
        step(5);
        EXPECT_EQ(list, manager->getCurrentScene());
        return list;
    }
    // Goes through the list's own button, so the list must be the current scene and must still
    // have room for a player. The caller checks for null here too.
    GSelectPlayerInputNameScene* openNameEntry(GSelectPlayerScene* list)
    {
        press(list->newPlayerButton.get());
        step(5);
        auto* entry = nodeCast<GSelectPlayerInputNameScene>(manager->getCurrentScene());
        EXPECT_NE(nullptr, entry);
        if (entry && entry->nameEdit) {
            entry->nameEdit->setClock(clock.get());
            // One past the guard, so the first key counts however the limit itself is treated. The
            // clock is moved forward and not set, so it also works when a test opens the entry
            // several times.
            clock->nowMs += EditNode::inputGuardMs + 1;
        }
        return entry;
    }
    // Each character as a key press on the field, as in the edit node's tests.
    void type(GSelectPlayerInputNameScene* entry, const wchar_t* characters)
    {
        // The key code and the character travel separately: 'n' goes as key 'N' with the character
        // 'n', and '%' as the key '5' that carries it. Characters outside the listed kinds share
        // one code, as the character is what ends up in the text.
        for (const wchar_t* c = characters; *c; ++c) {
            const u32 key = iswalnum(*c) ? static_cast<u32>(towupper(*c)) : *c == L'%' ? u32('5') : *c == L' ' ? 32u : 0xBA;
            pressKey(entry->nameEdit.get(), key, *c);
        }
        // These steps let the scene check the new text: tests read the OK button right after
        // type(), while after a direct setText() they call validateName() themselves.
        step(2);
    }
    // Sends a whole key stroke, down before up, through the manager to the current scenes, unlike
    // pressKey, which is given one node. This is the way a scene or a question gets its Enter and
    // Escape.
    void releaseKey(u32 key)
    {
        CSharedRef<CEvent> down(new CEventKeyDown(key, key, false, false));
        manager->dispatch(EDM_SELF_THEN_CHILDREN, down.get());
        CSharedRef<CEvent> up(new CEventKeyUp(key, key, false, false));
        manager->dispatch(EDM_SELF_THEN_CHILDREN, up.get());
        step(5);
    }
    // The first ("%Yes%") or second button of the delete question.
    void answerDelete(GSelectPlayerScene* list, u32 buttonIndex)
    {
        // The delete button must be enabled, so a player has to be selected first. A failed ASSERT
        // in here leaves this helper but not the test that called it.
        press(list->deletePlayerButton.get());
        step(5);
        auto* box = nodeCast<MessageBoxNode>(manager->getCurrentScene());
        ASSERT_NE(nullptr, box);
        ASSERT_EQ(2u, box->getButtonCount());
        EXPECT_EQ(core::stringw(L"%SelectPlayer_WantDelete%"), box->getBody());
        press(box->getButton(buttonIndex));
        step(8);
        // Either answer closes the question and leads back to the list.
        ASSERT_EQ(list, manager->getCurrentScene());
    }
    // Reads a second manager made from what was saved and not the live store, so a change that was
    // made in memory but not saved does not show up here.
    std::vector<std::wstring> savedNames() const
    {
        std::vector<std::wstring> names;
        CSharedRef<CProfileManager> next = profiles.readBack();
        for (u32 i = 0; i < next->getProfileCount(); ++i)
            names.push_back(next->getProfile(i)->getName().c_str());
        return names;
    }
    // Takes the first text of each row in list order, which is the order of the players in the
    // store.
    static std::vector<std::wstring> shownNames(const GSelectPlayerScene* list)
    {
        std::vector<std::wstring> names;
        for (u32 i = 0; i < list->playersList->getItemCount(); ++i)
            names.push_back(list->playersList->getItem(i)->getText(0).c_str());
        return names;
    }

    testing::CProfileStoreScope profiles;
    GAchievements achievements;
    CSharedRef<CHandClock> clock{new CHandClock()};
    // Held by the test, so the pointer compared with the current scene after the list has closed
    // stays valid.
    CSharedRef<GBaseSceneNode> menu;
};

TEST_F(GSelectPlayerSceneTest, AFirstPlayerIsNamedSelectedAndConfirmed)
{
    // Set before Ann exists, as a new player starts from these defaults. Her "4;2" must arrive as
    // counters 0 and 1 once she is confirmed.
    profiles.store().playerDefaults->setString("AchievementsProgress", "4;2");
    GSelectPlayerScene* list = openList();
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(list->playersList && list->okButton && list->newPlayerButton && list->deletePlayerButton);
    // The store is empty, so there is no row to confirm or delete.
    EXPECT_FALSE(list->okButton->isEnabled());
    EXPECT_FALSE(list->deletePlayerButton->isEnabled());

    GSelectPlayerInputNameScene* entry = openNameEntry(list);
    ASSERT_NE(nullptr, entry);
    ASSERT_TRUE(entry->nameEdit && entry->okButton);
    EXPECT_FALSE(entry->okButton->isEnabled());
    type(entry, L"Ann");
    EXPECT_TRUE(entry->okButton->isEnabled());
    press(entry->okButton.get());
    step(8);

    ASSERT_EQ(list, manager->getCurrentScene());
    // Accepting the name returns to a list that was filled again and has the new row selected and
    // focused, so a further Enter or OK would confirm Ann.
    EXPECT_EQ(std::vector<std::wstring>{L"Ann"}, shownNames(list));
    EXPECT_EQ(0, list->playersList->getSelectedItem());
    EXPECT_TRUE(list->playersList->isFocused());
    EXPECT_TRUE(list->okButton->isEnabled());
    EXPECT_EQ(nullptr, profiles.store().activeProfile) << "the list makes the player active, not the name entry";
    EXPECT_EQ(std::vector<std::wstring>{L"Ann"}, savedNames());

    // This is where the player takes effect: she becomes active, her sound settings are applied
    // once, her achievements replace the loaded ones, and the choice is saved before the menu
    // returns.
    press(list->okButton.get());
    step(8);
    ASSERT_NE(nullptr, profiles.store().activeProfile);
    EXPECT_EQ(core::stringw(L"Ann"), profiles.store().activeProfile->getName());
    EXPECT_EQ(1, services.soundSettingsApplied);
    EXPECT_EQ(4, achievements.getCounter(0));
    EXPECT_EQ(2, achievements.getCounter(1));
    EXPECT_EQ(menu.get(), manager->getCurrentScene());
    CSharedRef<CProfileManager> next = profiles.readBack();
    ASSERT_NE(nullptr, next->activeProfile);
    EXPECT_EQ(core::stringw(L"Ann"), next->activeProfile->getName());
}

// The row selected before a second player was added goes back to its plain
// look when the new player's row is selected.
TEST_F(GSelectPlayerSceneTest, OnlyTheNewPlayersRowLooksSelectedAfterAnAdd)
{
    ASSERT_TRUE(profiles.addPlayer(L"Ann", true));
    GSelectPlayerScene* list = openList();
    ASSERT_NE(nullptr, list);
    step(5);
    // Reads the look from the row's element and not from the list's selection, so a row left in
    // "Focus" by an earlier selection is found. Both players fit on screen, so slot and item
    // number agree here.
    auto look = [&](u32 slot) { return stateName(childNamed(list->playersList->getElement(slot), "Look")); };
    EXPECT_EQ("Focus", look(0));
    GSelectPlayerInputNameScene* entry = openNameEntry(list);
    ASSERT_NE(nullptr, entry);
    type(entry, L"Bob");
    press(entry->okButton.get());
    step(8);
    ASSERT_EQ(list, manager->getCurrentScene());
    EXPECT_EQ(1, list->playersList->getSelectedItem());
    EXPECT_EQ("Focus", look(1));
    EXPECT_EQ("Normal", look(0));
}

TEST_F(GSelectPlayerSceneTest, ANameIsStoredAndShownAsTypedAndEnterAcceptsIt)
{
    GSelectPlayerScene* list = openList();
    GSelectPlayerInputNameScene* entry = openNameEntry(list);
    ASSERT_NE(nullptr, entry);
    // A "%s" in the name would change if the text went through a print format on its way to the
    // field, the file or the list.
    type(entry, L"Jo %s");
    EXPECT_EQ(core::stringw(L"Jo %s"), entry->nameEdit->getText());
    // Enter as the focused field gets it: the press never breaks the line.
    pressKey(entry->nameEdit.get(), keyEnter, L'\r');
    EXPECT_EQ(core::stringw(L"Jo %s"), entry->nameEdit->getText());
    // The stroke sent through the manager is the one that accepts the name.
    releaseKey(keyEnter);
    ASSERT_EQ(list, manager->getCurrentScene());
    EXPECT_EQ(std::vector<std::wstring>{L"Jo %s"}, savedNames()) << "no line break, the '%' kept";
    EXPECT_EQ(std::vector<std::wstring>{L"Jo %s"}, shownNames(list));
}

// The spaces around a typed name are not part of it: a name of spaces only
// is refused as an empty one, and " Ann " is the taken "Ann". The field takes
// no more than a stored name may hold.
// A name the list's font cannot draw would show as an empty row: the field
// takes only characters its font (the list's) has glyphs for.
TEST_F(GSelectPlayerSceneTest, CharactersTheFontCannotDrawAreRefusedWithALine)
{
    GSelectPlayerScene* list = openList();
    GSelectPlayerInputNameScene* entry = openNameEntry(list);
    ASSERT_NE(nullptr, entry);
    ASSERT_NE(nullptr, entry->nameEdit->getTextPart());
    // A font with three glyphs: 'J', 'o' and the space. Whatever else is typed below has nothing
    // to be drawn with.
    SFontTables tables;
    for (wchar_t c : std::wstring(L"Jo "))
        tables.addGlyph(c, Glyph());
    CSharedRef<BitmapFont> font(new BitmapFont(CContentKey(nullptr, "latin.qfnt")));
    font->setTables(tables);
    entry->nameEdit->getTextPart()->setFont(font.get());

    fixtures::LogCapture log;
    // Five characters go in with key code 0, so the character alone decides. The second and the
    // last have no glyph, which leaves "Jo ".
    for (wchar_t c : std::wstring(L"J\u03bbo \u4e2d"))
        pressKey(entry->nameEdit.get(), 0, c);
    // Held Control does not let a character through.
    CSharedRef<CEvent> withControl(new CEventKeyDown(0x3c9, 0, false, true));
    entry->nameEdit->handleMessage(withControl.get());
    // Nor, under a mask of capitals, a small letter the font has.
    entry->nameEdit->setInputMask("A");
    // The font can draw 'o', so this refusal comes from the mask and gets the other message.
    pressKey(entry->nameEdit.get(), 0, L'o');
    step(2);
    EXPECT_EQ(core::stringw(L"Jo "), entry->nameEdit->getText());
    const std::vector<std::string> refused = {
        "1|The name field's font has no glyph for this character; it is not taken|U+03BB",
        "1|The name field's font has no glyph for this character; it is not taken|U+4E2D",
        "1|The name field's font has no glyph for this character; it is not taken|U+03C9",
        "1|The name field does not take this character; it is not taken|U+006F"};
    // Other log lines are left out, but the refusals must match in number and order: one line for
    // each refused character and none for a taken one.
    std::vector<std::string> lines;
    for (const std::string& line : log.lines)
        if (line.find("not taken") != std::string::npos)
            lines.push_back(line);
    EXPECT_EQ(refused, lines);
}

TEST_F(GSelectPlayerSceneTest, TypedNamesAreTrimmedABlankOneIsRefusedAndTheFieldIsBounded)
{
    // Added with false, Ann is in the store but neither active nor saved.
    ASSERT_TRUE(profiles.addPlayer(L"Ann", false));
    // A null "added" stands for a refusal. In the last case the outer spaces go and the two inside
    // the name stay: "  Bo  b " becomes "Bo  b".
    const struct {
        const wchar_t* typed;
        const wchar_t* added;
    } cases[] = {
        {L"   ", nullptr},
        {L" Ann ", nullptr},
        {L"  Bo  b ", L"Bo  b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(core::stringc(c.typed).c_str());
        GSelectPlayerScene* list = openList();
        GSelectPlayerInputNameScene* entry = openNameEntry(list);
        ASSERT_NE(nullptr, entry);
        // Setting the text passes by the key handling, so the check has to be called by hand.
        entry->nameEdit->setText(c.typed);
        entry->validateName();
        EXPECT_EQ(c.added != nullptr, entry->okButton->isEnabled());
        // Called even when OK is disabled, so accepting has to refuse the name by itself.
        entry->acceptName();
        step(5);
        if (c.added) {
            EXPECT_EQ(list, manager->getCurrentScene());
            EXPECT_NE(nullptr, profiles.store().find(c.added));
        } else {
            EXPECT_EQ(entry, manager->getCurrentScene());
            EXPECT_EQ(1u, profiles.store().getProfileCount());
            // Escape leaves the name entry without adding anybody, so the next case starts from
            // the list again.
            releaseKey(keyEscape);
        }
    }
    // Ann was not saved when she was added: accepting "Bo  b" saves the whole store, not just the
    // new player.
    EXPECT_EQ((std::vector<std::wstring>{L"Ann", L"Bo  b"}), savedNames());

    GSelectPlayerInputNameScene* entry = openNameEntry(openList());
    ASSERT_NE(nullptr, entry);
    // Twenty letters are typed and the first sixteen stay; the rest are dropped and do not push
    // out earlier ones.
    type(entry, L"abcdefghijklmnopqrst");
    EXPECT_EQ(core::stringw(L"abcdefghijklmnop"), entry->nameEdit->getText());
}

TEST_F(GSelectPlayerSceneTest, TakenNamesAndAnEleventhPlayerAreRefused)
{
    ASSERT_TRUE(profiles.addPlayer(L"Ann", false));
    GSelectPlayerScene* list = openList();
    GSelectPlayerInputNameScene* entry = openNameEntry(list);
    ASSERT_NE(nullptr, entry);
    ASSERT_TRUE(entry->reasonText);
    EXPECT_EQ(core::stringw(), entry->reasonText->getText());
    type(entry, L"Ann");
    EXPECT_FALSE(entry->okButton->isEnabled()) << "exactly the same name";
    EXPECT_EQ(core::stringw(L"%SelectPlayer_NameTaken%"), entry->reasonText->getText()) << "the reason is shown";
    // Enter follows the same rule as the disabled button and leaves the entry open.
    releaseKey(keyEnter);
    EXPECT_EQ(entry, manager->getCurrentScene());
    // A name that differs only in case is another player.
    entry->nameEdit->setText(L"ann");
    entry->validateName();
    EXPECT_TRUE(entry->okButton->isEnabled());
    EXPECT_EQ(core::stringw(), entry->reasonText->getText());

    // Refused at the accept itself: the name taken meanwhile, then no place.
    profiles.addPlayer(L"ann", false);
    // There is no validateName() in between: the last check still found "ann" free, so the accept
    // must look at the store again and then disable OK.
    entry->acceptName();
    EXPECT_EQ(entry, manager->getCurrentScene());
    EXPECT_FALSE(entry->okButton->isEnabled());
    // Eight more players, P2 to P9, join Ann and ann and make ten.
    for (int i = 2; i < 10; ++i)
        ASSERT_TRUE(profiles.addPlayer((L"P" + std::to_wstring(i)).c_str(), false));
    // This name is free, so the reason shown must be the missing place.
    entry->nameEdit->setText(L"Eleventh");
    entry->validateName();
    EXPECT_FALSE(entry->okButton->isEnabled());
    EXPECT_EQ(core::stringw(L"%SelectPlayer_NoPlaceLeft%"), entry->reasonText->getText());
    entry->acceptName();
    step(5);
    EXPECT_EQ(entry, manager->getCurrentScene());
    EXPECT_EQ(10u, profiles.store().getProfileCount());
    EXPECT_EQ(nullptr, profiles.store().find(L"Eleventh"));
    EXPECT_TRUE(savedNames().empty()) << "nothing was saved by the refusals";

    // The list was opened with one player; on the return it shows all ten and offers no further
    // one.
    releaseKey(keyEscape);
    ASSERT_EQ(list, manager->getCurrentScene());
    EXPECT_FALSE(list->newPlayerButton->isEnabled());
    EXPECT_EQ(10u, list->playersList->getItemCount());
}

TEST_F(GSelectPlayerSceneTest, DeletingSelectsTheNewLastItemAndTheOnlyPlayerDisablesOkAndDelete)
{
    for (const wchar_t* name : {L"Ann", L"Bob", L"Cy"})
        ASSERT_TRUE(profiles.addPlayer(name, false));
    GSelectPlayerScene* list = openList();
    ASSERT_NE(nullptr, list);
    // The last row is selected, so after the deletion its index 2 is past the end and the
    // selection has to move to 1.
    list->playersList->setSelectedItem(2, true);
    answerDelete(list, 1);
    EXPECT_EQ(3u, profiles.store().getProfileCount()) << "No keeps the player";

    answerDelete(list, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"Ann", L"Bob"}), shownNames(list));
    EXPECT_EQ(1, list->playersList->getSelectedItem());
    EXPECT_EQ((std::vector<std::wstring>{L"Ann", L"Bob"}), savedNames());

    // No valid selection: nothing is deleted or saved.
    // A selection past the players (the store changed behind the list)
    // deletes nothing.
    list->playersList->setSelectedItem(1, true);
    // The extra reference keeps Bob's profile alive while he is out of the store, so the same
    // object can be put back below.
    CSharedRef<CProfileProperties> bob = CSharedRef<CProfileProperties>::share(profiles.store().getProfile(1));
    profiles.store().removeProfile(1);
    // The list still has row 1 selected while the store holds one player, so index 1 points past
    // the end. Ann must not be deleted in his place.
    list->deleteSelectedPlayer();
    EXPECT_EQ(1u, profiles.store().getProfileCount());
    profiles.store().profiles.push_back(bob);

    // Ann goes first, then Bob, who has moved up to row 0.
    list->playersList->setSelectedItem(0, true);
    answerDelete(list, 0);
    list->playersList->setSelectedItem(0, true);
    answerDelete(list, 0);
    EXPECT_EQ(0u, profiles.store().getProfileCount());
    EXPECT_TRUE(savedNames().empty());
    EXPECT_FALSE(list->okButton->isEnabled());
    EXPECT_FALSE(list->deletePlayerButton->isEnabled());
    EXPECT_TRUE(list->newPlayerButton->isEnabled());

    // No player, no selection: nothing to delete and nothing saved.
    ASSERT_TRUE(profiles.addPlayer(L"Unsaved", false));
    // The list is filled before the player is taken out, so it shows a row that the store no
    // longer has.
    list->fillList(false);
    profiles.store().removeProfile(0);
    list->deleteSelectedPlayer();
    EXPECT_TRUE(savedNames().empty());
}

TEST_F(GSelectPlayerSceneTest, TheDeleteQuestionAnswersEnterAsYesAndEscapeAsNo)
{
    for (const wchar_t* name : {L"Ann", L"Bob"})
        ASSERT_TRUE(profiles.addPlayer(name, false));
    GSelectPlayerScene* list = openList();
    ASSERT_NE(nullptr, list);
    // Escape comes first because it changes nothing; Enter then deletes the selected Bob.
    const struct {
        u32 key;
        std::vector<std::wstring> left;
    } cases[] = {
        {keyEscape, {L"Ann", L"Bob"}},
        {keyEnter, {L"Ann"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        list->playersList->setSelectedItem(1, true);
        press(list->deletePlayerButton.get());
        step(5);
        ASSERT_NE(nullptr, nodeCast<MessageBoxNode>(manager->getCurrentScene()));
        // Escape on the list itself would confirm the selected player, so a key that reached both
        // scenes would leave an active profile behind.
        releaseKey(c.key);
        step(8);
        ASSERT_EQ(list, manager->getCurrentScene()) << "the question closed";
        EXPECT_EQ(c.left, shownNames(list));
        EXPECT_EQ(nullptr, profiles.store().activeProfile) << "the key answered the question, not the list";
    }
    EXPECT_EQ((std::vector<std::wstring>{L"Ann"}), savedNames());
}

TEST_F(GSelectPlayerSceneTest, EscapeConfirmsTheSelectedPlayerAndDoesNothingWithoutPlayers)
{
    GSelectPlayerScene* list = openList();
    ASSERT_NE(nullptr, list);
    releaseKey(keyEscape);
    EXPECT_EQ(list, manager->getCurrentScene());
    EXPECT_EQ(nullptr, profiles.store().activeProfile);

    for (const wchar_t* name : {L"Ann", L"Bob"})
        ASSERT_TRUE(profiles.addPlayer(name, false));
    // The players were added behind the open list, so it needs filling again before row 1 can be
    // selected.
    list->fillList(false);
    list->playersList->setSelectedItem(1, true);
    releaseKey(keyEscape);
    ASSERT_NE(nullptr, profiles.store().activeProfile);
    EXPECT_EQ(core::stringw(L"Bob"), profiles.store().activeProfile->getName());
    EXPECT_EQ(menu.get(), manager->getCurrentScene());
}

TEST_F(GSelectPlayerSceneTest, EnteringSelectsTheActivePlayer)
{
    for (const wchar_t* name : {L"Ann", L"Bob", L"Cy"})
        ASSERT_TRUE(profiles.addPlayer(name, false));
    // Must come before the list is opened, since the selection is taken from the active player on
    // entering.
    profiles.store().setActiveProfile(1);
    GSelectPlayerScene* list = openList();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(1, list->playersList->getSelectedItem());
    EXPECT_TRUE(list->okButton->isEnabled());
    EXPECT_TRUE(list->newPlayerButton->isEnabled());
}

} // namespace
} // namespace quorvane
