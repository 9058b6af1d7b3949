/*
 * Opens message boxes from small templates and checks which buttons they bind, how a click becomes
 * a result, how a template without buttons is refused and how deep the box lies. The fixture
 * registers the templates, shows a scene and empties its journal, so event counts start from zero.
 * Tests either let the scene open the box or construct the node directly, which exercises binding
 * apart from scene switching. Opening and closing are spread over clock steps, so tests step
 * before they read the current scene or the result event.
 */
#include "engine/widgets/MessageBoxNode.h"

#include "ControlsTestSupport.h"

using namespace corvado;
using namespace corvado::controls;

namespace {

// Buttons are 100 wide, so the ones placed at x 0, 100 and 200 touch without overlapping and a
// click on one cannot land on its neighbour.
std::string boxButton(f32 x)
{
    return node("ButtonNode", "Button",
                vectorProperty("Position", x, 100) + vectorProperty("Bounds", 100, 40) +
                    stringProperty("TemplateName", "PlainButton"));
}

class MessageBoxNodeTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        const std::string size = vectorProperty("Bounds", 300, 200);
        // Box3 puts a button named Other between those named Button, so a count of 3 shows that
        // binding goes by name and not by type alone.
        useTemplates(buttonTemplate("PlainButton", 20) +
                     node("BaseNode", "Box3", size,
                          node("TextNode", "TitleText") + node("TextNode", "BodyText") + boxButton(0) +
                              node("ButtonNode", "Other") + boxButton(100) + boxButton(200)) +
                     node("BaseNode", "NoButtons", size, node("TextNode", "TitleText")));
        scene = loadScene("");
        show(scene.get());
        // Drops whatever loading and showing the scene recorded.
        scene->journal.clear();
    }

    // Opens a box with two button texts. The result is null when the scene refuses the template,
    // and it is a plain pointer: a test that reads the box after closing must hold its own
    // reference.
    MessageBoxNode* open(const char* templateName)
    {
        core::array<core::stringw> texts;
        texts.push_back(L"Yes");
        texts.push_back(L"No");
        return nodeCast<MessageBoxNode>(scene->showMessageBox(CStringId(templateName), texts, L"Title", L"Body"));
    }

    SceneRef scene;
};

} // namespace

TEST_F(MessageBoxNodeTest, ThirdButtonOfTwoTextsIsEmptyAndReportsResultTwo)
{
    MessageBoxNode* box = open("Box3");
    ASSERT_NE(nullptr, box);
    // Closing takes the box out of the tree; this reference keeps it alive for the getResult and
    // getParent checks at the end.
    CSharedRef<MessageBoxNode> held = CSharedRef<MessageBoxNode>::share(box);
    box->updateAbsoluteTransform();
    step(3);
    ASSERT_EQ(box, manager->getCurrentScene());

    ASSERT_EQ(3u, box->getButtonCount()) << "only ButtonNodes named Button close the box";
    EXPECT_EQ(core::stringw(L"Yes"), box->getButton(0)->getText());
    EXPECT_EQ(core::stringw(L"No"), box->getButton(1)->getText());
    // With two texts for three buttons, index 2 has none left, and both the button and its text
    // part must show an empty string.
    EXPECT_EQ(core::stringw(), box->getButton(2)->getText());
    ASSERT_NE(nullptr, box->getButton(2)->getTextPart());
    EXPECT_EQ(core::stringw(), box->getButton(2)->getTextPart()->getText());
    ASSERT_NE(nullptr, box->getTitleText());
    EXPECT_EQ(core::stringw(L"Title"), box->getTitleText()->getText());
    EXPECT_EQ(core::stringw(L"Body"), box->getBodyText()->getText());

    clickOn(box->getButton(2));
    step();
    // The result is not sent at once: one step after the click the journal still has no result
    // event, and ten more steps must bring exactly one.
    EXPECT_EQ(0u, scene->count(EET_MESSAGE_BOX_RESULT));
    step(10);
    ASSERT_EQ(1u, scene->count(EET_MESSAGE_BOX_RESULT));
    EXPECT_EQ(2u, scene->last(EET_MESSAGE_BOX_RESULT)->result);
    EXPECT_EQ(2u, box->getResult());
    EXPECT_EQ(scene.get(), manager->getCurrentScene());
    EXPECT_EQ(nullptr, box->getParent()) << "the closed box leaves the tree";
}

TEST_F(MessageBoxNodeTest, TextsSetBeforeBindingAreShownOnceBound)
{
    // No template is set yet, so there are no parts to write to; the box has to store title and
    // texts until setTemplateName binds them.
    CSharedRef<MessageBoxNode> box(new MessageBoxNode(CContentKey(), nullptr, manager.get()));
    box->setTitle(L"Early");
    core::array<core::stringw> texts;
    texts.push_back(L"A");
    texts.push_back(L"B");
    texts.push_back(L"C");
    // One text more than Box3 has buttons: the extra one is shown nowhere but stays in
    // getButtonTexts, hence 4 texts against 3 buttons.
    texts.push_back(L"Surplus");
    box->setButtonTexts(texts);
    EXPECT_EQ(nullptr, box->getTitleText());

    box->setTemplateName(CStringId("Box3"));
    ASSERT_NE(nullptr, box->getTitleText());
    EXPECT_EQ(core::stringw(L"Early"), box->getTitleText()->getText());
    ASSERT_EQ(3u, box->getButtonCount());
    EXPECT_EQ(core::stringw(L"C"), box->getButton(2)->getText());
    EXPECT_EQ(4u, box->getButtonTexts().size());
    box->setBody(L"Late");
    EXPECT_EQ(core::stringw(L"Late"), box->getBodyText()->getText());

    // A click finished on a control that is none of the buttons is left alone.
    CSharedRef<ButtonNode> stranger(new ButtonNode(CContentKey(), nullptr, nullptr));
    CSharedRef<CEventControlClickedNotify> clicked(new CEventControlClickedNotify(stranger.get()));
    EXPECT_FALSE(box->handleMessage(clicked.get()));
    EXPECT_EQ(0u, box->getResult());
}

TEST_F(MessageBoxNodeTest, TemplateWithoutButtonsIsRefusedWithAnError)
{
    std::vector<std::string> errors;
    // Gathers level 2 messages only, so output at other levels cannot upset the exact counts
    // below.
    CEngineLog::Instance().setSink([&](s32 level, const c8* text, const c8* hint) {
        if (level == 2)
            errors.push_back(std::string(text) + " | " + hint);
    });
    EXPECT_EQ(nullptr, open("NoButtons"));
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("NoButtons"));
    EXPECT_EQ(scene.get(), manager->getCurrentScene());

    // A box that is made anyway and bound to such a template says so too.
    CSharedRef<MessageBoxNode> box(new MessageBoxNode(CContentKey(), nullptr, manager.get()));
    box->setTemplateName(CStringId("NoButtons"));
    EXPECT_EQ(0u, box->getButtonCount());
    // The refused open logged the first error and the direct binding adds the second.
    EXPECT_EQ(2u, errors.size());
}

// The render list is sorted by depth: a box is drawn in front of the scene it
// opens over only when all of it lies deeper than all of that scene, whatever
// the two documents say (here a cover at 500 and a hidden part at 700 of the
// scene, against a box whose parts lie at 1 and 2).
TEST_F(MessageBoxNodeTest, TheBoxLiesDeeperThanAllTheSceneUnderItHolds)
{
    scene = loadScene(node("TextNode", "Cover", "<vector3d Name=\"Position\" Value=\"0;0;500\"/>") +
                      node("BaseNode", "Hint", "<vector3d Name=\"Position\" Value=\"0;0;700\"/>"
                                               "<bool Name=\"Visible\" Value=\"false\"/>"));
    show(scene.get());
    MessageBoxNode* box = open("Box3");
    ASSERT_NE(nullptr, box);
    step(3);
    box->updateAbsoluteTransform();
    scene->updateAbsoluteTransform();
    // Walks the whole scene with an explicit stack, hidden nodes included, to find its greatest
    // depth. The local vector hides the fixture's open method from here on, so the box must be
    // opened before it.
    f32 sceneDeepest = scene->getAbsoluteDepth();
    std::vector<const BaseNode*> open{scene.get()};
    while (!open.empty()) {
        const BaseNode* at = open.back();
        open.pop_back();
        sceneDeepest = std::max(sceneDeepest, at->getAbsoluteDepth());
        for (u32 i = 0; i < at->getChildCount(); ++i)
            open.push_back(at->getChild(i));
    }
    // Proves the walk reached the hidden part at 700; without this, a walk that missed it would
    // make the comparisons below too easy to pass.
    EXPECT_LE(700.f, sceneDeepest);
    ASSERT_NE(nullptr, box->getTitleText());
    EXPECT_LT(sceneDeepest, box->getAbsoluteDepth());
    EXPECT_LT(sceneDeepest, box->getTitleText()->getAbsoluteDepth());
    EXPECT_LT(sceneDeepest, box->getButton(0)->getAbsoluteDepth());
}
