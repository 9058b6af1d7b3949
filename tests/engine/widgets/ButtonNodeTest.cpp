/*
 * Drives ButtonNode and BackButtonNode through the ControlsTest fixture, with clicks sent through
 * the manager and time moved in 10 ms steps. A click starts the "Press" state of the caption part,
 * and the clicked notification, along with the step back to the previous scene, waits until that
 * state has ended. The other tests build buttons by hand and check how text and picture pass from
 * the button into its template parts, and who holds references to them.
 */
#include "engine/widgets/ButtonNode.h"

#include "ControlsTestSupport.h"
#include "SpriteTestSupport.h"

#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataAtlasTexture.h"
#include "engine/core/CPropertyDataStringW.h"

using namespace corvado;
using namespace corvado::controls;

namespace {

// The order in which a click on an unfocused button must post its notifications.
const s32 clickIds[] = {EET_CONTROL_PRESS_ON_NOTIFY, EET_CONTROL_FOCUS_ON_NOTIFY, EET_CONTROL_CLICK_NOTIFY};

std::string buttonAt(const char* name, const char* type, f32 x, f32 y, const std::string& extra = "")
{
    return node(type, name,
                vectorProperty("Position", x, y) + vectorProperty("Bounds", 100, 40) +
                    stringProperty("TemplateName", "PlainButton") + extra);
}

class ButtonNodeTest : public ControlsTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it registers the node classes that the template
        // document is built from.
        ControlsTest::SetUp();
        // "Press" lasts 60 ms, which is six steps. SwappedParts uses the expected part names on
        // nodes of the wrong type: "Text" is a sprite and "Image" is a text.
        useTemplates(buttonTemplate("PlainButton", 60) +
                     node("BaseNode", "SwappedParts", "",
                          node("SpriteNode", "Text") + node("TextNode", "Image")));
    }
};

} // namespace

TEST_F(ButtonNodeTest, ClickPlaysPressAndPostsClickedWhenPressHasEnded)
{
    // The scene hands its focus to its last control, so "Ok" is unfocused.
    SceneRef scene = loadScene(buttonAt("Ok", "ButtonNode", 200, 100) + buttonAt("Other", "ButtonNode", 400, 100));
    show(scene.get());
    ButtonNode* button = nodeCast<ButtonNode>(childNamed(scene.get(), "Ok"));
    ASSERT_NE(nullptr, button);
    ASSERT_FALSE(button->isFocused());
    // Showing the scene can journal messages too; from here on the journal holds what the click
    // causes.
    scene->journal.clear();

    clickOn(button);
    // Notifications travel through the manager's queue, so the journal sees them only after a
    // step.
    step();
    EXPECT_EQ(std::vector<s32>(std::begin(clickIds), std::end(clickIds)), scene->notificationsOf(button));
    EXPECT_EQ("Press", stateName(button->getTextPart()));
    EXPECT_TRUE(button->isClickPending());

    // 60 ms of "Press" on the caption part, then one step for the queue.
    step(4);
    // Five steps have run since the click, 50 of the 60 ms, so the press is still playing. The six
    // steps that follow bring it to 110 ms, enough for the end of the state and the delivery after
    // it.
    EXPECT_EQ(0u, scene->count(EET_CONTROL_CLICKED_NOTIFY));
    step(6);
    EXPECT_EQ(1u, scene->count(EET_CONTROL_CLICKED_NOTIFY));
    EXPECT_EQ(button, scene->last(EET_CONTROL_CLICKED_NOTIFY)->first);
    EXPECT_EQ(EET_CONTROL_CLICKED_NOTIFY, scene->notificationsOf(button).back());
    EXPECT_FALSE(button->isClickPending());
}

TEST_F(ButtonNodeTest, BackButtonGoesBackOnlyAfterItsPressHasEnded)
{
    SceneRef first = loadScene("", "first.qscn");
    SceneRef second = loadScene(buttonAt("Back", "BackButtonNode", 10, 10), "second.qscn");
    show(first.get());
    ASSERT_TRUE(manager->switchScene(first.get(), second.get()));
    // clickOn takes its point from the absolute transform, so this must be up to date before the
    // click. The button at 10, 10 is then hit at 15, 15.
    second->updateAbsoluteTransform();
    step(3);
    ASSERT_EQ(second.get(), manager->getCurrentScene());

    clickOn(childNamed(second.get(), "Back"));
    // 30 ms, half of the press. The ten steps further down take it well past 60 ms.
    step(3);
    EXPECT_EQ(second.get(), manager->getCurrentScene()) << "went back before Press ended";
    step(10);
    EXPECT_EQ(first.get(), manager->getCurrentScene());
    // The click still reached the scene it was made on.
    EXPECT_EQ(1u, second->count(EET_CONTROL_CLICKED_NOTIFY));
}

TEST_F(ButtonNodeTest, BackButtonOnTheFirstSceneChangesNothing)
{
    SceneRef scene = loadScene(buttonAt("Back", "BackButtonNode", 10, 10));
    show(scene.get());
    clickOn(childNamed(scene.get(), "Back"));
    // 150 ms is long enough for the press to end, so the scene stays because there is none to go
    // back to, and the click is still reported once.
    step(15);
    EXPECT_EQ(scene.get(), manager->getCurrentScene());
    EXPECT_EQ(1u, scene->count(EET_CONTROL_CLICKED_NOTIFY));
}

TEST_F(ButtonNodeTest, EachInstantiationBindsTheNewPartsWithOneReferenceEach)
{
    CSharedRef<ButtonNode> button(new ButtonNode(CContentKey(), nullptr, manager.get()));
    button->setText(L"Caption set before the template");
    button->setTemplateName(CStringId("PlainButton"));
    // share adds a reference of the test's own. It keeps the old parts alive through the second
    // instantiation, so their counts can be read and the new part cannot reuse the old address.
    CSharedRef<TextNode> firstText = CSharedRef<TextNode>::share(button->getTextPart());
    CSharedRef<SpriteNode> firstImage = CSharedRef<SpriteNode>::share(button->getImagePart());
    ASSERT_TRUE(firstText);
    ASSERT_TRUE(firstImage);
    // The button keeps its text itself and hands it to a part when the part is bound, so setText
    // may come before the template.
    EXPECT_EQ(core::stringw(L"Caption set before the template"), firstText->getText());

    button->instantiateTemplate();
    TextNode* secondText = button->getTextPart();
    ASSERT_NE(nullptr, secondText);
    EXPECT_NE(firstText.get(), secondText);
    // The old parts are held by this test only; the new ones by their
    // template root and the button.
    EXPECT_EQ(1, firstText->getReferenceCount());
    EXPECT_EQ(1, firstImage->getReferenceCount());
    EXPECT_EQ(2, secondText->getReferenceCount());
    EXPECT_EQ(2, button->getImagePart()->getReferenceCount());
    EXPECT_EQ(core::stringw(L"Caption set before the template"), secondText->getText());

    button->setText(L"Later");
    EXPECT_EQ(core::stringw(L"Later"), secondText->getText());
}

TEST_F(ButtonNodeTest, PartsOfAnotherKindStayUnbound)
{
    CSharedRef<ButtonNode> button(new ButtonNode(CContentKey(), nullptr, manager.get()));
    button->setText(L"Hidden");
    button->setTemplateName(CStringId("SwappedParts"));
    // A part is bound by name and type together. The names match here but the types do not, so
    // both stay null while the button keeps its text.
    EXPECT_EQ(nullptr, button->getTextPart());
    EXPECT_EQ(nullptr, button->getImagePart());
    EXPECT_EQ(core::stringw(L"Hidden"), button->getText());

    // Templates come from the manager's collection; without a manager no template root is made.
    CSharedRef<ButtonNode> unmanaged(new ButtonNode(CContentKey(), nullptr, nullptr));
    unmanaged->setTemplateName(CStringId("PlainButton"));
    EXPECT_EQ(nullptr, unmanaged->getTemplateRoot());
    EXPECT_EQ(nullptr, unmanaged->getTextPart());
}

TEST_F(ButtonNodeTest, PropertiesAndCopies)
{
    CSharedRef<ButtonNode> button(new ButtonNode(CContentKey(), nullptr, nullptr));
    EXPECT_TRUE(button->isFocusOnHover());
    {
        CSharedRef<CProperties> bag(new CProperties());
        button->getProperties(bag.get());
        // Unset text and picture are left out of the saved properties rather than written as empty
        // values.
        EXPECT_LT(bag->indexOf("Text"), 0);
        EXPECT_LT(bag->indexOf("Image"), 0);
        // Written always by controls; true for buttons.
        EXPECT_TRUE(bag->getBool("IsFocusOnHover"));
    }
    CSharedRef<CProperties> loaded(new CProperties());
    loaded->add("Text", CPropertyDataStringW::create(L"Play"));
    button->setProperties(loaded.get());
    EXPECT_EQ(core::stringw(L"Play"), button->getText());
    CSharedRef<CProperties> saved(new CProperties());
    button->getProperties(saved.get());
    EXPECT_EQ(core::stringw(L"Play"), propertyToStringW(saved->get("Text")));

    EXPECT_TRUE(button->setProperty("Text", CPropertyDataStringW::create(L"By name")));
    EXPECT_EQ(core::stringw(L"By name"), propertyToStringW(button->getProperty("Text")));

    // From a plain control only the control's values come over.
    CSharedRef<ControlNode> control(new ControlNode(CContentKey(), nullptr, nullptr));
    control->setEnabled(false);
    button->copyFrom(control.get(), nullptr);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(core::stringw(L"By name"), button->getText());

    CSharedRef<ButtonNode> copy(new ButtonNode(CContentKey(), nullptr, nullptr));
    copy->copyFrom(button.get(), nullptr);
    EXPECT_EQ(core::stringw(L"By name"), copy->getText());

    const struct {
        s32 type;
        bool expected;
    } kinds[] = {{ENT_BUTTON_NODE, true}, {ENT_CONTROL_NODE, true}, {ENT_BASE_NODE, true}, {ENT_SCENE_NODE, false}};
    for (const auto& kind : kinds)
        EXPECT_EQ(kind.expected, button->isKindOf(kind.type)) << kind.type;
    // clone hands over a reference, which this CSharedRef takes. The copy must be a full
    // ButtonNode with its text, although it is held as a BaseNode.
    CSharedRef<BaseNode> clone(static_cast<BaseNode*>(button->clone(nullptr, nullptr)));
    ASSERT_TRUE(clone);
    EXPECT_EQ(ENT_BUTTON_NODE, clone->getType());
    EXPECT_EQ(core::stringw(L"By name"), nodeCast<ButtonNode>(clone.get())->getText());
}

TEST_F(ButtonNodeTest, PictureIsHeldOnceAndPushedIntoTheImagePartEveryTime)
{
    // Declared first and therefore released last, after the texture and the picture whose keys
    // were made with its pointer.
    CSharedRef<CContentManager> content(new CContentManager(nullptr, nullptr, nullptr));
    corvado::testing::CPixelTexture* pixels = new corvado::testing::CPixelTexture(core::dimension2du(8, 8));
    CSharedRef<TextureContent> texture(
        new TextureContent(CContentKey(content.get(), "icons.png"), "icons.png", pixels, core::dimension2du(8, 8)));
    pixels->drop();
    CSharedRef<AtlasTexture> picture(new AtlasTexture(CContentKey(content.get(), "icon.png"), texture.get(),
                                                      core::rectf(0.f, 0.f, 1.f, 1.f), core::vector2df(0.f, 0.f),
                                                      core::vector2df(0.f, 0.f)));
    // Later counts are compared with this one, so the test need not know who else holds the
    // picture.
    const s32 heldBefore = picture->getReferenceCount();

    CSharedRef<ButtonNode> button(new ButtonNode(CContentKey(), nullptr, manager.get()));
    button->setImage(picture.get());
    EXPECT_EQ(heldBefore + 1, picture->getReferenceCount());
    button->setTemplateName(CStringId("PlainButton"));
    SpriteNode* part = button->getImagePart();
    ASSERT_NE(nullptr, part);
    EXPECT_EQ(picture.get(), part->getAtlasTexture());

    // The same picture again: no second reference, but shown again.
    part->setAtlasTexture(nullptr);
    const s32 heldShown = picture->getReferenceCount();
    button->setImage(picture.get());
    EXPECT_EQ(heldShown + 1, picture->getReferenceCount());
    EXPECT_EQ(picture.get(), part->getAtlasTexture());

    CSharedRef<CProperties> saved(new CProperties());
    button->getProperties(saved.get());
    ASSERT_GE(saved->indexOf("Image"), 0);
    EXPECT_EQ(picture.get(), propertyCast<CPropertyDataAtlasTexture>(saved->get("Image"))->getTexture());
    // Lets go of the saved properties, so that a reference held by their Image value does not
    // disturb the final count.
    saved = CSharedRef<CProperties>();

    // A value that is no atlas texture clears the picture everywhere.
    EXPECT_TRUE(button->setProperty("Image", CPropertyDataStringW::create(L"icon.png")));
    EXPECT_EQ(nullptr, button->getImage());
    EXPECT_EQ(nullptr, part->getAtlasTexture());
    EXPECT_EQ(heldBefore, picture->getReferenceCount());
}
