// A scripted run of two screens read from scene documents, without a window:
// the device's receivers get 10 ms elapsed-time steps and injected mouse
// messages, as the frame loop and the window pump would send them.
#include "PropertyXmlSupport.h"
#include "SceneTestSupport.h"

#include "engine/core/CNodeFactory.h"
#include "engine/core/SceneDocument.h"
#include "engine/core/TemplateCollectionNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace corvado;
using namespace corvado::fakes;

namespace {

CStringId flowId(const char* name)
{
    return CStringId(name);
}

// A part the pointer hits inside its Bounds, as a sprite is.
class FlowHitNode : public TNodeClass<FlowHitNode, BaseNode, ENT_GAME + 90> {
public:
    static const wchar_t* staticClassName() { return L"FlowHitNode"; }
    FlowHitNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
    bool isHit(const core::vector3df& point) const override { return isPointInside(point); }
};

std::string nameProperty(const char* name)
{
    return std::string("<string Name=\"Name\" Value=\"") + name + "\"/>";
}

// A state whose one animator runs ms milliseconds.
std::string timedState(const char* name, u32 ms)
{
    return std::string("<State Name=\"") + name +
           "\"><Animator Type=\"KeyFrame\"><Properties><color Name=\"TintColor\" Value=\"0\"/></Properties>"
           "<KeyFrame t=\"0\" Value0=\"ffffffff\"/><KeyFrame t=\"" +
           std::to_string(ms) + "\" i=\"0\" Value0=\"ffffffff\"/></Animator></State>";
}

// A curtain playing the four transition states for ms each, plus "Idle".
std::string curtain(u32 ms)
{
    return "<SceneNode Type=\"BaseNode\"><Properties>" + nameProperty("Curtain") + "</Properties><States>" +
           timedState("NavTo", ms) + timedState("NavFrom", ms) + timedState("NavBackTo", ms) +
           timedState("NavBackFrom", ms) + timedState("Idle", 100) + "</States></SceneNode>";
}

// The menu: a play button (a 200 x 50 area at 100,100 whose "Press" lasts
// 30 ms), an options button that takes the focus first, and a curtain whose
// transitions last 50 ms.
const std::string menuDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<SceneNode Type=\"JournalScene\"><Properties>" +
    nameProperty("Menu") +
    "<vector3d Name=\"Bounds\" Value=\"1024;768;0\"/>"
    "<string Name=\"DefaultFocusObjectName\" Value=\"OptionsButton\"/></Properties>"
    "<SceneNode Type=\"ControlNode\"><Properties>" +
    nameProperty("PlayButton") +
    "<vector3d Name=\"Position\" Value=\"100;100;0\"/></Properties>"
    "<SceneNode Type=\"FlowHitNode\"><Properties>" +
    nameProperty("PlayFace") +
    "<vector3d Name=\"Bounds\" Value=\"200;50;0\"/></Properties><States>" + timedState("Press", 30) +
    "</States></SceneNode></SceneNode>"
    "<SceneNode Type=\"ControlNode\"><Properties>" +
    nameProperty("OptionsButton") + "</Properties></SceneNode>" + curtain(50) + "</SceneNode>";

// The game screen: its curtain's transitions last 40 ms.
const std::string gameDocument = "<SceneNode Type=\"JournalScene\"><Properties>" + nameProperty("Game") +
                                 "<vector3d Name=\"Bounds\" Value=\"1024;768;0\"/></Properties>" + curtain(40) +
                                 "</SceneNode>";

bool contains(const Journal& journal, const std::string& entry)
{
    return std::find(journal.begin(), journal.end(), entry) != journal.end();
}

// The entries of journal with the given ids ("44 PlayButton" has id 44), in order.
Journal only(const Journal& journal, std::initializer_list<int> ids)
{
    Journal out;
    for (const std::string& entry : journal) {
        const int entryId = std::atoi(entry.c_str());
        if (std::find(ids.begin(), ids.end(), entryId) != ids.end())
            out.push_back(entry);
    }
    return out;
}

class SceneFlowTest : public SceneManagerFixture {
protected:
    static void SetUpTestSuite()
    {
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<ControlNode>();
        factory.registerNodeClass<SceneNode>();
        factory.registerNodeClass<JournalScene>();
        factory.registerNodeClass<FlowHitNode>();
    }

    void SetUp() override
    {
        SceneManagerFixture::SetUp();
        menu = load(menuDocument);
        game = load(gameDocument);
        ASSERT_TRUE(menu);
        ASSERT_TRUE(game);
    }

    static SceneRef load(const std::string& text)
    {
        CSharedRef<IXMLReader> reader = xmlReaderFor(text);
        CSharedRef<BaseNode> root(loadSceneDocument(reader.get(), CContentKey()));
        return SceneRef::share(nodeCast<JournalScene>(root.get()));
    }

    // The pointer's messages as the window pump sends them, against the
    // layout of the last frame.
    bool mouse(CEvent* msg)
    {
        manager->updateAbsoluteTransform();
        return sendInput(msg);
    }
    void click(s32 x, s32 y)
    {
        mouse(new CEventLeftButtonDown(x, y));
        mouse(new CEventLeftButtonUp(x, y));
    }
    ControlNode* playButton() const { return nodeCast<ControlNode>(menu->findChild(flowId("PlayButton"), 1)); }

    SceneRef menu;
    SceneRef game;
};

TEST_F(SceneFlowTest, ClickThenSwitchFreezeAndGoBack)
{
    // The menu enters; input is refused while it plays NavTo.
    ASSERT_TRUE(manager->setScene(menu.get()));
    EXPECT_EQ(menu.get(), manager->getCurrentScene());
    ASSERT_NE(nullptr, playButton());
    EXPECT_FALSE(mouse(new CEventLeftButtonDown(150, 125)));
    EXPECT_FALSE(playButton()->isPressed());
    mouse(new CEventLeftButtonUp(150, 125));

    // NavTo ends on the 20 ms animator tick at 60 ms; what it posts arrives
    // on the next step.
    runFor(70);
    EXPECT_TRUE(contains(menu->journal, "37 (null)>Menu"));
    EXPECT_TRUE(menu->isFocused());
    ControlNode* options = nodeCast<ControlNode>(menu->findChild(flowId("OptionsButton"), 1));
    ASSERT_NE(nullptr, options);
    EXPECT_TRUE(options->isFocused()) << "the menu's default focus";

    // The click: press and release over the play button, then 10 ms steps.
    menu->journal.clear();
    click(150, 125);
    EXPECT_TRUE(playButton()->isClickPending());
    runFor(10);
    const Journal afterRelease = {"44 PlayButton", "52 PlayButton", "56 PlayButton"};
    EXPECT_EQ(afterRelease, only(menu->journal, {44, 46, 52, 56, 58}));
    EXPECT_FALSE(options->isFocused());

    runFor(40);
    const Journal clicked = {"44 PlayButton", "52 PlayButton", "56 PlayButton", "58 PlayButton"};
    EXPECT_EQ(clicked, only(menu->journal, {44, 46, 52, 56, 58}));
    EXPECT_FALSE(playButton()->isClickPending());

    // On 58 the menu opens the game; the menu is frozen when its NavFrom ends.
    menu->journal.clear();
    ASSERT_TRUE(menu->switchTo(game.get(), false));
    EXPECT_EQ(game.get(), manager->getCurrentScene());
    EXPECT_EQ(menu.get(), game->getPreviousScene());
    EXPECT_TRUE(contains(menu->journal, "38 Menu>Game"));
    EXPECT_TRUE(contains(game->journal, "38 Menu>Game"));

    runFor(50);
    EXPECT_TRUE(contains(game->journal, "37 Menu>Game")) << "the game's NavTo took 40 ms";
    EXPECT_TRUE(menu->isVisible()) << "the menu's NavFrom still runs";
    EXPECT_TRUE(menu->getTimersManager()->isEnabled());
    runFor(20);
    EXPECT_TRUE(contains(menu->journal, "37 Menu>Game"));
    EXPECT_FALSE(menu->isVisible());
    ASSERT_NE(nullptr, menu->getTimersManager());
    EXPECT_FALSE(menu->getTimersManager()->isEnabled());
    EXPECT_TRUE(game->isFocused());

    // Frozen: a state started on the menu stands still, and clicks over the
    // play button reach only the game.
    BaseNode* menuCurtain = menu->findChild(flowId("Curtain"), 1);
    ASSERT_NE(nullptr, menuCurtain);
    menu->journal.clear();
    menuCurtain->setState(flowId("Idle"), nullptr);
    State* idle = menuCurtain->findState(flowId("Idle"));
    ASSERT_NE(nullptr, idle);
    runFor(200);
    EXPECT_TRUE(idle->isRunning()) << "100 ms of Idle have not passed on the frozen clock";
    click(150, 125);
    runFor(10);
    EXPECT_FALSE(playButton()->isPressed());
    EXPECT_FALSE(playButton()->isClickPending());
    EXPECT_TRUE(only(menu->journal, {44, 52, 56, 58}).empty());

    // Back to the menu: it shows and runs again; the game leaves when its
    // NavBackFrom ends.
    game->journal.clear();
    ASSERT_TRUE(game->goBack(0));
    EXPECT_EQ(menu.get(), manager->getCurrentScene());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->getTimersManager()->isEnabled());
    EXPECT_TRUE(contains(game->journal, "38 Game>Menu back"));

    runFor(70);
    EXPECT_TRUE(contains(menu->journal, "37 Game>Menu back")) << "NavBackTo ran on the menu's clock again";
    EXPECT_TRUE(contains(game->journal, "37 Game>Menu back"));
    runFor(10);
    EXPECT_EQ(nullptr, game->getParent()) << "the scene left going back is removed";
    EXPECT_EQ(manager.get(), menu->getParent());
    EXPECT_TRUE(menu->isFocused());

    // The menu answers clicks again; the play button has kept the focus.
    menu->journal.clear();
    click(150, 125);
    runFor(50);
    const Journal clickedAgain = {"44 PlayButton", "56 PlayButton", "58 PlayButton"};
    EXPECT_EQ(clickedAgain, only(menu->journal, {44, 46, 52, 56, 58}));
}

TEST_F(SceneFlowTest, MessageBoxOverTheMenuSendsItsResult)
{
    CSharedRef<TemplateCollectionNode> collection(new TemplateCollectionNode(CContentKey(), nullptr, nullptr));
    CSharedRef<BaseNode> confirm(new BaseNode(CContentKey(), nullptr, nullptr));
    confirm->setName(flowId("Confirm"));
    confirm->setBounds(core::vector3df(300.f, 200.f, 0.f));
    ASSERT_TRUE(collection->addTemplate(confirm.get()));
    manager->setTemplateCollection(collection.get());
    CSharedRef<TestMessageBoxBuilder> builder(new TestMessageBoxBuilder);
    manager->setMessageBoxBuilder(builder.get());

    ASSERT_TRUE(manager->setScene(menu.get()));
    runFor(60);
    SceneNode* box = menu->showMessageBox(flowId("Confirm"), core::array<core::stringw>(), L"Quit?", L"Really?");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(box, manager->getCurrentScene());
    runFor(10);
    EXPECT_TRUE(menu->isVisible()) << "the scene under a box keeps running";

    static_cast<TestMessageBox*>(box)->pressed = 1;
    menu->journal.clear();
    ASSERT_TRUE(static_cast<SceneNode*>(box)->goBack(0));
    runFor(10);
    EXPECT_EQ(Journal{"39 1"}, only(menu->journal, {37, 39}));
    EXPECT_EQ(menu.get(), manager->getCurrentScene());
}

} // namespace
