#pragma once
// A scene that shows one of its tab pages at a time: the children "Tab1",
// "Tab2", ... are the pages and "Tab1Button", "Tab2Button", ... their buttons.
// A switch plays "<from>To<to>" (for example "1To3") on the children of both
// pages, blocks input until both have ended it and reports its start
// (EET_TAB_SWITCH_START) and end (EET_TAB_SWITCH_END) to the pages. Holds one
// reference to each page and button it found. Owned by its parent; main thread
// only.
#include "engine/core/SceneNode.h"

namespace corvado {

class CEventControlClickNotify;
class CEventControlClickedNotify;

class TabSceneNode : public TNodeClass<TabSceneNode, SceneNode, ENT_TAB_SCENE_NODE> {
public:
    static const wchar_t* staticClassName() { return L"TabSceneNode"; }

    TabSceneNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);
    ~TabSceneNode() override;

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // Shows the tab of index (from 0). Nothing for an index without a page,
    // or for the active index unless force; a forced re-selection plays
    // "Default" on every page and hides all but the active one.
    void setActiveTab(s32 index, bool force);
    void setActiveTabIndex(s32 index) { setActiveTab(index, false); }
    s32 getActiveTabIndex() const { return activeTabIndex; }

    // Never more than the children can hold once the tabs are built.
    s32 getTabsCount() const { return tabsCount; }
    void setTabsCount(s32 count) { tabsCount = count; }
    bool getHideTabButtonOnSelect() const { return hideTabButtonOnSelect; }
    void setHideTabButtonOnSelect(bool on) { hideTabButtonOnSelect = on; }

    // The page and the button of tab index; null when missing. Lent.
    BaseNode* getPage(s32 index) const;
    BaseNode* getTabButton(s32 index) const;
    // Pages whose transition has not ended yet; input is dropped while not 0.
    s32 getPendingPages() const { return pendingPages; }
    bool isSwitching() const { return pendingPages != 0; }

    // Finds the pages and buttons among the direct children again.
    void buildTabs();
    // After loading and cloning: the tabs are built.
    void onLoaded() override;

    // "TabsCount" when not 0, "ActiveTabIndex" when not -1,
    // "HideTabButtonOnSelect" when true.
    void getProperties(CProperties* bag) const override;
    // Stores the values; the tab is applied when the scene is activated.
    void setProperties(CProperties* bag) override;
    void copyFrom(const BaseNode* source, SceneManager* manager) override;

    // The children in order, with the active page drawn above the other pages
    // and the active button above the other buttons.
    void registerForRender(RenderList* list) override;

    static const CMessageMap& getMessageMap();
    // The ids this class adds go through its own map; every other message
    // through the control's handling, which keeps the template root current.
    bool handleMessage(CEvent* msg) override;
    // Input goes to the active page and the tab buttons only, and nowhere
    // while a switch is pending; other messages to the children in order.
    bool sendToChildren(s32 mode, CEvent* msg) override;

    // Applies the stored tab with "Default"; not consumed.
    bool onSceneActivated(CEventSceneActivated* msg) override;
    // The end of a page's transition state; consumed when it is one.
    bool onChildrenStateEnded(CEventNodeChildrenStateEnded* msg) override;
    // Nothing; not consumed.
    virtual bool onTabButtonClick(CEventControlClickNotify* msg);
    // A tab button's click has finished: its tab becomes active; not consumed.
    virtual bool onTabButtonPressed(CEventControlClickedNotify* msg);

private:
    void releaseTabs();
    // The page left and the page entered see the switch at once and get the
    // start posted.
    void announceSwitch(BaseNode* pageLeft, BaseNode* pageEntered);
    void setButtonVisible(s32 index, bool on);
    // Child positions of the last page and the last button, -1 when none.
    void findLastPositions(s32& pagePosition, s32& buttonPosition) const;
    // The page of index while it is still a child here; else null.
    BaseNode* livePage(s32 index) const;
    bool isPage(const BaseNode* node) const;
    bool isTabButton(const BaseNode* node) const;

    core::array<BaseNode*> pages;      // one reference each, null: missing
    core::array<BaseNode*> tabButtons; // one reference each, null: missing
    CStringId transitionState;
    s32 pendingPages;
    s32 previousTab;
    s32 tabsCount;
    s32 activeTabIndex;
    bool hideTabButtonOnSelect;
};

} // namespace corvado
