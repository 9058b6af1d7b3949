/*
 * Runs a set of tabs whose pages and buttons are children found by name, showing one page at a
 * time. onLoaded fills the two parallel lists, and scene activation then forces the stored tab
 * into its resting state. Later switches come through setActiveTab, which announces the change,
 * starts one state on the page left and the page entered, and sets pendingPages to the number of
 * ends to wait for. onChildrenStateEnded counts those down, hides the page left and posts the end
 * event. Until the count reaches zero, sendToChildren holds back input.
 */
#include "engine/widgets/TabSceneNode.h"

#include "engine/core/CMessageMap.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CProperties.h"
#include "engine/core/CRefSnapshot.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/PropertyBinding.h"

#include <cstdio>

namespace corvado {

namespace {

CStringId defaultStateName()
{
    static const CStringId name("Default");
    return name;
}

// "Tab<number><suffix>", interned.
CStringId tabChildName(s32 number, const c8* suffix)
{
    // The longest text, "Tab", an 11 character number and "Button", takes 21 bytes with its
    // terminator, so 40 is enough.
    c8 text[40];
    snprintf(text, sizeof(text), "Tab%d%s", static_cast<int>(number), suffix);
    return CStringId(text);
}

// The state of a switch between the tabs of two indices: "1To3" from index 0 to 2.
CStringId transitionName(s32 fromIndex, s32 toIndex)
{
    c8 text[40];
    snprintf(text, sizeof(text), "%dTo%d", static_cast<int>(fromIndex + 1), static_cast<int>(toIndex + 1));
    return CStringId(text);
}

BaseNode* entryAt(const core::array<BaseNode*>& list, s32 index)
{
    // The sign is tested before the cast, so callers can pass -1 for no tab and get null.
    return index >= 0 && static_cast<u32>(index) < list.size() ? list[index] : nullptr;
}

s32 indexIn(const core::array<BaseNode*>& list, const BaseNode* node)
{
    // The lists hold null for missing children, so without this test a null node would match the
    // first gap and pass for a tab.
    if (!node)
        return -1;
    for (u32 i = 0; i < list.size(); ++i) {
        if (list[i] == node)
            return static_cast<s32>(i);
    }
    return -1;
}

void releaseAll(core::array<BaseNode*>& list)
{
    // Gaps are skipped, and clearing the list afterwards means a second call drops nothing twice.
    for (u32 i = 0; i < list.size(); ++i) {
        if (list[i])
            list[i]->drop();
    }
    list.clear();
}

} // namespace

TabSceneNode::TabSceneNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), pendingPages(0), previousTab(-1), tabsCount(0), activeTabIndex(-1),
      hideTabButtonOnSelect(false)
{
}

TabSceneNode::~TabSceneNode()
{
    // The lists own a reference to each page and button, apart from the one the tree holds.
    releaseTabs();
}

const CPropertyTable& TabSceneNode::getClassPropertyTable()
{
    using T = TabSceneNode;
    // Bound, not declared: a copy takes these once ControlNode's copy has
    // rebuilt the template root (after the declared entries), so the class
    // reads, saves and copies them itself.
    static const CPropertyTable& table = makePropertyTable(SceneNode::getClassPropertyTable(), {
        bindProperty<&T::setTabsCount, &T::getTabsCount>("TabsCount"),
        bindProperty<&T::setActiveTabIndex, &T::getActiveTabIndex>("ActiveTabIndex"),
        bindProperty<&T::setHideTabButtonOnSelect, &T::getHideTabButtonOnSelect>("HideTabButtonOnSelect"),
    });
    return table;
}

BaseNode* TabSceneNode::getPage(s32 index) const
{
    return entryAt(pages, index);
}

BaseNode* TabSceneNode::getTabButton(s32 index) const
{
    return entryAt(tabButtons, index);
}

BaseNode* TabSceneNode::livePage(s32 index) const
{
    BaseNode* page = entryAt(pages, index);
    // The reference keeps a page alive after it has been moved elsewhere, so being in the list
    // does not prove it is still a child. getPage does not make this check.
    return page && page->getParent() == this ? page : nullptr;
}

bool TabSceneNode::isPage(const BaseNode* node) const
{
    return indexIn(pages, node) >= 0;
}

bool TabSceneNode::isTabButton(const BaseNode* node) const
{
    return indexIn(tabButtons, node) >= 0;
}

// ---- Tabs ----------------------------------------------------------------------

void TabSceneNode::releaseTabs()
{
    releaseAll(pages);
    releaseAll(tabButtons);
}

void TabSceneNode::buildTabs()
{
    // The old references go first, so the lists can be built again without leaking or doubling
    // entries.
    releaseTabs();
    // Every tab needs a child of its own, so a count from a document beyond
    // the children can only name missing tabs (and could not be allocated).
    const s32 childCount = static_cast<s32>(getChildCount());
    // The lowered count stays in the field and is what getProperties later saves: a count of 10
    // with 4 children becomes 4.
    if (tabsCount > childCount)
        tabsCount = childCount;
    // A negative count has to be raised to 0 before it reaches reallocate as a size.
    if (tabsCount < 0)
        tabsCount = 0;
    pages.reallocate(tabsCount);
    tabButtons.reallocate(tabsCount);
    for (s32 number = 1; number <= tabsCount; ++number) {
        BaseNode* page = findChild(tabChildName(number, ""), 1);
        if (page)
            page->grab();
        // A missing child is stored as null, not skipped, so that index n always means the tab
        // numbered n + 1 in both lists.
        pages.push_back(page);
        BaseNode* button = findChild(tabChildName(number, "Button"), 1);
        if (button)
            button->grab();
        tabButtons.push_back(button);
    }
}

void TabSceneNode::onLoaded()
{
    // The search in buildTabs runs after the base has finished its own loading step.
    SceneNode::onLoaded();
    buildTabs();
}

void TabSceneNode::setButtonVisible(s32 index, bool on)
{
    if (BaseNode* button = entryAt(tabButtons, index))
        button->setVisible(on);
}

void TabSceneNode::announceSwitch(BaseNode* pageLeft, BaseNode* pageEntered)
{
    CSharedRef<CEventTabSwitch> tabSwitch(new CEventTabSwitch(pageLeft, pageEntered));
    CSharedRef<CEventTabSwitchStart> started(new CEventTabSwitchStart(pageLeft, pageEntered));
    // The page left may be null, the page entered may not. Each page handles the switch event
    // itself before the start event is posted from it, and the page left goes first. With two
    // pages the start event is therefore posted twice.
    if (pageLeft) {
        pageLeft->handleMessage(tabSwitch.get());
        postMessage(pageLeft, EDM_SELF_THEN_PARENTS, started.get());
    }
    pageEntered->handleMessage(tabSwitch.get());
    postMessage(pageEntered, EDM_SELF_THEN_PARENTS, started.get());
}

void TabSceneNode::setActiveTab(s32 index, bool force)
{
    // force lets the tab that is already active through, which onSceneActivated uses to set up the
    // stored index.
    if (index < 0 || static_cast<u32>(index) >= pages.size() || (index == activeTabIndex && !force))
        return;
    // A tab whose page is missing (or has left the tab scene since) has
    // nothing to show: refused like an index out of range, so no switch
    // waits for a page that cannot end it.
    if (!livePage(index))
        return;
    // The handlers reached below may change the tree; the pages stay alive.
    const CRefSnapshot<BaseNode> held(pages);
    // States still running from an earlier switch are stopped on both of its pages before the
    // indices move on.
    if (BaseNode* page = entryAt(pages, previousTab))
        page->stopAllStates(false);
    if (BaseNode* page = entryAt(pages, activeTabIndex))
        page->stopAllStates(false);

    BaseNode* pageLeft = livePage(activeTabIndex);
    BaseNode* pageEntered = pages[index];
    previousTab = activeTabIndex;
    activeTabIndex = index;
    // Activating the same tab again has no page to leave. Clearing previousTab keeps the active
    // page from counting as the previous one too, which would get it hidden in
    // onChildrenStateEnded.
    if (previousTab == activeTabIndex) {
        previousTab = -1;
        pageLeft = nullptr;
    }
    announceSwitch(pageLeft, pageEntered);

    // Both pages stay visible while the transition runs; the one left is hidden when its own end
    // arrives.
    pageEntered->setVisible(true);
    if (hideTabButtonOnSelect)
        setButtonVisible(activeTabIndex, false);

    if (pageLeft) {
        // Count and name are set before the states start, so an end reported during
        // setChildrenState is already recognised. Going from index 0 to 2 waits for two ends of
        // "1To3".
        pendingPages = 2;
        transitionState = transitionName(previousTab, activeTabIndex);
        // A local copy, because onChildrenStateEnded empties transitionState and the second page
        // still needs the name.
        const CStringId state = transitionState;
        pageLeft->setChildrenState(state, nullptr);
        pageEntered->setChildrenState(state, nullptr);
        if (hideTabButtonOnSelect)
            setButtonVisible(previousTab, true);
        return;
    }
    // With no page to leave, only the end of the entered page is awaited, although every page is
    // put in the default state below. The ends of the others match neither page and go to the
    // scene's handling.
    pendingPages = 1;
    transitionState = defaultStateName();
    for (u32 i = 0; i < held.size(); ++i) {
        BaseNode* page = held[i];
        // A handler called by announceSwitch may have taken a page out of the tree; such a page is
        // left alone.
        if (!page || page->getParent() != this)
            continue;
        page->setChildrenState(defaultStateName(), nullptr);
        if (page != pageEntered)
            page->setVisible(false);
    }
    if (hideTabButtonOnSelect) {
        // The buttons' earlier visibility is unknown here, so each one is set, whereas a
        // transition touches only the two involved.
        for (u32 i = 0; i < tabButtons.size(); ++i)
            setButtonVisible(static_cast<s32>(i), static_cast<s32>(i) != activeTabIndex);
    }
}

// ---- Properties --------------------------------------------------------------------

void TabSceneNode::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    SceneNode::getProperties(bag);
    // Values equal to the constructor's are left out.
    if (tabsCount != 0)
        bag->addInt("TabsCount", tabsCount);
    if (activeTabIndex != -1)
        bag->addInt("ActiveTabIndex", activeTabIndex);
    if (hideTabButtonOnSelect)
        bag->addBool("HideTabButtonOnSelect", true);
}

void TabSceneNode::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    SceneNode::setProperties(bag);
    // An entry that is absent leaves its field alone. The values are only stored here; buildTabs
    // and setActiveTab act on them later.
    if (bag->indexOf("TabsCount") >= 0)
        tabsCount = propertyAsInt(bag->get("TabsCount"));
    if (bag->indexOf("ActiveTabIndex") >= 0)
        activeTabIndex = propertyAsInt(bag->get("ActiveTabIndex"));
    if (bag->indexOf("HideTabButtonOnSelect") >= 0)
        hideTabButtonOnSelect = propertyAsBool(bag->get("HideTabButtonOnSelect"));
}

void TabSceneNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    if (!source || source == this)
        return;
    SceneNode::copyFrom(source, manager);
    if (const TabSceneNode* tabs = nodeCast<TabSceneNode>(source)) {
        // The page and button lists are not taken over: they refer to the source's children, and
        // this node needs its own from buildTabs.
        tabsCount = tabs->tabsCount;
        activeTabIndex = tabs->activeTabIndex;
        hideTabButtonOnSelect = tabs->hideTabButtonOnSelect;
    }
}

// ---- Drawing ---------------------------------------------------------------------------

void TabSceneNode::findLastPositions(s32& pagePosition, s32& buttonPosition) const
{
    pagePosition = -1;
    buttonPosition = -1;
    const core::array<BaseNode*>& list = getChildren();
    // These are places in the child list, not tab indices: for children Tab1, Tab1Button, Tab2,
    // Tab2Button they are 2 and 3. They stay -1 when there is no such child.
    for (u32 i = 0; i < list.size(); ++i) {
        if (isPage(list[i]))
            pagePosition = static_cast<s32>(i);
        if (isTabButton(list[i]))
            buttonPosition = static_cast<s32>(i);
    }
}

void TabSceneNode::registerForRender(RenderList* list)
{
    if (!isVisible())
        return;
    refreshAbsoluteValues();
    if (ControlNode* root = getTemplateRoot())
        root->registerForRender(list);
    // The positions come from the present children, so a missing last page
    // (or one taken out of the tree) never leaves the active page undrawn.
    s32 lastPage = -1;
    s32 lastButton = -1;
    findLastPositions(lastPage, lastButton);
    BaseNode* activePage = getPage(activeTabIndex);
    BaseNode* activeButton = getTabButton(activeTabIndex);
    if (activePage && activePage->getParent() != this)
        activePage = nullptr;
    if (activeButton && activeButton->getParent() != this)
        activeButton = nullptr;
    const core::array<BaseNode*>& children = getChildren();
    // The active page and button are passed over at their own place and registered at that of the
    // last page and last button, so they follow all the others. With those four children and Tab1
    // active, the order is Tab2, Tab1, Tab2Button, Tab1Button. An active page that is itself last
    // is still registered once.
    for (u32 i = 0; i < children.size(); ++i) {
        BaseNode* child = children[i];
        if (child != activePage && child != activeButton)
            child->registerForRender(list);
        if (activePage && static_cast<s32>(i) == lastPage)
            activePage->registerForRender(list);
        if (activeButton && static_cast<s32>(i) == lastButton)
            activeButton->registerForRender(list);
    }
}

// ---- Messages ----------------------------------------------------------------------------

const CMessageMap& TabSceneNode::getMessageMap()
{
    static const CMessageMap& map = CMessageMap::derive(SceneNode::getMessageMap())
                                        .on<&TabSceneNode::onChildrenStateEnded>()
                                        .on<&TabSceneNode::onTabButtonClick>()
                                        .on<&TabSceneNode::onTabButtonPressed>();
    return map;
}

bool TabSceneNode::handleMessage(CEvent* msg)
{
    // A type that this class or SceneNode handles differently from ControlNode goes through the
    // map of this class; the rest takes the base's path.
    if (msg && getMessageMap().find(msg->getType()) != ControlNode::getMessageMap().find(msg->getType()))
        return handleWithMap(getMessageMap(), msg);
    return SceneNode::handleMessage(msg);
}

bool TabSceneNode::sendToChildren(s32 mode, CEvent* msg)
{
    if (!msg)
        return false;
    if (!msg->isKindOf(EET_INPUT)) {
        // The snapshot keeps the children alive while handlers change the tree, and the parent
        // test skips those that have left meanwhile. The first child to take the message ends the
        // round.
        const CRefSnapshot<BaseNode> held(getChildren());
        for (u32 i = 0; i < held.size(); ++i) {
            BaseNode* child = held[i];
            if (child && child->getParent() == this && dispatchTo(child, mode, msg))
                return true;
        }
        return false;
    }
    // No input gets through during a switch, so a press cannot start another one before both pages
    // have finished.
    if (pendingPages != 0 || !isEnabled())
        return false;
    const CRefSnapshot<BaseNode> heldButtons(tabButtons);
    // Held by a reference of its own, as the page may be removed while it handles the message. The
    // active button is covered by heldButtons.
    CSharedRef<BaseNode> activePage = CSharedRef<BaseNode>::share(getPage(activeTabIndex));
    BaseNode* activeButton = getTabButton(activeTabIndex);
    bool pageTook = false;
    if (activePage && activePage->getParent() == this)
        pageTook = activePage->dispatch(EDM_CHILDREN_THEN_SELF, msg);
    if (activeButton && activeButton->getParent() == this && activeButton->dispatch(EDM_CHILDREN_THEN_SELF, msg))
        return true;
    for (u32 i = 0; i < heldButtons.size(); ++i) {
        BaseNode* button = heldButtons[i];
        if (!button || button == activeButton || button->getParent() != this)
            continue;
        if (button->dispatch(EDM_CHILDREN_THEN_SELF, msg))
            return true;
    }
    // The buttons are offered the message even when the page took it, and the page's answer counts
    // only if the active tab has no button. Inactive pages receive no input.
    return !activeButton && pageTook;
}

bool TabSceneNode::onSceneActivated(CEventSceneActivated* msg)
{
    if (SceneNode::onSceneActivated(msg))
        return true;
    // Forced, because the index loaded from the document already equals activeTabIndex and would
    // otherwise be refused as no change.
    setActiveTab(activeTabIndex, true);
    return false;
}

bool TabSceneNode::onChildrenStateEnded(CEventNodeChildrenStateEnded* msg)
{
    BaseNode* node = msg ? msg->node : nullptr;
    BaseNode* previousPage = getPage(previousTab);
    BaseNode* activePage = getPage(activeTabIndex);
    // The end must come from a direct child, carry the awaited state and belong to one of the two
    // pages. A non-null node implies a message, so reading stateId is covered.
    const bool pageTransition = node && node->getParent() == this && !transitionState.isEmpty() &&
                                msg->stateId == transitionState && (node == previousPage || node == activePage);
    // Anything else (the template root's end, the scene's own states) is
    // left to the scene's handling, which passes it on.
    if (!pageTransition)
        return SceneNode::onChildrenStateEnded(msg);
    if (pendingPages <= 0)
        return true;
    --pendingPages;
    if (node == previousPage)
        node->setVisible(false);
    if (pendingPages == 0) {
        // Cleared before the end event is posted, so that a handler which starts a new switch does
        // not have its state name wiped. The two pages were read at the top and still name the
        // finished switch.
        transitionState = CStringId();
        CSharedRef<CEventTabSwitchEnd> ended(new CEventTabSwitchEnd(previousPage, activePage));
        if (previousPage)
            postMessage(previousPage, EDM_SELF_THEN_PARENTS, ended.get());
        if (activePage)
            postMessage(activePage, EDM_SELF_THEN_PARENTS, ended.get());
    }
    return true;
}

bool TabSceneNode::onTabButtonClick(CEventControlClickNotify* msg)
{
    return false;
}

bool TabSceneNode::onTabButtonPressed(CEventControlClickedNotify* msg)
{
    // Controls other than tab buttons give -1 and are ignored. The switch is not forced, so
    // pressing the active tab's button changes nothing, and returning false lets the message
    // travel on.
    const s32 index = msg ? indexIn(tabButtons, msg->control) : -1;
    if (index >= 0)
        setActiveTab(index, false);
    return false;
}

} // namespace corvado
