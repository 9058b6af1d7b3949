/*
 * Checks the event classes against a table of what other code may rely on. Each catalogue row
 * pairs an expected id, class name, category and list of ancestor ids with a factory; the first
 * test builds every event through its factory and compares the object with the row. The second
 * test builds a few events by hand from chosen argument values and reads the fields back, so that
 * exchanged or narrowed constructor arguments show up. Before any test can run, the static
 * assertions stop the build if a family base can be constructed on its own.
 */
#include "engine/core/CAnimationEvent.h"
#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CEventSound.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CSharedRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

using namespace corvado;

// Family bases exist only as parts of their leaves.
static_assert(!std::is_constructible<CEventSystem>::value, "family base");
static_assert(!std::is_constructible<CEventSystemFlow>::value, "family base");
// The trait is also false when no constructor takes the listed argument types. An assertion
// therefore says something about the base only while its list matches the base's real constructor,
// so a change to that signature has to be repeated here.
static_assert(!std::is_constructible<CEventInput, u32>::value, "family base");
static_assert(!std::is_constructible<CEventMouse, s32, s32>::value, "family base");
static_assert(!std::is_constructible<CEventKeyboard, u32, u32, bool, bool, bool>::value, "family base");
static_assert(!std::is_constructible<CEventNode>::value, "family base");
static_assert(!std::is_constructible<CEventSound>::value, "family base");

namespace {

// One row of expectations. Rows are filled by brace initialisation, so the order of the fields is
// the order of the columns, and moving a field means moving a column in every row.
struct SEventCase {
    s32 id;
    const wchar_t* className;
    u32 category;
    std::vector<s32> ancestors; // besides the own id and 0
    // Returns a new object whose creation reference the caller has to take over. Storing a factory
    // instead of an instance lets rows be copied without creating or sharing events.
    std::function<CEvent*()> make;
};

// The catalogue, as game code relies on it: exact ids, the ancestors that
// isKindOf accepts, and the category written by the family base.
std::vector<SEventCase> catalogue()
{
    const std::vector<s32> input{EET_INPUT};
    // A mouse event has to answer to its own family and to the input family above it, so both ids
    // are listed. The list is searched as a set, so its order is free, but an ancestor left out is
    // expected to be rejected.
    const std::vector<s32> mouse{EET_MOUSE, EET_INPUT};
    const std::vector<s32> key{EET_KEYBOARD, EET_INPUT};
    const std::vector<s32> node{EET_NODE};
    // Where a row lists another row's id, its event derives from that concrete event: 37 and 38
    // both list 36, so code that tests isKindOf(36) also accepts the start and the end of a
    // transition. Every pointer argument is null, so these constructors must not dereference what
    // they are given.
    return {
        {9, L"CEventVideoDriverDestroyed", 0x1, {1}, [] { return new CEventVideoDriverDestroyed(); }},
        {10, L"CEventVideoDriverCreated", 0x1, {1}, [] { return new CEventVideoDriverCreated(nullptr); }},
        {12, L"CEventAudioDriverCreated", 0x1, {1}, [] { return new CEventAudioDriverCreated(nullptr); }},
        {13, L"CEventTimeElapsed", 0x2, {2}, [] { return new CEventTimeElapsed(10); }},
        {14, L"CEventRepaint", 0x2, {2}, [] { return new CEventRepaint(); }},
        {16, L"CEventWindowFocus", 0x2, {2}, [] { return new CEventWindowFocus(true); }},
        {17, L"CEventApplicationActivation", 0x2, {2}, [] { return new CEventApplicationActivation(1); }},
        {18, L"CEventSystemFlowCloseRequest", 0x2, {2}, [] { return new CEventSystemFlowCloseRequest(); }},
        {19, L"CEventWindowDestroyed", 0x2, {2}, [] { return new CEventWindowDestroyed(); }},
        {20, L"CEventMouseMove", 0x8, mouse, [] { return new CEventMouseMove(1, 2); }},
        {21, L"CEventLeftButtonDown", 0x8, mouse, [] { return new CEventLeftButtonDown(1, 2); }},
        {22, L"CEventRightButtonDown", 0x8, mouse, [] { return new CEventRightButtonDown(1, 2); }},
        {23, L"CEventMiddleButtonDown", 0x8, mouse, [] { return new CEventMiddleButtonDown(1, 2); }},
        {24, L"CEventLeftButtonUp", 0x8, mouse, [] { return new CEventLeftButtonUp(1, 2); }},
        {25, L"CEventRightButtonUp", 0x8, mouse, [] { return new CEventRightButtonUp(1, 2); }},
        {26, L"CEventMiddleButtonUp", 0x8, mouse, [] { return new CEventMiddleButtonUp(1, 2); }},
        {30, L"CEventMouseWheel", 0x8, mouse, [] { return new CEventMouseWheel(1, 2, -1.0f); }},
        {31, L"CEventKeyDown", 0x4, key, [] { return new CEventKeyDown('a', 0x41, false, false); }},
        {32, L"CEventKeyUp", 0x4, key, [] { return new CEventKeyUp('a', 0x41, false, false); }},
        {33, L"CEventSceneActivated", 0x20, node, [] { return new CEventSceneActivated(nullptr); }},
        {34, L"CEventTemplatesChanged", 0x20, node, [] { return new CEventTemplatesChanged(nullptr); }},
        {36, L"CEventSceneTransition", 0x20, node, [] { return new CEventSceneTransition(nullptr, nullptr, true); }},
        {37, L"CEventSceneTransitionEnd", 0x20, {36, 7},
         [] { return new CEventSceneTransitionEnd(nullptr, nullptr, true); }},
        {38, L"CEventSceneTransitionStart", 0x20, {36, 7},
         [] { return new CEventSceneTransitionStart(nullptr, nullptr, true); }},
        {39, L"CEventMessageBoxResult", 0x20, node, [] { return new CEventMessageBoxResult(1); }},
        {40, L"CEventTabSwitch", 0x20, node, [] { return new CEventTabSwitch(nullptr, nullptr); }},
        {41, L"CEventTabSwitchEnd", 0x20, {40, 7}, [] { return new CEventTabSwitchEnd(nullptr, nullptr); }},
        {42, L"CEventTabSwitchStart", 0x20, {40, 7}, [] { return new CEventTabSwitchStart(nullptr, nullptr); }},
        {43, L"CEventControlPressOn", 0x20, node, [] { return new CEventControlPressOn(nullptr, nullptr); }},
        {44, L"CEventControlPressOnNotify", 0x20, {43, 7},
         [] { return new CEventControlPressOnNotify(nullptr, nullptr); }},
        {45, L"CEventControlPressOff", 0x20, node, [] { return new CEventControlPressOff(nullptr, nullptr); }},
        {46, L"CEventControlPressOffNotify", 0x20, {45, 7},
         [] { return new CEventControlPressOffNotify(nullptr, nullptr); }},
        {47, L"CEventControlHoverOn", 0x20, node, [] { return new CEventControlHoverOn(nullptr, nullptr); }},
        {48, L"CEventControlHoverOnNotify", 0x20, {47, 7},
         [] { return new CEventControlHoverOnNotify(nullptr, nullptr); }},
        {49, L"CEventControlHoverOff", 0x20, node, [] { return new CEventControlHoverOff(nullptr, nullptr); }},
        {50, L"CEventControlHoverOffNotify", 0x20, {49, 7},
         [] { return new CEventControlHoverOffNotify(nullptr, nullptr); }},
        {51, L"CEventControlFocusOn", 0x20, node, [] { return new CEventControlFocusOn(nullptr, nullptr); }},
        {52, L"CEventControlFocusOnNotify", 0x20, {51, 7},
         [] { return new CEventControlFocusOnNotify(nullptr, nullptr); }},
        {53, L"CEventControlFocusOff", 0x20, node, [] { return new CEventControlFocusOff(nullptr, nullptr); }},
        {54, L"CEventControlFocusOffNotify", 0x20, {53, 7},
         [] { return new CEventControlFocusOffNotify(nullptr, nullptr); }},
        {55, L"CEventControlClick", 0x20, node, [] { return new CEventControlClick(nullptr); }},
        {56, L"CEventControlClickNotify", 0x20, {55, 7}, [] { return new CEventControlClickNotify(nullptr); }},
        {57, L"CEventControlClicked", 0x20, node, [] { return new CEventControlClicked(nullptr); }},
        {58, L"CEventControlClickedNotify", 0x20, {57, 7}, [] { return new CEventControlClickedNotify(nullptr); }},
        {59, L"CEventValueChanged", 0x20, node, [] { return new CEventValueChanged(nullptr); }},
        {60, L"CEventListSelectionChanged", 0x20, node, [] { return new CEventListSelectionChanged(nullptr, 3); }},
        {61, L"CEventListItemPressed", 0x20, node, [] { return new CEventListItemPressed(nullptr, 3); }},
        {62, L"CEventListItemCheckToggled", 0x20, node,
         [] { return new CEventListItemCheckToggled(nullptr, 3, true); }},
        {63, L"CEventListItemHovered", 0x20, node, [] { return new CEventListItemHovered(nullptr, 3); }},
        {65, L"CAnimationEvent", 0x20, node, [] { return new CAnimationEvent(nullptr, 1, false); }},
        {66, L"CEventStateStarted", 0x20, node, [] { return new CEventStateStarted(nullptr, CStringId()); }},
        {67, L"CEventStateEnded", 0x20, node, [] { return new CEventStateEnded(nullptr, CStringId(), false); }},
        {68, L"CEventNodeStateMissing", 0x20, node, [] { return new CEventNodeStateMissing(nullptr, CStringId()); }},
        {70, L"CEventNodeChildStateEnded", 0x20, node,
         [] { return new CEventNodeChildStateEnded(nullptr, CStringId()); }},
        {72, L"CEventNodeChildrenStateBegin", 0x20, node,
         [] { return new CEventNodeChildrenStateBegin(nullptr, CStringId()); }},
        {74, L"CEventNodeChildrenStateEnded", 0x20, node,
         [] { return new CEventNodeChildrenStateEnded(nullptr, CStringId()); }},
        {78, L"CEventCueFinished", 0x40, {8}, [] { return new CEventCueFinished(nullptr); }},
    };
}

// EXPECT_EQ on two wide-character pointers would compare addresses, so names become std::string
// and are compared by content. Null yields an empty string, which then fails the comparison
// instead of crashing. The cast to char is enough only because the expected names are plain ASCII.
std::string narrow(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

} // namespace

TEST(CEvent, CatalogueIdsCategoriesAndKinds)
{
    for (const SEventCase& c : catalogue()) {
        // All rows share the same source lines below, so the trace is what tells which class a
        // failure belongs to.
        SCOPED_TRACE(narrow(c.className));
        CSharedRef<CEvent> msg(c.make());
        // The reference object must take over the creation reference, not add its own. With a
        // count of 2 here the event would never be destroyed when msg goes out of scope.
        EXPECT_EQ(1, msg->getReferenceCount());
        EXPECT_EQ(c.id, msg->getType());
        EXPECT_EQ(c.category, msg->category);
        EXPECT_EQ(narrow(c.className), narrow(msg->getClassName()));
        // Every id a game could test, including the family bases, the ids
        // without a class and the start of the game's range.
        for (s32 id = 0; id <= 4100; id = (id == 130 ? 4090 : id + 1)) {
            // The loop runs from 0 to 130 and then jumps to 4090 to 4100, which makes 142 ids for
            // each event. For CEventTabSwitchEnd only 0, 7, 40 and 41 may match; 42 must not,
            // although that event shares the ancestor 40.
            const bool expected = id == 0 || id == c.id ||
                                  std::find(c.ancestors.begin(), c.ancestors.end(), id) != c.ancestors.end();
            EXPECT_EQ(expected, msg->isKindOf(id)) << "isKindOf(" << id << ")";
        }
    }
}

TEST(CEvent, PayloadsKeepTheirArgumentsInOrder)
{
    // The character is above 255, so keeping it in an 8-bit field would show. The flags alternate,
    // so exchanging shift with control, or control with the extra flag, would show as well.
    CSharedRef<CEventKeyDown> key(new CEventKeyDown(0x263a, 0x25, true, false, true));
    EXPECT_EQ(0x263au, key->character);
    EXPECT_EQ(0x25u, key->key);
    EXPECT_TRUE(key->shift);
    EXPECT_FALSE(key->control);
    EXPECT_TRUE(key->extraFlag);
    // The device never sets the third flag.
    EXPECT_FALSE(CSharedRef<CEventKeyUp>(new CEventKeyUp(0, 0x25, false, true))->extraFlag);

    // The two coordinates differ in sign and size, so an exchange or a lost sign is noticed.
    CSharedRef<CEventMouseWheel> wheel(new CEventMouseWheel(-3, 700, -1.0f));
    EXPECT_EQ(-3, wheel->x);
    EXPECT_EQ(700, wheel->y);
    EXPECT_FLOAT_EQ(-1.0f, wheel->wheel);

    // This value is above 2147483647, the largest signed 32-bit number, so the upper half of the
    // unsigned range is covered.
    CSharedRef<CEventTimeElapsed> time(new CEventTimeElapsed(4000000000u));
    EXPECT_EQ(4000000000u, time->elapsedMs);

    CSharedRef<CEventListItemCheckToggled> toggled(new CEventListItemCheckToggled(nullptr, 7, true));
    EXPECT_EQ(7, toggled->item);
    EXPECT_TRUE(toggled->checked);

    // fromId wraps a bare number, so the id can be checked through getId without interning a name
    // first.
    CSharedRef<CEventStateEnded> ended(new CEventStateEnded(nullptr, CStringId::fromId(12), true));
    EXPECT_EQ(12, ended->reportedId.getId());
    EXPECT_TRUE(ended->interrupted);

    CSharedRef<CAnimationEvent> animation(new CAnimationEvent(nullptr, -5, true));
    EXPECT_EQ(-5, animation->value);
    EXPECT_TRUE(animation->flag);

    // False is passed on purpose: a constructor that ignored its argument and always stored true
    // would otherwise pass.
    CSharedRef<CEventSceneTransitionStart> start(new CEventSceneTransitionStart(nullptr, nullptr, false));
    EXPECT_FALSE(start->forward);
}
