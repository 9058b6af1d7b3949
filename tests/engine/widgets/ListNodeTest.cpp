/*
 * Drives a list in a loaded scene, or as a bare node where no elements are needed, and checks
 * which items its elements show, how the selection moves and which messages reach the scene.
 * Classes are registered and templates loaded before a scene is built; the list then cuts its
 * bounds into places the size of its element template. Input goes in as clicks, keys or direct
 * calls, a step lets queued messages through, and the scene's journal records them in order for
 * comparison.
 */
#include "ListTestSupport.h"

#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataStringWArray.h"

namespace corvado {
namespace controls {
namespace {

// Elements 100 x 50: a control whose "Text" part (its hit area, with a 20 ms
// "Press") shows text slot 0 and whose "CheckBox" sits at x 60. Prev and
// next buttons at x 400, a slider at x 600.
std::string listTemplates()
{
    // TemplateName values are matched by text to the names of the nodes returned together below,
    // "Box", "Btn" and "SliderLook", so a renamed node needs its users changed too. The check box
    // covers 60 to 90 by 5 to 35 of the element.
    const std::string element =
        node("ControlNode", "Element", vectorProperty("Bounds", 100, 50),
             node("TextNode", "Text", vectorProperty("Bounds", 100, 50), states(timedState("Press", 20))) +
                 node("CheckBoxNode", "CheckBox",
                      vectorProperty("Position", 60, 5) + stringProperty("TemplateName", "Box")));
    const std::string box = node("BaseNode", "Box", "",
                                 node("TextNode", "Text", vectorProperty("Bounds", 30, 30),
                                      states(timedState("Press", 20))));
    const std::string sliderLook =
        node("BaseNode", "SliderLook", "",
             node("TextNode", "SlidingArea", vectorProperty("Bounds", 20, 300)) +
                 node("BaseNode", "Knob", vectorProperty("Bounds", 20, 50)));
    return buttonTemplate("Btn", 20) + box + sliderLook +
           node("BaseNode", "ListLook", "",
                element +
                    node("ButtonNode", "PrevButton",
                         vectorProperty("Position", 400, 0) + stringProperty("TemplateName", "Btn")) +
                    node("ButtonNode", "NextButton",
                         vectorProperty("Position", 400, 100) + stringProperty("TemplateName", "Btn")) +
                    node("SliderNode", "Slider",
                         vectorProperty("Position", 600, 0) + stringProperty("TemplateName", "SliderLook")));
}

core::array<core::stringw> numbers(u32 count)
{
    core::array<core::stringw> strings;
    for (u32 i = 0; i < count; ++i)
        strings.push_back(core::stringw(static_cast<s32>(i)));
    return strings;
}

// Keeps the loaded scene for the whole test. The helpers return bare pointers into it, so a list
// is good only until scene is assigned again.
class ListNodeTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        registerListClasses();
        useTemplates(listTemplates());
    }

    // A scene with one list at 0, 0 of width x height.
    ListNode* showList(f32 width, f32 height, const std::string& extra = "")
    {
        scene = loadScene(node("ListNode", "List",
                               vectorProperty("Bounds", width, height) + stringProperty("TemplateName", "ListLook") +
                                   extra));
        show(scene.get());
        ListNode* made = nodeCast<ListNode>(childNamed(scene.get(), "List"));
        // ASSERT returns without a value and so cannot stand in a function that returns a pointer.
        // The failure is recorded here, and the tests assert on the null they get.
        EXPECT_NE(nullptr, made);
        if (made) {
            EXPECT_NE(nullptr, made->getElementTemplate());
        }
        return made;
    }

    // A column of six elements holding count numbered items.
    ListNode* showColumn(u32 count, bool circular, const std::string& extra = "")
    {
        ListNode* list = showList(100, 300, boolProperty("Circular", circular) + extra);
        if (list) {
            list->setStrings(numbers(count));
            scene->updateAbsoluteTransform();
        }
        // Lets through the messages caused by filling the list, then drops them, so the journal
        // holds only what the test itself sets off.
        step();
        scene->journal.clear();
        return list;
    }

    // Gives a marker in brackets where there is no text to read, so a comparison fails with a
    // readable reason. Hidden is asked first, so a hidden element never passes for an item whose
    // text it carries.
    static std::string shownText(ListNode* list, u32 slot)
    {
        BaseNode* element = list->getElement(slot);
        if (!element)
            return "(no element)";
        if (!element->isVisible())
            return "(hidden)";
        TextNode* text = nodeCast<TextNode>(childNamed(element, "Text"));
        // The temporary stringc lives until the return expression ends, by which time its
        // characters are copied into the std::string.
        return text ? core::stringc(text->getText()).c_str() : "(no text)";
    }

    SceneRef scene;
};

TEST_F(ListNodeTest, GridFromTheElementTemplatePerOrientation)
{
    ListNode* list = showList(300, 100);
    ASSERT_NE(nullptr, list);
    // 300 x 100 over 100 x 50 makes 3 columns and 2 rows. Orientation 0 is one column and 1 one
    // row; 2 fills downwards first, so slot 3 is at (100, 50); 3 fills across first, so slot 3
    // starts the second row at (0, 50).
    const struct {
        s32 orientation;
        u32 elements;
        u32 slot;
        f32 x;
        f32 y;
    } cases[] = {
        {0, 2, 0, 0, 0},   {0, 2, 1, 0, 50},   {1, 3, 1, 100, 0},  {1, 3, 2, 200, 0},
        {2, 6, 1, 0, 50},  {2, 6, 3, 100, 50}, {2, 6, 4, 200, 0},  {3, 6, 2, 200, 0},
        {3, 6, 3, 0, 50},  {3, 6, 4, 100, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "orientation " << c.orientation << " slot " << c.slot);
        list->setOrientation(c.orientation);
        EXPECT_EQ(3, list->getColumns());
        EXPECT_EQ(2, list->getRows());
        // A column or a row makes only the elements it places.
        EXPECT_EQ(c.elements, list->getElementCount());
        EXPECT_EQ(core::vector3df(c.x, c.y, 0), list->getElementPosition(static_cast<s32>(c.slot)));
    }
    list->setOrientation(0);
    EXPECT_EQ(core::vector3df(0, 0, 0), list->getElementPosition(2));
    list->setOrientation(9);
    EXPECT_EQ(0, list->getOrientation());
}

// A list wider and taller than its element, full of items: whatever the
// orientation, the elements that show items lie inside the list and none
// covers another.
TEST_F(ListNodeTest, ShownElementsNeverOverlapInAnyOrientation)
{
    ListNode* list = showList(300, 100);
    ASSERT_NE(nullptr, list);
    list->setStrings(numbers(20));
    for (s32 orientation = 0; orientation < 4; ++orientation) {
        SCOPED_TRACE(::testing::Message() << "orientation " << orientation);
        list->setOrientation(orientation);
        list->refreshElements();
        std::vector<core::rectf> shown;
        for (u32 slot = 0; slot < list->getElementCount(); ++slot) {
            BaseNode* element = list->getElement(slot);
            ASSERT_NE(nullptr, element);
            if (!element->isVisible())
                continue;
            const core::vector3df& at = element->getPosition();
            const core::vector3df& size = element->getBounds();
            const core::rectf place(at.X, at.Y, at.X + size.X, at.Y + size.Y);
            EXPECT_TRUE(place.UpperLeftCorner.X >= 0 && place.UpperLeftCorner.Y >= 0 &&
                        place.LowerRightCorner.X <= 300 && place.LowerRightCorner.Y <= 100)
                << "slot " << slot << " outside the list";
            for (size_t other = 0; other < shown.size(); ++other) {
                const core::rectf& before = shown[other];
                // Two rectangles are apart when one begins at or beyond the other's end on either
                // axis. Touching edges count as apart: 0 to 100 and 100 to 200 are neighbours.
                // Comparing with the elements before covers each pair once.
                const bool apart = place.UpperLeftCorner.X >= before.LowerRightCorner.X ||
                                   before.UpperLeftCorner.X >= place.LowerRightCorner.X ||
                                   place.UpperLeftCorner.Y >= before.LowerRightCorner.Y ||
                                   before.UpperLeftCorner.Y >= place.LowerRightCorner.Y;
                EXPECT_TRUE(apart) << "slot " << slot << " covers an element before it";
            }
            shown.push_back(place);
        }
        // Two rows, three columns, and 3 x 2 for both grids. The count keeps the loop above from
        // passing merely because nothing was shown.
        const size_t places[] = {2, 3, 6, 6};
        EXPECT_EQ(places[orientation], shown.size());
    }
}

TEST_F(ListNodeTest, ElementTemplateWithoutBoundsCountsAsOneUnit)
{
    // A size of zero cannot divide the list's bounds, so it counts as 1, and bounds of 3 x 2 give
    // 3 columns and 2 rows.
    useTemplates(node("BaseNode", "Flat", "", node("ControlNode", "Element", vectorProperty("Bounds", 0, 0))));
    scene = loadScene(node("ListNode", "List", vectorProperty("Bounds", 3, 2) + stringProperty("TemplateName", "Flat")));
    show(scene.get());
    ListNode* list = nodeCast<ListNode>(childNamed(scene.get(), "List"));
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, list->getElementTemplate());
    EXPECT_EQ(3, list->getColumns());
    EXPECT_EQ(2, list->getRows());

    // A wide list of such elements stops at a bounded grid.
    list->setBounds(core::vector3df(100000, 3, 0));
    // Orientation 3 makes elements for columns and rows alike, so the cap shows in the total:
    // 100000 columns are held at 64, and 64 x 3 rows is 192.
    list->setOrientation(3);
    EXPECT_EQ(64, list->getColumns());
    EXPECT_EQ(3, list->getRows());
    EXPECT_EQ(192u, list->getElementCount());
}

TEST_F(ListNodeTest, CircularListWrapsItsShownItemsOnlyWhenThereAreMoreThanElements)
{
    ListNode* list = showColumn(10, true);
    ASSERT_NE(nullptr, list);
    // Slot s shows item (8 + s) modulo 10, so slot 2 is back at item 0. Item 5 would need slot 7,
    // which six elements do not have, hence the -1 below.
    list->setTopItem(8);
    const char* expected[] = {"8", "9", "0", "1", "2", "3"};
    for (u32 slot = 0; slot < 6; ++slot)
        EXPECT_EQ(expected[slot], shownText(list, slot)) << "slot " << slot;
    EXPECT_EQ(2, list->getElementSlot(0));
    EXPECT_EQ(0, list->getElementSlot(8));
    EXPECT_EQ(-1, list->getElementSlot(5));

    // Three items cannot fill six elements, and wrapping would show an item twice. The top goes
    // back to 0 and the spare elements are hidden.
    list->setItemCount(3);
    EXPECT_EQ(0, list->getTopItem());
    const char* few[] = {"0", "1", "2", "(hidden)", "(hidden)", "(hidden)"};
    for (u32 slot = 0; slot < 6; ++slot)
        EXPECT_EQ(few[slot], shownText(list, slot)) << "slot " << slot;
}

TEST_F(ListNodeTest, WrapIndexCircularOrHeldAtTheEnds)
{
    CSharedRef<ListNode> list(new ListNode(CContentKey(), nullptr, nullptr));
    EXPECT_EQ(0, list->wrapIndex(-3)); // empty
    list->setItemCount(5);
    // Circular indices take the remainder that is not negative: -11 gives -11 + 3 x 5 = 4, where
    // the plain C++ remainder would be -1. Held ones stop at 0 and at 4.
    const struct {
        bool circular;
        s32 index;
        s32 wrapped;
    } cases[] = {
        {true, -1, 4}, {true, -5, 0}, {true, 7, 2}, {true, 3, 3}, {true, -11, 4},
        {false, -1, 0}, {false, 7, 4}, {false, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.circular << " " << c.index);
        list->setCircular(c.circular);
        EXPECT_EQ(c.wrapped, list->wrapIndex(c.index));
        list->setSelectedItem(c.index, false);
        EXPECT_EQ(c.wrapped, list->getSelectedItem());
    }
}

TEST_F(ListNodeTest, RequestedTopIsClampedAndTheSliderFollows)
{
    ListNode* list = showColumn(10, false);
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, list->getSlider());
    // Ten items less six elements leave 4 as the last top that fills the column. The slider runs
    // from 0 to the item count with the element count as its page, so at the end 4 + 6 meets the
    // maximum of 10.
    list->setTopItem(9);
    EXPECT_EQ(4, list->getTopItem());
    EXPECT_EQ("4", shownText(list, 0));
    EXPECT_EQ("9", shownText(list, 5));
    SliderNode* slider = list->getSlider();
    EXPECT_FLOAT_EQ(0.f, slider->getMinValue());
    EXPECT_FLOAT_EQ(10.f, slider->getMaxValue());
    EXPECT_FLOAT_EQ(4.f, slider->getValue());
    EXPECT_FLOAT_EQ(6.f, slider->getPageSize());
    list->setTopItem(-2);
    EXPECT_EQ(0, list->getTopItem());

    // The slider moved by the player scrolls the list.
    slider->setValue(3.f);
    CSharedRef<CEventValueChanged> moved(new CEventValueChanged(slider));
    EXPECT_TRUE(list->handleMessage(moved.get()));
    EXPECT_EQ(3, list->getTopItem());
}

TEST_F(ListNodeTest, ElementClickReportsPressAndValueButNoSelectionMessage)
{
    ListNode* list = showColumn(10, false);
    ASSERT_NE(nullptr, list);
    BaseNode* element = list->getElement(2);
    // Element 2 starts at y 100, so (5, 105) is within it and causes the one hover message counted
    // below.
    CSharedRef<CEvent> move(new CEventMouseMove(5, 105));
    manager->dispatch(EDM_SELF_THEN_CHILDREN, move.get());
    clickOn(element);
    step(5);
    EXPECT_EQ(2, list->getSelectedItem());
    EXPECT_EQ((std::vector<s32>{EET_LIST_ITEM_PRESSED, EET_VALUE_CHANGED}),
              messagesAmong(scene.get(), {EET_VALUE_CHANGED, EET_LIST_SELECTION_CHANGED, EET_LIST_ITEM_PRESSED}));
    // The element's click stays inside the list; its hover becomes 63.
    for (const JournalScene::SEntry& entry : scene->journal)
        EXPECT_FALSE(entry.type == EET_CONTROL_CLICK_NOTIFY && entry.first == element);
    EXPECT_EQ(1u, scene->count(EET_LIST_ITEM_HOVERED));

    // The same element again: pressed, but no change of selection.
    scene->journal.clear();
    clickOn(element);
    step(5);
    EXPECT_EQ((std::vector<s32>{EET_LIST_ITEM_PRESSED}),
              messagesAmong(scene.get(), {EET_VALUE_CHANGED, EET_LIST_SELECTION_CHANGED, EET_LIST_ITEM_PRESSED}));
}

// A click on an element gives the list the focus, so the arrow keys that
// reach the scene move the selection on from the clicked item.
TEST_F(ListNodeTest, AClickedElementFocusesTheListForTheArrowKeys)
{
    ListNode* list = showColumn(10, false);
    ASSERT_NE(nullptr, list);
    // Taken away first, so that the focus seen afterwards can come only from the click.
    list->setFocused(false);
    clickOn(list->getElement(2));
    step(5);
    EXPECT_TRUE(list->isFocused());
    EXPECT_EQ(2, list->getSelectedItem());
    CSharedRef<CEvent> down(new CEventKeyDown(0, 40, false, false));
    manager->dispatch(EDM_SELF_THEN_CHILDREN, down.get());
    EXPECT_EQ(3, list->getSelectedItem());
}

TEST_F(ListNodeTest, NextButtonWhileSelectingGivesSelectionThenValue)
{
    ListNode* list = showColumn(10, false, boolProperty("IsSelectWhileListingOn", true));
    ASSERT_NE(nullptr, list);
    clickOn(list->getNextButton());
    step(5);
    // One press moves the top and the selection together from 0 to 1. Here a selection message
    // comes ahead of the value, whereas a clicked element sends none.
    EXPECT_EQ(1, list->getTopItem());
    EXPECT_EQ(1, list->getSelectedItem());
    EXPECT_EQ((std::vector<s32>{EET_LIST_SELECTION_CHANGED, EET_VALUE_CHANGED}),
              messagesAmong(scene.get(), {EET_VALUE_CHANGED, EET_LIST_SELECTION_CHANGED, EET_LIST_ITEM_PRESSED}));

    // Without selecting, the buttons only scroll.
    list->setSelectWhileListingOn(false);
    scene->journal.clear();
    clickOn(list->getPrevButton());
    step(5);
    EXPECT_EQ(0, list->getTopItem());
    EXPECT_EQ(1, list->getSelectedItem());
    EXPECT_TRUE(messagesAmong(scene.get(), {EET_VALUE_CHANGED, EET_LIST_SELECTION_CHANGED}).empty());
}

TEST_F(ListNodeTest, CheckBoxInAnElementTogglesTheItem)
{
    ListNode* list = showColumn(10, false);
    ASSERT_NE(nullptr, list);
    BaseNode* box = childNamed(list->getElement(1), "CheckBox");
    ASSERT_NE(nullptr, box);
    click(65, 60); // element 1 starts at y 50; its box at 60, 55
    step(5);
    EXPECT_TRUE(list->isItemChecked(1));
    // No item press is among them and item 0 stays selected: a click on the box toggles its item
    // without counting as a click on the element.
    EXPECT_EQ((std::vector<s32>{EET_VALUE_CHANGED, EET_LIST_ITEM_CHECK_TOGGLED}),
              messagesAmong(scene.get(), {EET_VALUE_CHANGED, EET_LIST_ITEM_CHECK_TOGGLED, EET_LIST_ITEM_PRESSED}));
    const JournalScene::SEntry* changed = scene->last(EET_VALUE_CHANGED);
    ASSERT_NE(nullptr, changed);
    EXPECT_EQ(box, changed->first); // the box's own message, not the list's
    EXPECT_EQ(0, list->getSelectedItem());
}

TEST_F(ListNodeTest, KeysMoveTheSelectionByOrientation)
{
    ListNode* list = showList(300, 150); // 3 columns, 3 rows
    ASSERT_NE(nullptr, list);
    list->setStrings(numbers(20));
    list->setCircular(false);
    // Along the direction of filling a key steps by one, across it by three. In orientation 2,
    // which fills downwards, 39 takes 1 to 4 and 40 takes 1 to 2; in 3, which fills across, 40
    // takes 1 to 4 and 37 takes 1 to 0.
    const struct {
        s32 orientation;
        u32 key;
        s32 from;
        s32 to;
    } cases[] = {
        {0, 40, 0, 1}, {0, 38, 5, 4}, {1, 39, 0, 1}, {2, 39, 1, 4}, {2, 40, 1, 2}, {3, 40, 1, 4}, {3, 37, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "orientation " << c.orientation << " key " << c.key);
        list->setOrientation(c.orientation);
        list->setSelectedItem(c.from, true);
        EXPECT_TRUE(pressKey(list, c.key));
        EXPECT_EQ(c.to, list->getSelectedItem());
    }
    // At the end of a closed list the key goes on to focus navigation.
    list->setOrientation(0);
    list->setSelectedItem(19, true);
    EXPECT_FALSE(pressKey(list, 40));
    EXPECT_FALSE(pressKey(list, 39)); // no step in a column
}

TEST_F(ListNodeTest, FocusFollowsTheSelectionAndLeavesElementsThatGo)
{
    ListNode* list = showColumn(10, false);
    ASSERT_NE(nullptr, list);
    list->setFocused(true);
    // share() adds a reference to an element the list owns, while the plain constructor takes over
    // the one a new object starts with. The element so stays valid whatever the list does with it.
    const CSharedRef<BaseNode> first = CSharedRef<BaseNode>::share(list->getElement(0));
    ControlNode* element = nodeCast<ControlNode>(first.get());
    ASSERT_NE(nullptr, element);
    EXPECT_TRUE(element->isFocused());
    EXPECT_EQ(element, list->getFocusedChild());

    // Selected out of view without scrolling: the element gives the focus up.
    list->setSelectedItem(8, false);
    EXPECT_FALSE(element->isFocused());
    list->setSelectedItem(1, false);
    ControlNode* second = nodeCast<ControlNode>(list->getElement(1));
    ASSERT_NE(nullptr, second);
    EXPECT_TRUE(second->isFocused());

    // A relayout frees the elements: the focused one lets go first.
    const CSharedRef<BaseNode> held = CSharedRef<BaseNode>::share(second);
    // Setting an orientation lays the elements out anew. Without held, second would not outlive
    // this call; with it the checks can see that the element has lost focus and parent.
    list->setOrientation(0);
    EXPECT_FALSE(second->isFocused());
    EXPECT_EQ(nullptr, second->getParent());
    EXPECT_NE(second, list->getFocusedChild());
}

TEST_F(ListNodeTest, SetItemCountKeepsTheSelectionInRangeAndReportsIt)
{
    ListNode* list = showColumn(10, false);
    ASSERT_NE(nullptr, list);
    list->setSelectedItem(8, true);
    // Delivers and drops the message from selecting item 8, which would otherwise make three in
    // the count at the end.
    step();
    scene->journal.clear();
    // Selection 8 is held at 3, the last of four items. The negative count below is taken as 0 and
    // moves the selection from 3 to 0, so each of the two calls reports one change.
    list->setItemCount(4);
    EXPECT_EQ(3, list->getSelectedItem());
    list->setItemCount(-5);
    EXPECT_EQ(0u, list->getItemCount());
    EXPECT_EQ(0, list->getSelectedItem());
    EXPECT_EQ(0, list->getTopItem());
    step();
    EXPECT_EQ(2u, scene->count(EET_LIST_SELECTION_CHANGED));
}

TEST_F(ListNodeTest, ItemOperationsIgnoreIndicesOutOfRange)
{
    CSharedRef<ListNode> list(new ListNode(CContentKey(), nullptr, nullptr));
    list->setItemCount(2);
    list->setItemText(1, 2, L"c");
    const ListNodeItem* item = list->getItem(1);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(3u, item->getTextCount());
    EXPECT_EQ(core::stringw(), item->getText(0));
    EXPECT_EQ(core::stringw(L"c"), item->getText(2));

    list->setItemText(2, 0, L"x");
    list->setItemEnabled(5, false);
    // There is no item 5, so false comes from the index being out of range and not from the call
    // before, which had nothing to change.
    EXPECT_FALSE(list->isItemEnabled(5));
    EXPECT_TRUE(list->isItemEnabled(0));
    EXPECT_EQ(nullptr, list->getItem(2));
    EXPECT_EQ(core::vector3df(0, 0, 0), list->getElementPosition(0)); // no template, no elements
}

TEST_F(ListNodeTest, CopiedListOwnsItsItemsUserData)
{
    CSharedRef<ListNode> source(new ListNode(CContentKey(), nullptr, nullptr));
    source->setItemCount(1);
    CSharedRef<ListNode> data(new ListNode(CContentKey(), nullptr, nullptr)); // any counted object
    source->setItemUserData(0, data.get());
    // data itself and the item make 2, the copy's item 3; the end of source takes it back to 2 and
    // emptying the copy to 1. A copy that kept the pointer without a reference would fall short of
    // 3.
    EXPECT_EQ(2, data->getReferenceCount());
    CSharedRef<BaseNode> copy(source->clone(nullptr, nullptr));
    ListNode* copied = nodeCast<ListNode>(copy.get());
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(3, data->getReferenceCount());
    source = CSharedRef<ListNode>();
    EXPECT_EQ(data.get(), copied->getItemUserData(0));
    EXPECT_EQ(2, data->getReferenceCount());
    copied->setItemCount(0);
    EXPECT_EQ(1, data->getReferenceCount());
}

TEST_F(ListNodeTest, LoadedSelectionAndTopSurviveAndDefaultsAreNotSaved)
{
    // SelectedItem and TopItem stand ahead of Strings in the document, yet both must come through,
    // although an empty list holds an index at 0.
    CSharedRef<BaseNode> loaded(loadDocument(node(
        "ListNode", "L",
        intProperty("SelectedItem", 2) + intProperty("TopItem", 1) +
            "<stringwArray Name=\"Strings\"><stringw Value=\"a\"/><stringw Value=\"b\"/><stringw Value=\"c\"/></stringwArray>" + boolProperty("Circular", false))));
    ListNode* list = nodeCast<ListNode>(loaded.get());
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(3u, list->getItemCount());
    EXPECT_EQ(2, list->getSelectedItem());
    EXPECT_EQ(1, list->getTopItem());

    CSharedRef<CProperties> bag(new CProperties());
    list->getProperties(bag.get());
    EXPECT_EQ(2, bag->getInt("SelectedItem"));
    EXPECT_FALSE(propertyAsBool(bag->get("Circular")));
    EXPECT_GE(bag->indexOf("Circular"), 0);
    EXPECT_EQ(3u, propertyToStringWArray(bag->get("Strings")).size());

    // A list left at its defaults writes neither property, whereas the loaded one, with Circular
    // false and three strings, writes both.
    CSharedRef<ListNode> fresh(new ListNode(CContentKey(), nullptr, nullptr));
    CSharedRef<CProperties> empty(new CProperties());
    fresh->getProperties(empty.get());
    EXPECT_LT(empty->indexOf("Circular"), 0);
    EXPECT_LT(empty->indexOf("Strings"), 0);
}

} // namespace
} // namespace controls
} // namespace corvado
