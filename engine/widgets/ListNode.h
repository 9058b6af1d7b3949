#pragma once
// A list of items shown through a fixed set of element nodes cloned from the
// template's "Element" part, scrolled by a top item and optionally wrapping
// round ("Circular"), as a column, a row or a grid filled by columns or rows.
// The "PrevButton", "NextButton" and "Slider" parts scroll it; the keys and the
// elements move its selection. Tells its parent of selection changes
// (EET_LIST_SELECTION_CHANGED), finished element presses
// (EET_LIST_ITEM_PRESSED), check box toggles (EET_LIST_ITEM_CHECK_TOGGLED),
// hovered elements (EET_LIST_ITEM_HOVERED) and selection changes by presses
// (EET_VALUE_CHANGED). Holds one reference to each bound part; its items are
// its own. Owned by its parent; main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/ControlNode.h"
#include "engine/widgets/CStepButtons.h"
#include "engine/widgets/ListNodeItem.h"

#include <vector>

namespace corvado {

class AtlasTexture;
class CEventControlClickNotify;
class CEventControlClickedNotify;
class CEventControlHoverOnNotify;
class CEventValueChanged;
class SliderNode;

class ListNode : public TNodeClass<ListNode, ControlNode, ENT_LIST_NODE> {
public:
    static const wchar_t* staticClassName() { return L"ListNode"; }

    enum EOrientation : s32 {
        ELO_VERTICAL = 0,
        ELO_HORIZONTAL = 1,
        // A grid whose lines are columns, filled column by column.
        ELO_GRID_BY_COLUMNS = 2,
        // A grid whose lines are rows, filled row by row.
        ELO_GRID_BY_ROWS = 3,
    };

    struct SPageMetrics {
        s32 visibleLines;
        s32 itemsPerLine;
        s32 totalLines;
    };

    // Focus on hover, circular, vertical; makes the internal element container.
    ListNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);
    ~ListNode() override;

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // ---- Items ----------------------------------------------------------------
    // An item index at or beyond the count is ignored. Nothing here refreshes
    // the elements except where said: call refreshElements after changes.

    u32 getItemCount() const { return static_cast<u32>(items.size()); }
    // Adds default items or removes them from the end (a negative count is
    // 0), brings the top item and the selection into range (which may post
    // 60) and refreshes the elements.
    void setItemCount(s32 count);
    void setItemText(u32 item, u32 slot, const core::stringw& text);
    void setItemImage(u32 item, u32 slot, AtlasTexture* image);
    // The name of the template the element showing the item takes (empty: none).
    void setItemId(u32 item, CStringId id);
    void setItemChecked(u32 item, bool checked);
    bool isItemChecked(u32 item) const;
    void setItemEnabled(u32 item, bool enabled);
    bool isItemEnabled(u32 item) const;
    void setItemUserData(u32 item, IReferenceCounted* data);
    // Lent; null for none and for an index out of range.
    IReferenceCounted* getItemUserData(u32 item) const;
    // Null for an index out of range.
    const ListNodeItem* getItem(u32 item) const;

    // Each item's first text (empty for an item without texts).
    core::array<core::stringw> getStrings() const;
    // As many items as strings, text slot 0 of each set, then a refresh.
    void setStrings(const core::array<core::stringw>& strings);

    // Shows the items from the top item on in the elements.
    void refreshElements();

    // ---- Layout ---------------------------------------------------------------

    s32 getOrientation() const { return orientation; }
    // Values other than 0 to 3 become 0; the elements are made again.
    void setOrientation(s32 value);
    bool isCircular() const { return circular; }
    // Stored; nothing is refreshed.
    void setCircular(bool on) { circular = on; }
    bool isSelectWhileListingOn() const { return selectWhileListing; }
    void setSelectWhileListingOn(bool on) { selectWhileListing = on; }
    s32 getColumns() const { return columns; }
    s32 getRows() const { return rows; }
    // The element nodes, in slot order.
    u32 getElementCount() const;
    BaseNode* getElement(u32 slot) const;
    // The Position of the element in slot; zeros when there is none.
    core::vector3df getElementPosition(s32 slot) const;
    BaseNode* getElementContainer() const { return elementContainer.get(); }

    // The bound parts, lent; null while unbound.
    BaseNode* getElementTemplate() const { return elementTemplate.get(); }
    BaseNode* getPrevButton() const { return stepButtons.getPrev(); }
    BaseNode* getNextButton() const { return stepButtons.getNext(); }
    SliderNode* getSlider() const { return slider.get(); }

    // ---- Selection and scrolling ---------------------------------------------

    // Brings index into range and selects it; a selection out of view takes the
    // focus from the focused element and, with scrollIntoView, becomes the top
    // item. Posts EET_LIST_SELECTION_CHANGED when the selection changed.
    void setSelectedItem(s32 index, bool scrollIntoView);
    // setSelectedItem with scrolling into view.
    void selectItem(s32 index) { setSelectedItem(index, true); }
    s32 getSelectedItem() const { return selectedItem; }
    // The top item brought into range (0 when every item fits); then the
    // elements, the focus and the slider follow.
    void setTopItem(s32 top);
    s32 getTopItem() const { return topItem; }

    // 0 for an empty list; out of range, wrapped round (circular) or held at
    // the ends.
    s32 wrapIndex(s32 index) const;
    // The element slot showing item; -1 for an empty list or an item whose
    // shown place cannot be had. Values outside 0..elements-1: not shown.
    s32 getElementSlot(s32 item) const;
    SPageMetrics getPageMetrics() const;
    s32 clampTopItem(s32 top) const;
    // The slider's range is the lines, its value the top line, its page the
    // visible lines.
    void updateSlider();

    // ---- Node behaviour --------------------------------------------------------

    void registerForRender(RenderList* list) override;
    // The element container joins the children again (a load empties them).
    void onLoaded() override;
    void copyFrom(const BaseNode* source, SceneManager* manager) override;
    // Builds the template, binds Element, PrevButton, NextButton and Slider,
    // and makes and fills the elements.
    void instantiateTemplate() override;

    // The values that differ from their defaults; "Strings" when there are items.
    void getProperties(CProperties* bag) const override;
    // The items ("Strings") before the selection and the top item, so that
    // both still find their items.
    void setProperties(CProperties* bag) override;

    static const CMessageMap& getMessageMap();
    bool handleMessage(CEvent* msg) override { return handleWithMap(getMessageMap(), msg); }
    // Children first; what none took goes to the prev and next buttons, the
    // slider (not keys) and then the elements in slot order.
    bool sendToChildren(s32 mode, CEvent* msg) override;

    // The arrows move the selection by the orientation; at a closed end, and
    // for other keys, focus navigation.
    bool onKeyDown(CEventKeyDown* msg) override;
    // Consumes the clicks of the elements.
    virtual bool isElementSender(CEventControlClickNotify* msg);
    // Finished clicks of the prev and next buttons, the elements and their
    // "CheckBox" children.
    virtual bool onElementPressed(CEventControlClickedNotify* msg);
    // Hover of an element: EET_LIST_ITEM_HOVERED for an element showing an
    // item; consumed.
    virtual bool onElementMessage(CEventControlHoverOnNotify* msg);
    // The slider's value becomes the top line.
    virtual bool onSliderMoved(CEventValueChanged* msg);

protected:
    // The selection, scrolled into view.
    void focusDefaultChild() override;

private:
    // The container, made a listed child of this list again when something
    // took it out of the list.
    BaseNode* ensureContainer();
    void collectPartIndices();
    void computeGrid();
    // Makes one element per place and places it: a column of rows elements
    // (orientation 0), a row of columns elements (1), or the whole grid (2, 3).
    void layoutElements();
    // The element's slot, or -1 when node is no element.
    s32 findElementSlot(const BaseNode* node) const;
    // Posts msg to the parent (mode 3).
    void notifyParent(CEvent* msg);
    ListNodeItem* itemAt(u32 item);

    std::vector<ListNodeItem> items;
    s32 orientation;
    bool circular;
    s32 selectedItem;
    s32 topItem;
    bool selectWhileListing;
    // A listed, internal child, also held here: a document load empties the
    // child list, and the container then joins the list again.
    CSharedRef<BaseNode> elementContainer;
    s32 columns;
    s32 rows;
    CSharedRef<BaseNode> elementTemplate;
    std::vector<u32> imageChildIndices;
    std::vector<u32> textChildIndices;
    CStepButtons stepButtons;
    CSharedRef<SliderNode> slider;
};

} // namespace corvado
