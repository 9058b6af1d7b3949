/*
 * Builds small scenes from XML text and checks how a tab container switches between its pages.
 * Each test writes page and button markup with the helpers, loads it through the fixture's
 * showTabs, then drives the node by clicks or by setActiveTab and lets time pass with step.
 * Results are read from page visibility, from the state each page's "Content" child is playing,
 * and from the journal the scene keeps of events that rise to it. Names in the markup count from 1
 * and indices in the calls from 0, so "Tab3" is page 2.
 */
#include "engine/widgets/TabSceneNode.h"

#include "ControlsTestSupport.h"

#include "engine/core/RenderList.h"

#include <algorithm>

using namespace corvado;
using namespace corvado::controls;

namespace {

// Page number n: a page whose child "Content" plays "1To3" for switchMs and
// "Default" at once, and a node "Face" that is drawn.
std::string page(s32 number, u32 switchMs)
{
    const std::string name = "Tab" + std::to_string(number);
    return node("BaseNode", name, "",
                node("BaseNode", "Content", "",
                     states(timedState("1To3", switchMs) + timedState("2To1", switchMs) +
                            "<State Name=\"Default\"/>")) +
                    node("DrawnNode", "Face"));
}

// The buttons are 100 wide and start at 100 times their number, so they lie side by side: number 2
// covers x from 200 to 300. A click on one therefore cannot land on its neighbour. The template
// name must match the one SetUp registers.
std::string tabButton(s32 number)
{
    return node("ButtonNode", "Tab" + std::to_string(number) + "Button",
                vectorProperty("Position", 100.f * number, 10) + vectorProperty("Bounds", 100, 40) +
                    stringProperty("TemplateName", "PlainButton"));
}

std::string tabScene(const std::string& properties, const std::string& children)
{
    return node("TabSceneNode", "Tabs", vectorProperty("Bounds", 1024, 768) + properties, children);
}

// The template has to be registered in SetUp, before showTabs loads a scene whose buttons name it.
class TabSceneNodeTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        useTemplates(buttonTemplate("PlainButton", 20));
    }

    // Returns void because the ASSERT macros need it. The journal is emptied after the scene is
    // shown, so the counts in the tests start at zero and leave out whatever the activation itself
    // posted.
    void showTabs(const std::string& properties, const std::string& children)
    {
        scene = loadScene(tabScene(properties, children));
        ASSERT_TRUE(scene);
        tabs = nodeCast<TabSceneNode>(childNamed(scene.get(), "Tabs"));
        ASSERT_NE(nullptr, tabs);
        show(scene.get());
        scene->journal.clear();
    }

    BaseNode* content(s32 index) const { return childNamed(tabs->getPage(index), "Content"); }

    SceneRef scene;
    // Points into the tree that scene keeps alive; showTabs sets it again for each scene it loads.
    TabSceneNode* tabs = nullptr;
};

// Collects the render list of root and looks for the node by its address, which tells a page that
// is drawn from one that is merely marked visible.
bool registers(BaseNode* root, const BaseNode* drawn)
{
    RenderList list;
    root->registerForRender(&list);
    for (u32 i = 0; i < list.size(); ++i)
        if (list[i].node == drawn)
            return true;
    return false;
}

} // namespace

TEST_F(TabSceneNodeTest, SwitchPlaysTheTransitionOnBothPagesAndBlocksInputUntilBothEnd)
{
    // Page 3 plays for 120 ms against 40 ms for the others, so the two ends of the switch fall in
    // different steps and the time between them can be examined.
    showTabs(intProperty("TabsCount", 3) + intProperty("ActiveTabIndex", 0),
             page(1, 40) + page(2, 40) + page(3, 120) + tabButton(1) + tabButton(2) + tabButton(3));
    EXPECT_EQ(0, tabs->getActiveTabIndex());
    EXPECT_TRUE(tabs->getPage(0)->isVisible());
    EXPECT_FALSE(tabs->getPage(2)->isVisible());

    clickOn(tabs->getTabButton(2));
    step(6); // the button's 20 ms press, then its 58 switches
    ASSERT_EQ(2, tabs->getActiveTabIndex());
    EXPECT_EQ("1To3", stateName(content(0)));
    EXPECT_EQ("1To3", stateName(content(2)));
    // Posted to the page left and to the page entered, both rise to the scene.
    ASSERT_EQ(2u, scene->count(EET_TAB_SWITCH_START));
    EXPECT_EQ(tabs->getPage(0), scene->last(EET_TAB_SWITCH_START)->first);
    EXPECT_EQ(tabs->getPage(2), scene->last(EET_TAB_SWITCH_START)->second);

    // Page 1 has ended, page 3 still plays: clicks go nowhere.
    step(6);
    EXPECT_FALSE(tabs->getPage(0)->isVisible());
    EXPECT_TRUE(tabs->isSwitching());
    clickOn(tabs->getTabButton(1));
    step();
    EXPECT_TRUE(scene->notificationsOf(tabs->getTabButton(1)).empty());
    // One page has already finished here, yet no end event is posted until the other has finished
    // too.
    EXPECT_EQ(0u, scene->count(EET_TAB_SWITCH_END));

    step(12);
    ASSERT_EQ(2u, scene->count(EET_TAB_SWITCH_END));
    EXPECT_EQ(tabs->getPage(0), scene->last(EET_TAB_SWITCH_END)->first);
    EXPECT_EQ(tabs->getPage(2), scene->last(EET_TAB_SWITCH_END)->second);
    EXPECT_FALSE(tabs->isSwitching());
    EXPECT_TRUE(tabs->getPage(2)->isVisible());
    EXPECT_EQ(2, tabs->getActiveTabIndex());

    // Input flows again.
    clickOn(tabs->getTabButton(1));
    step();
    const std::vector<s32> ids = scene->notificationsOf(tabs->getTabButton(1));
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), EET_CONTROL_CLICK_NOTIFY));
}

TEST_F(TabSceneNodeTest, ActiveIndexAgainDoesNothingUnlessForced)
{
    showTabs(intProperty("TabsCount", 2) + intProperty("ActiveTabIndex", 1) +
                 "<bool Name=\"HideTabButtonOnSelect\" Value=\"true\"/>",
             page(1, 40) + page(2, 40) + tabButton(1) + tabButton(2));
    EXPECT_FALSE(tabs->getPage(0)->isVisible());
    EXPECT_TRUE(tabs->getPage(1)->isVisible());
    EXPECT_FALSE(tabs->getTabButton(1)->isVisible());
    EXPECT_TRUE(tabs->getTabButton(0)->isVisible());

    tabs->setActiveTab(1, false);
    step(2);
    EXPECT_EQ(0u, scene->count(EET_TAB_SWITCH_START));

    // Page 0 is shown by hand so that the forced call has something to put right; the unforced
    // call above returned without touching anything.
    tabs->getPage(0)->setVisible(true);
    tabs->setActiveTab(1, true);
    EXPECT_FALSE(tabs->getPage(0)->isVisible());
    step(2);
    EXPECT_EQ(1u, scene->count(EET_TAB_SWITCH_START));
    // A forced switch to the tab that is already active leaves no page, so the first entry is null
    // and one start event is posted instead of the two of an ordinary switch.
    EXPECT_EQ(nullptr, scene->last(EET_TAB_SWITCH_START)->first);
    EXPECT_EQ(1u, scene->count(EET_TAB_SWITCH_END));

    // Back to tab 1: its button hides, tab 2's shows again.
    tabs->setActiveTabIndex(0);
    EXPECT_EQ("2To1", stateName(content(1)));
    EXPECT_FALSE(tabs->getTabButton(0)->isVisible());
    EXPECT_TRUE(tabs->getTabButton(1)->isVisible());
}

TEST_F(TabSceneNodeTest, MissingPagesAreNeverSwitchedToAndTheActivePageIsStillDrawn)
{
    // Tab 2 has only a button, tab 3 (the last) has no page at all.
    showTabs(intProperty("TabsCount", 3) + intProperty("ActiveTabIndex", 0),
             page(1, 40) + tabButton(1) + tabButton(2) + tabButton(3));
    ASSERT_EQ(nullptr, tabs->getPage(1));
    ASSERT_EQ(nullptr, tabs->getPage(2));

    // Neither the plain nor the forced call gets past a missing page: force overrides the check
    // for the same index, not the need for a page.
    tabs->setActiveTab(1, false);
    tabs->setActiveTab(2, true);
    EXPECT_EQ(0, tabs->getActiveTabIndex());
    EXPECT_FALSE(tabs->isSwitching());
    step(2);
    EXPECT_EQ(0u, scene->count(EET_TAB_SWITCH_START));

    // Clicking a button whose tab has no page leaves the input free.
    clickOn(tabs->getTabButton(1));
    step(6);
    EXPECT_EQ(0, tabs->getActiveTabIndex());
    EXPECT_FALSE(tabs->isSwitching());

    EXPECT_TRUE(registers(tabs, childNamed(tabs->getPage(0), "Face")));
}

TEST_F(TabSceneNodeTest, PageThatLeftTheTreeIsNotSwitchedTo)
{
    showTabs(intProperty("TabsCount", 2) + intProperty("ActiveTabIndex", 0), page(1, 40) + page(2, 40));
    // The extra reference keeps the page alive after removeChild, so what is tested is a page that
    // exists outside the tree, not a dangling pointer.
    NodeRef gone = NodeRef::share(tabs->getPage(1));
    ASSERT_TRUE(tabs->removeChild(gone.get()));
    tabs->setActiveTab(1, false);
    EXPECT_EQ(0, tabs->getActiveTabIndex());
    EXPECT_FALSE(tabs->isSwitching());
    // Leaving through the forced path, the old page is still passed over.
    tabs->setActiveTab(0, true);
    step(2);
    EXPECT_FALSE(tabs->isSwitching());
}

TEST_F(TabSceneNodeTest, TabsCountIsCappedByTheChildren)
{
    // Two children cap the huge count at 2, and index 1 is still accepted because it lies below
    // the capped value.
    showTabs(intProperty("TabsCount", 1000000000) + intProperty("ActiveTabIndex", 1), page(1, 40) + page(2, 40));
    EXPECT_EQ(2, tabs->getTabsCount());
    EXPECT_EQ(1, tabs->getActiveTabIndex());
    EXPECT_TRUE(tabs->getPage(1)->isVisible());
    EXPECT_EQ(nullptr, tabs->getPage(2));
}

TEST_F(TabSceneNodeTest, WithoutAnActiveTabActivationKeepsTheDocumentsVisibility)
{
    showTabs(intProperty("TabsCount", 2), page(1, 40) + page(2, 40));
    EXPECT_EQ(-1, tabs->getActiveTabIndex());
    EXPECT_TRUE(tabs->getPage(0)->isVisible());
    EXPECT_TRUE(tabs->getPage(1)->isVisible());
    step(2);
    EXPECT_EQ(0u, scene->count(EET_TAB_SWITCH_START));

    // The active page is drawn above the other pages.
    tabs->setActiveTab(0, false);
    step(2);
    // The switch to tab 0 hid page 1. It is shown again by hand so that both faces are drawn, and
    // page 0 comes last although the document lists it first.
    tabs->getPage(1)->setVisible(true);
    RenderList list;
    tabs->registerForRender(&list);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(childNamed(tabs->getPage(1), "Face"), list[0].node);
    EXPECT_EQ(childNamed(tabs->getPage(0), "Face"), list[1].node);
}
