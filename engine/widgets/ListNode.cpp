/*
 * Shows a long run of items through a small set of elements cloned from the template's "Element"
 * node, and turns keys, presses and slider moves into scrolling and selection. instantiateTemplate
 * binds the parts, layoutElements makes and places the elements, and refreshElements writes the
 * items from topItem on into them. Scrolling moves topItem and refills the same elements instead
 * of making new ones. wrapIndex and clampTopItem bring indices into range, and changes are posted
 * to the parents as events. A change of template or orientation needs a new layout before the next
 * refresh.
 */
#include "engine/widgets/ListNode.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/CProperties.h"
#include "engine/core/CRefSnapshot.h"
#include "engine/core/PropertyBinding.h"
#include "engine/widgets/CheckBoxNode.h"
#include "engine/widgets/SliderNode.h"
#include "engine/widgets/SpriteNode.h"
#include "engine/widgets/TextNode.h"

#include <algorithm>
#include <cmath>

namespace corvado {

namespace {

// Elements along one axis of the grid at most.
constexpr s32 maxElementsPerAxis = 64;

// The test relies on ELO_VERTICAL and ELO_GRID_BY_ROWS being the lowest and highest values. Other
// numbers, for example from a document, become a vertical list.
s32 validOrientation(s32 value)
{
    return value >= ListNode::ELO_VERTICAL && value <= ListNode::ELO_GRID_BY_ROWS ? value : ListNode::ELO_VERTICAL;
}

// How many whole elements of length part fit into whole; an element without
// a length counts as 1 long, so that it never divides by zero.
s32 fitCount(f32 whole, f32 part)
{
    const f32 length = part > 0.f ? part : 1.f;
    // 300 over 90 is 3.33 and gives 3; 50 over 90 gives 0 and is raised to 1. The finite test
    // below must come before the cast, as casting NaN or infinity to an integer is undefined.
    const f32 count = std::trunc(whole / length);
    if (!std::isfinite(count) || count < 1.f)
        return 1;
    // Capped: a tiny element in a big list must not make millions of nodes.
    if (count > static_cast<f32>(maxElementsPerAxis)) {
        CEngineLog::Instance().log("List element grid capped", "ListNode", ELS_WARNING);
        return maxElementsPerAxis;
    }
    return static_cast<s32>(count);
}

} // namespace

ListNode::ListNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), orientation(ELO_VERTICAL), circular(true), selectedItem(0),
      topItem(0), selectWhileListing(false), elementContainer(new BaseNode(CContentKey(), nullptr, manager)),
      columns(1), rows(1)
{
    setFocusOnHover(true);
    ensureContainer();
}

BaseNode* ListNode::ensureContainer()
{
    // The parent test makes repeated calls harmless, so callers need not know whether the
    // container is attached yet.
    BaseNode* container = elementContainer.get();
    if (container->getParent() != this) {
        // Listed, so that it gets the list's messages and is drawn with its
        // children; internal, so that it is never saved or copied (the
        // elements are made from the template).
        container->setInternal(false);
        addChild(container);
        container->setInternal(true);
    }
    return container;
}

void ListNode::onLoaded()
{
    ControlNode::onLoaded();
    ensureContainer();
}

ListNode::~ListNode() = default;

const CPropertyTable& ListNode::getClassPropertyTable()
{
    using L = ListNode;
    // Bound, not declared: a copy takes these once ControlNode's copy has
    // rebuilt the template root (after the declared entries), so the class
    // reads, saves and copies them itself.
    static const CPropertyTable& table = makePropertyTable(ControlNode::getClassPropertyTable(), {
        bindProperty<&L::selectItem, &L::getSelectedItem>("SelectedItem"),
        bindProperty<&L::setTopItem, &L::getTopItem>("TopItem"),
        bindProperty<&L::setCircular, &L::isCircular>("Circular"),
        bindProperty<&L::setOrientation, &L::getOrientation>("Orientation"),
        bindProperty<&L::setSelectWhileListingOn, &L::isSelectWhileListingOn>("IsSelectWhileListingOn"),
        bindProperty<&L::setStrings, &L::getStrings>("Strings"),
    });
    return table;
}

// ---- Items ----------------------------------------------------------------------

ListNodeItem* ListNode::itemAt(u32 item)
{
    // The pointer leads into the item array and is good only until the items are resized or
    // replaced.
    return item < items.size() ? &items[item] : nullptr;
}

const ListNodeItem* ListNode::getItem(u32 item) const
{
    return item < items.size() ? &items[item] : nullptr;
}

void ListNode::setItemCount(s32 count)
{
    // A negative count empties the list. Growing adds default items at the end, shrinking drops
    // the last ones.
    const size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
    items.resize(wanted);
    // Comes after the resize, because the range depends on the new count. When the elements can
    // show the whole list, it starts at item 0 whatever the clamp gave.
    topItem = clampTopItem(topItem);
    if (getElementCount() >= items.size())
        topItem = 0;
    refreshElements();
    // Brings the old selection into the new range without scrolling: item 7 in a list cut to 5
    // becomes 2 when circular and 4 when not, and the change is announced.
    setSelectedItem(selectedItem, false);
    updateSlider();
}

void ListNode::setItemText(u32 item, u32 slot, const core::stringw& text)
{
    // Only the stored item changes, as in the other item setters below; the elements take it over
    // at the next refreshElements. An index past the end is ignored.
    if (ListNodeItem* target = itemAt(item))
        target->setText(slot, text);
}

void ListNode::setItemImage(u32 item, u32 slot, AtlasTexture* image)
{
    if (ListNodeItem* target = itemAt(item))
        target->setImage(slot, image);
}

void ListNode::setItemId(u32 item, CStringId id)
{
    if (ListNodeItem* target = itemAt(item))
        target->setTemplateId(id);
}

void ListNode::setItemChecked(u32 item, bool checked)
{
    if (ListNodeItem* target = itemAt(item))
        target->setChecked(checked);
}

bool ListNode::isItemChecked(u32 item) const
{
    const ListNodeItem* target = getItem(item);
    return target && target->isChecked();
}

void ListNode::setItemEnabled(u32 item, bool enabled)
{
    if (ListNodeItem* target = itemAt(item))
        target->setEnabled(enabled);
}

bool ListNode::isItemEnabled(u32 item) const
{
    const ListNodeItem* target = getItem(item);
    return target && target->isEnabled();
}

void ListNode::setItemUserData(u32 item, IReferenceCounted* data)
{
    if (ListNodeItem* target = itemAt(item))
        target->setUserData(data);
}

IReferenceCounted* ListNode::getItemUserData(u32 item) const
{
    const ListNodeItem* target = getItem(item);
    return target ? target->getUserData() : nullptr;
}

core::array<core::stringw> ListNode::getStrings() const
{
    core::array<core::stringw> strings;
    strings.reallocate(static_cast<u32>(items.size()));
    // Takes just text slot 0 of each item, so a saved list does not keep further texts, images or
    // check marks.
    for (const ListNodeItem& item : items)
        strings.push_back(item.getText(0));
    return strings;
}

void ListNode::setStrings(const core::array<core::stringw>& strings)
{
    // Sets the size that the loop writes into. Its own refresh runs before the texts are in, which
    // is why the elements are refreshed again at the end.
    setItemCount(static_cast<s32>(strings.size()));
    for (u32 i = 0; i < strings.size(); ++i)
        items[i].setText(0, strings[i]);
    refreshElements();
}

// ---- Elements -------------------------------------------------------------------

u32 ListNode::getElementCount() const
{
    return elementContainer->getChildCount();
}

BaseNode* ListNode::getElement(u32 slot) const
{
    return elementContainer->getChild(slot);
}

core::vector3df ListNode::getElementPosition(s32 slot) const
{
    // A negative slot is caught before the cast, which would turn it into a huge index.
    BaseNode* element = slot >= 0 ? getElement(static_cast<u32>(slot)) : nullptr;
    return element ? element->getPosition() : core::vector3df(0.f, 0.f, 0.f);
}

s32 ListNode::findElementSlot(const BaseNode* node) const
{
    // Only direct children of the container are elements. A part inside an element gives -1, so
    // onElementPressed asks with the parent of a check box instead.
    if (!node || node->getParent() != elementContainer.get())
        return -1;
    const core::array<BaseNode*>& elements = elementContainer->getChildren();
    for (u32 i = 0; i < elements.size(); ++i)
        if (elements[i] == node)
            return static_cast<s32>(i);
    return -1;
}

void ListNode::setOrientation(s32 value)
{
    // The orientation decides how many elements there are as well as where they stand, so they are
    // made anew.
    orientation = validOrientation(value);
    layoutElements();
}

void ListNode::collectPartIndices()
{
    // Children Image, Text, Text give image index 0 and text indices 1 and 2, so item text 1 goes
    // to child 2. refreshElements uses these indices on the clones and so depends on a clone
    // keeping its pattern's child order.
    imageChildIndices.clear();
    textChildIndices.clear();
    if (!elementTemplate)
        return;
    static const CStringId textName("Text");
    static const CStringId imageName("Image");
    const core::array<BaseNode*>& parts = elementTemplate->getChildren();
    for (u32 i = 0; i < parts.size(); ++i) {
        BaseNode* part = parts[i];
        if (part->isKindOf(ENT_TEXT_NODE) && part->getName() == textName)
            textChildIndices.push_back(i);
        else if (part->isKindOf(ENT_SPRITE_NODE) && part->getName() == imageName)
            imageChildIndices.push_back(i);
    }
}

void ListNode::computeGrid()
{
    // Without a template the last grid size stays.
    if (elementTemplate) {
        const core::vector3df& whole = getBounds();
        const core::vector3df& part = elementTemplate->getBounds();
        columns = fitCount(whole.X, part.X);
        rows = fitCount(whole.Y, part.Y);
    }
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
}

void ListNode::layoutElements()
{
    // The grid comes first, because the number and places of the elements follow from it. The new
    // elements do not show their items yet; instantiateTemplate follows with setTopItem, which
    // fills them.
    computeGrid();
    BaseNode* container = ensureContainer();
    // The focused element is about to go: it gives the focus up first, so
    // that nothing is left focused that is no longer shown.
    if (ControlNode* focusedElement = getFocusedChild()) {
        if (container->isAncestorOf(focusedElement))
            focusedElement->setFocused(false);
    }
    // Cleared before the template is checked, so a list whose template has gone keeps no stale
    // elements.
    container->removeAllChildren();
    if (!elementTemplate)
        return;
    // This reference keeps the pattern alive while it is cloned, whatever happens to
    // elementTemplate meanwhile.
    const CSharedRef<BaseNode> pattern = elementTemplate;
    // A column or a row has no place for the grid's other elements: made, they
    // would show items over the placed ones.
    u32 count = static_cast<u32>(columns) * static_cast<u32>(rows);
    // With 3 columns and 4 rows a vertical list makes 4 elements, a horizontal one 3 and either
    // grid 12.
    if (orientation == ELO_VERTICAL)
        count = static_cast<u32>(rows);
    else if (orientation == ELO_HORIZONTAL)
        count = static_cast<u32>(columns);
    for (u32 i = 0; i < count; ++i) {
        BaseNode* element = pattern->clone(container, getSceneManager());
        if (!element)
            continue;
        core::stringc elementName("Element");
        elementName += static_cast<s32>(i);
        element->setName(CStringId(elementName));
    }
    const f32 w = pattern->getBounds().X;
    const f32 h = pattern->getBounds().Y;
    const auto place = [this](u32 slot, f32 x, f32 y) {
        if (BaseNode* element = getElement(slot)) {
            // instantiateTemplate hides the pattern, so a clone may start out hidden too.
            element->setVisible(true);
            element->setPosition(core::vector3df(x, y, 0.f));
        }
    };
    switch (orientation) {
    case ELO_VERTICAL:
        for (s32 r = 0; r < rows; ++r)
            place(static_cast<u32>(r), 0.f, static_cast<f32>(r) * h);
        break;
    case ELO_HORIZONTAL:
        for (s32 c = 0; c < columns; ++c)
            place(static_cast<u32>(c), static_cast<f32>(c) * w, 0.f);
        break;
    case ELO_GRID_BY_COLUMNS:
        // Slots run down a column before the next one starts: with 4 rows, slot 5 is column 1, row
        // 1.
        for (s32 c = 0; c < columns; ++c)
            for (s32 r = 0; r < rows; ++r)
                place(static_cast<u32>(c * rows + r), static_cast<f32>(c) * w, static_cast<f32>(r) * h);
        break;
    case ELO_GRID_BY_ROWS:
        // Slots run along a row first: with 3 columns, slot 5 is column 2, row 1.
        for (s32 r = 0; r < rows; ++r)
            for (s32 c = 0; c < columns; ++c)
                place(static_cast<u32>(r * columns + c), static_cast<f32>(c) * w, static_cast<f32>(r) * h);
        break;
    default:
        break;
    }
}

void ListNode::refreshElements()
{
    const CKeepAlive self(this);
    BaseNode* container = ensureContainer();
    static const CStringId checkBoxName("CheckBox");
    const s32 n = static_cast<s32>(items.size());
    // The loop walks a snapshot and skips elements that have left the container, since the calls
    // below can run handlers that rebuild it.
    const CRefSnapshot<BaseNode> elements(container->getChildren());
    const s32 v = static_cast<s32>(elements.size());
    const s32 selectedSlot = getElementSlot(selectedItem);
    for (s32 i = 0; i < v; ++i) {
        BaseNode* element = elements[static_cast<u32>(i)];
        if (!element || element->getParent() != container)
            continue;
        // With 10 items, 4 elements and topItem 8 a circular list shows 8, 9, 0 and 1. The wrap
        // needs more items than elements, or a short list would show an item twice; its spare
        // elements are hidden instead.
        s32 index = topItem + i;
        if (index >= n && circular && n > v)
            index %= n;
        const bool shown = index >= 0 && index < n;
        element->setVisible(shown);
        if (!shown)
            continue;
        // A copy: the calls below may run handlers that change the items.
        const ListNodeItem item = items[static_cast<u32>(index)];
        // The template name goes in before the texts and images, so that these reach the parts the
        // element has after the change.
        ControlNode* control = nodeCast<ControlNode>(element);
        if (control && !item.getTemplateId().isEmpty())
            control->setTemplateName(item.getTemplateId());
        for (size_t j = 0; j < textChildIndices.size(); ++j) {
            if (TextNode* part = nodeCast<TextNode>(element->getChild(textChildIndices[j])))
                part->setText(item.getText(static_cast<u32>(j)));
        }
        for (size_t j = 0; j < imageChildIndices.size(); ++j) {
            if (SpriteNode* part = nodeCast<SpriteNode>(element->getChild(imageChildIndices[j])))
                part->setAtlasTexture(item.getImage(static_cast<u32>(j)));
        }
        if (control)
            control->setEnabled(item.isEnabled());
        // The slot can be -1 or lie past the elements when the selected item is scrolled out; then
        // no element matches.
        if (i == selectedSlot)
            element->setChildrenState(ControlNode::stateFocus(), nullptr);
        if (CheckBoxNode* box = nodeCast<CheckBoxNode>(element->findChild(checkBoxName, 1)))
            box->setChecked(item.isChecked());
    }
    updateSlider();
}

// ---- Selection and scrolling ----------------------------------------------------

s32 ListNode::wrapIndex(s32 index) const
{
    const s32 n = static_cast<s32>(items.size());
    // The 0 for an empty list is not a valid item, so callers that read an item still check the
    // count.
    if (n == 0)
        return 0;
    if (index >= 0 && index < n)
        return index;
    // The remainder keeps the sign of the index, so n is added before the second one: with 5 items
    // -1 becomes 4 and 7 becomes 2. A list that is not circular stops at 0 and 4 instead.
    if (circular)
        return ((index % n) + n) % n;
    return index < 0 ? 0 : n - 1;
}

s32 ListNode::getElementSlot(s32 item) const
{
    const s32 n = static_cast<s32>(items.size());
    if (n == 0)
        return -1;
    const s32 v = static_cast<s32>(getElementCount());
    // Nothing is wrapped on screen, so the plain difference is enough. It may be negative or past
    // the last element; callers compare it with the element count.
    if (topItem + v < n)
        return item - topItem;
    if (item >= topItem && item < n)
        return item - topItem;
    // Undoes the wrap of refreshElements. In a circular list of 10 items with 4 elements and
    // topItem 8, wrapped is 2: item 1 stands in slot 4 - 2 + 1 = 3, while item 5 gives -1.
    const s32 wrapped = (topItem + v) % n;
    if (item >= 0 && item < wrapped)
        return v - wrapped + item;
    return -1;
}

ListNode::SPageMetrics ListNode::getPageMetrics() const
{
    // A line is what one scroll step moves by: a single item in a plain list, a column or a row of
    // items in a grid.
    SPageMetrics metrics{rows, 1, 0};
    switch (orientation) {
    case ELO_HORIZONTAL:
        metrics = {columns, 1, 0};
        break;
    case ELO_GRID_BY_COLUMNS:
        metrics = {columns, rows, 0};
        break;
    case ELO_GRID_BY_ROWS:
        metrics = {rows, columns, 0};
        break;
    default:
        break;
    }
    const s32 n = static_cast<s32>(items.size());
    // Rounded up, so that a part-filled line counts: 10 items at 3 a line make 4 lines.
    metrics.totalLines = metrics.itemsPerLine > 0 ? (n + metrics.itemsPerLine - 1) / metrics.itemsPerLine : 0;
    return metrics;
}

s32 ListNode::clampTopItem(s32 top) const
{
    if (circular)
        return wrapIndex(top);
    if (items.empty() || columns * rows == 0 || top < 0)
        return 0;
    const SPageMetrics metrics = getPageMetrics();
    // The last start still fills the view with lines: 10 items in 3 rows of 3 make 4 lines, so it
    // is (4 - 3) * 3 = 3. Fewer lines than fit would give a negative number, hence the max.
    const s32 last = std::max(0, (metrics.totalLines - metrics.visibleLines) * metrics.itemsPerLine);
    return std::min(top, last);
}

void ListNode::setTopItem(s32 top)
{
    const CKeepAlive self(this);
    topItem = clampTopItem(top);
    if (getElementCount() >= items.size())
        topItem = 0;
    refreshElements();
    // No scrolling here, because setSelectedItem calls setTopItem when it scrolls and the two
    // would call each other. This call moves the focus to the element that now shows the selected
    // item, or takes it away if none does.
    setSelectedItem(selectedItem, false);
    updateSlider();
}

void ListNode::setSelectedItem(s32 index, bool scrollIntoView)
{
    const CKeepAlive self(this);
    const s32 old = selectedItem;
    // Stored before any scrolling, so that the nested call made by setTopItem finds the selection
    // unchanged and the event is posted from this call.
    selectedItem = wrapIndex(index);
    const s32 slot = getElementSlot(selectedItem);
    const s32 v = static_cast<s32>(getElementCount());
    if (slot < 0 || slot >= v) {
        // The selected item has no element on screen, so the focused element, which now shows
        // another item, gives the focus up.
        if (ControlNode* focusedElement = getFocusedChild())
            focusedElement->setFocused(false);
        if (scrollIntoView)
            setTopItem(selectedItem);
    } else if (isFocused()) {
        ControlNode* element = nodeCast<ControlNode>(getElement(static_cast<u32>(slot)));
        if (element && !element->isFocused())
            element->setFocused(true);
    }
    if (selectedItem != old) {
        CSharedRef<CEventListSelectionChanged> changed(new CEventListSelectionChanged(this, selectedItem));
        notifyParent(changed.get());
    }
}

void ListNode::updateSlider()
{
    if (!slider)
        return;
    const SPageMetrics metrics = getPageMetrics();
    // An empty list has no lines; the slider then keeps its last values.
    if (metrics.visibleLines == 0 || metrics.itemsPerLine == 0 || metrics.totalLines == 0)
        return;
    const CSharedRef<SliderNode> held = slider;
    // The slider counts lines, not items: topItem 6 at 3 items a line is value 2, and
    // onSliderMoved multiplies back. The range is set before the value, so the value meets the new
    // range.
    held->setMinValue(0.f);
    held->setMaxValue(static_cast<f32>(metrics.totalLines));
    held->setValue(static_cast<f32>(topItem / metrics.itemsPerLine));
    held->setPageSize(static_cast<f32>(metrics.visibleLines));
}

void ListNode::focusDefaultChild()
{
    // The element of the selected item serves as the default child; it is scrolled into view if
    // needed and focused if the list has the focus.
    setSelectedItem(selectedItem, true);
}

void ListNode::notifyParent(CEvent* msg)
{
    postToParent(EDM_SELF_THEN_PARENTS, msg);
}

// ---- Node behaviour -------------------------------------------------------------

void ListNode::registerForRender(RenderList* list)
{
    if (!isVisible())
        return;
    ControlNode::registerForRender(list);
}

void ListNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    if (!source || source == this)
        return;
    ControlNode::copyFrom(source, manager);
    if (const ListNode* list = nodeCast<ListNode>(source)) {
        selectedItem = list->selectedItem;
        topItem = list->topItem;
        circular = list->circular;
        orientation = list->orientation;
        selectWhileListing = list->selectWhileListing;
        // Each copied item takes its own references.
        items = list->items;
    }
}

void ListNode::instantiateTemplate()
{
    if (!getSceneManager())
        return;
    const CKeepAlive self(this);
    ControlNode::instantiateTemplate();
    // Dropped before the search, so that a template without these parts leaves them null.
    elementTemplate = CSharedRef<BaseNode>();
    slider = CSharedRef<SliderNode>();
    BaseNode* root = getTemplateRoot();
    stepButtons.bind(root);
    if (root) {
        static const CStringId elementName("Element");
        static const CStringId sliderName("Slider");
        elementTemplate = CSharedRef<BaseNode>::share(root->findChild(elementName, 1));
        if (elementTemplate)
            elementTemplate->setVisible(false);
        slider = CSharedRef<SliderNode>::share(nodeCast<SliderNode>(root->findChild(sliderName, 1)));
    }
    // Indices and elements must both fit the new template before setTopItem fills the elements.
    // Both calls also run without a template and then clear what the former one left.
    collectPartIndices();
    layoutElements();
    // The top item was brought into range for the elements there were; the
    // new elements may show more.
    setTopItem(topItem);
}

void ListNode::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    ControlNode::getProperties(bag);
    // Values equal to the constructor's are left out, and setProperties leaves a field alone when
    // its entry is missing.
    if (selectedItem != 0)
        bag->addInt("SelectedItem", selectedItem);
    if (topItem != 0)
        bag->addInt("TopItem", topItem);
    if (!circular)
        bag->addBool("Circular", false);
    if (orientation != ELO_VERTICAL)
        bag->addInt("Orientation", orientation);
    if (selectWhileListing)
        bag->addBool("IsSelectWhileListingOn", true);
    if (!items.empty())
        bag->addStringWArray("Strings", getStrings());
}

void ListNode::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    ControlNode::setProperties(bag);
    if (bag->indexOf("Circular") >= 0)
        circular = propertyAsBool(bag->get("Circular"));
    if (bag->indexOf("Orientation") >= 0) {
        orientation = validOrientation(propertyAsInt(bag->get("Orientation")));
        layoutElements();
    }
    if (bag->indexOf("IsSelectWhileListingOn") >= 0)
        selectWhileListing = propertyAsBool(bag->get("IsSelectWhileListingOn"));
    // The items first: the selection and the top item are brought into the
    // range of the items there are.
    if (bag->indexOf("Strings") >= 0)
        setStrings(propertyToStringWArray(bag->get("Strings")));
    if (bag->indexOf("SelectedItem") >= 0)
        setSelectedItem(propertyAsInt(bag->get("SelectedItem")), true);
    // Applied after the selection, which may have scrolled the list, so that the saved scroll
    // position wins.
    if (bag->indexOf("TopItem") >= 0)
        setTopItem(propertyAsInt(bag->get("TopItem")));
}

// ---- Messages -------------------------------------------------------------------

const CMessageMap& ListNode::getMessageMap()
{
    // Each handler is registered without naming an event, so the parameter type in its signature
    // decides which messages it gets.
    static const CMessageMap& map = CMessageMap::derive(ControlNode::getMessageMap())
                                        .on<&ListNode::isElementSender>()
                                        .on<&ListNode::onElementPressed>()
                                        .on<&ListNode::onElementMessage>()
                                        .on<&ListNode::onSliderMoved>();
    return map;
}

bool ListNode::sendToChildren(s32 mode, CEvent* msg)
{
    // The first taker ends the round: base class, step buttons, slider, then the elements in slot
    // order.
    if (ControlNode::sendToChildren(mode, msg))
        return true;
    if (!msg)
        return false;
    const CKeepAlive self(this);
    // Held: a handler may rebuild the template or the elements meanwhile.
    const CSharedRef<SliderNode> bar = slider;
    if (stepButtons.dispatch(mode, msg))
        return true;
    // The slider gets no keyboard messages from here, which leaves the arrow keys to onKeyDown.
    if (bar && !msg->isKindOf(EET_KEYBOARD) && bar->dispatch(mode, msg))
        return true;
    const CSharedRef<BaseNode> container = elementContainer;
    const CRefSnapshot<BaseNode> elements(container->getChildren());
    for (u32 i = 0; i < elements.size(); ++i) {
        BaseNode* element = elements[i];
        if (element && element->getParent() == container.get() && element->dispatch(mode, msg))
            return true;
    }
    return false;
}

bool ListNode::onKeyDown(CEventKeyDown* msg)
{
    s32 step = 0;
    // Arrow keys across a plain list keep step 0 and go to the base class. In a grid one pair of
    // keys moves by an item and the other by a whole line: by columns with 4 rows, right takes
    // item 5 to 9.
    switch (orientation) {
    case ELO_VERTICAL:
        step = msg->key == keyUp ? -1 : msg->key == keyDown ? 1 : 0;
        break;
    case ELO_HORIZONTAL:
        step = msg->key == keyLeft ? -1 : msg->key == keyRight ? 1 : 0;
        break;
    case ELO_GRID_BY_COLUMNS:
        step = msg->key == keyLeft ? -rows : msg->key == keyRight ? rows : msg->key == keyUp ? -1
                                                                        : msg->key == keyDown ? 1 : 0;
        break;
    case ELO_GRID_BY_ROWS:
        step = msg->key == keyLeft ? -1 : msg->key == keyRight ? 1 : msg->key == keyUp ? -columns
                                                                     : msg->key == keyDown ? columns : 0;
        break;
    default:
        break;
    }
    if (step != 0) {
        const s32 target = wrapIndex(selectedItem + step);
        // The target equals the selection at the end of a list that is not circular, for example.
        // The key then goes to the base class, so that the focus can leave the list.
        if (target != selectedItem) {
            setSelectedItem(target, true);
            return true;
        }
    }
    return ControlNode::onKeyDown(msg);
}

bool ListNode::isElementSender(CEventControlClickNotify* msg)
{
    // This event is not the CEventControlClickedNotify handled below: the list only claims it for
    // its own elements and changes nothing.
    return msg && findElementSlot(msg->control) >= 0;
}

bool ListNode::onElementPressed(CEventControlClickedNotify* msg)
{
    if (!msg)
        return false;
    const CKeepAlive self(this);
    const s32 old = selectedItem;
    const s32 step = getPageMetrics().itemsPerLine;
    BaseNode* sender = msg->control;
    bool taken = false;
    const s32 direction = stepButtons.stepOf(sender);
    if (direction != 0) {
        // One press moves by one line: at 3 items a line topItem 6 goes to 3 or 9 before clamping.
        const s32 newTop = clampTopItem(direction < 0 ? topItem - step : topItem + step);
        setTopItem(newTop);
        if (selectWhileListing)
            setSelectedItem(newTop, false);
        taken = true;
    } else if (sender) {
        static const CStringId checkBoxName("CheckBox");
        const s32 n = static_cast<s32>(items.size());
        s32 slot = findElementSlot(sender);
        if (slot >= 0) {
            const s32 item = wrapIndex(topItem + slot);
            // Fails only for an empty list, where wrapIndex gives 0; the press is taken all the
            // same.
            if (item < n) {
                // Written directly and not through setSelectedItem, so a press is reported as an
                // item press and a value change, without a CEventListSelectionChanged from here.
                selectedItem = item;
                CSharedRef<CEventListItemPressed> pressed(new CEventListItemPressed(this, item));
                notifyParent(pressed.get());
            }
            taken = true;
        } else if (sender->getName() == checkBoxName && (slot = findElementSlot(sender->getParent())) >= 0) {
            if (const CheckBoxNode* box = nodeCast<CheckBoxNode>(sender)) {
                const s32 item = wrapIndex(topItem + slot);
                if (ListNodeItem* target = itemAt(static_cast<u32>(item))) {
                    // The box leads here: its state is stored in the item, or the next
                    // refreshElements would set the box back. The selection stays as it is.
                    target->setChecked(box->isChecked());
                    CSharedRef<CEventListItemCheckToggled> toggled(
                        new CEventListItemCheckToggled(this, item, box->isChecked()));
                    notifyParent(toggled.get());
                }
                taken = true;
            }
        }
    }
    // Compared with the selection on entry, so that pressing the item already selected posts no
    // value change.
    if (selectedItem != old) {
        CSharedRef<CEventValueChanged> changed(new CEventValueChanged(this));
        notifyParent(changed.get());
    }
    return taken;
}

bool ListNode::onElementMessage(CEventControlHoverOnNotify* msg)
{
    if (!msg)
        return false;
    const s32 slot = findElementSlot(msg->to);
    if (slot < 0)
        return false;
    const s32 item = wrapIndex(topItem + slot);
    // Hovering is only reported to the parents; the list's selection is not changed here.
    if (item < static_cast<s32>(items.size())) {
        CSharedRef<CEventListItemHovered> hovered(new CEventListItemHovered(this, item));
        notifyParent(hovered.get());
    }
    return true;
}

bool ListNode::onSliderMoved(CEventValueChanged* msg)
{
    // The list posts its own CEventValueChanged to itself before its parents, so the sender must
    // be compared with the slider.
    if (!msg || !slider || msg->sender != slider.get())
        return false;
    const CKeepAlive self(this);
    const s32 top = static_cast<s32>(slider->getValue()) * getPageMetrics().itemsPerLine;
    setTopItem(top);
    if (selectWhileListing)
        setSelectedItem(top, false);
    return true;
}

} // namespace corvado
