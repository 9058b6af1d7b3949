/*
 * Keeps a button's caption and picture as the button's own state and mirrors them into two nodes
 * found in its template. The setters store first and push second, so a value set before the
 * template exists is kept and reaches the parts once instantiateTemplate binds them. Copying and
 * property loading run the base class's step first and then go through the same setters. The
 * picture and both parts are counted references, given back when they are replaced or when the
 * button is destroyed.
 */
#include "engine/widgets/ButtonNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataAtlasTexture.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/core/PropertyBinding.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/widgets/SpriteNode.h"
#include "engine/widgets/TextNode.h"

namespace corvado {

namespace {

// The resolver a value can count the picture through: the manager it was
// loaded by. A picture made outside any manager has none.
IContentResolver* resolverOf(AtlasTexture* picture)
{
    return picture ? picture->getContentKey().manager : nullptr;
}

CPropertyRef imageValue(AtlasTexture* picture)
{
    IContentResolver* owner = resolverOf(picture);
    // A picture without a manager gives the same empty value as no picture at all.
    if (!owner)
        return CPropertyRef(new CPropertyDataAtlasTexture());
    return CPropertyDataAtlasTexture::create(picture, owner);
}

AtlasTexture* imageOf(const CPropertyRef& data)
{
    const CPropertyDataAtlasTexture* texture = propertyCast<CPropertyDataAtlasTexture>(data);
    return texture ? texture->getTexture() : nullptr;
}

using SImageValue = SPropertyConversionBy<&imageOf, &imageValue>;

} // namespace

ButtonNode::ButtonNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), image(nullptr), textPart(nullptr), imagePart(nullptr)
{
    setFocusOnHover(true);
}

ButtonNode::~ButtonNode()
{
    releaseParts();
    if (image)
        image->drop();
}

const CPropertyTable& ButtonNode::getClassPropertyTable()
{
    // Bound, not declared: a copy takes these once ControlNode's copy has
    // rebuilt the template root (after the declared entries), so the class
    // reads, saves and copies them itself.
    static const CPropertyTable& table = makePropertyTable(ControlNode::getClassPropertyTable(), {
        bindProperty<&ButtonNode::setText, &ButtonNode::getText>("Text"),
        bindProperty<&ButtonNode::setImage, &ButtonNode::getImage, SImageValue>("Image"),
    });
    return table;
}

void ButtonNode::setText(const core::stringw& caption)
{
    text = caption;
    if (textPart)
        textPart->setText(text);
}

void ButtonNode::setImage(AtlasTexture* picture)
{
    if (picture != image) {
        // Grab first: picture may be held only through the old one's owner.
        if (picture)
            picture->grab();
        if (image)
            image->drop();
        image = picture;
    }
    if (imagePart)
        imagePart->setAtlasTexture(image);
}

void ButtonNode::releaseParts()
{
    if (textPart)
        textPart->drop();
    if (imagePart)
        imagePart->drop();
    // Nulled after the drop, so that a later call, such as the destructor's, does not give the
    // same reference back twice.
    textPart = nullptr;
    imagePart = nullptr;
}

void ButtonNode::instantiateTemplate()
{
    // Without a scene manager nothing is built, and earlier bindings stay as they are.
    if (!getSceneManager())
        return;
    ControlNode::instantiateTemplate();
    // The references held until here keep the old parts valid while the base class rebuilds the
    // template, even if that takes them out of the tree.
    releaseParts();
    if (BaseNode* root = getTemplateRoot()) {
        static const CStringId textName("Text");
        static const CStringId imageName("Image");
        // A child of that name but of another type is left unbound, just like a missing one.
        textPart = nodeCast<TextNode>(root->findChild(textName, 1));
        if (textPart)
            textPart->grab();
        imagePart = nodeCast<SpriteNode>(root->findChild(imageName, 1));
        if (imagePart)
            imagePart->grab();
    }
    if (textPart)
        textPart->setText(text);
    // Handing the stored picture back skips the reference counting, as picture equals image, and
    // leaves only the push into the newly bound part.
    setImage(image);
}

void ButtonNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    if (!source || source == this)
        return;
    ControlNode::copyFrom(source, manager);
    if (const ButtonNode* button = nodeCast<ButtonNode>(source)) {
        // The setters count the picture for this button too and update whichever parts are bound
        // by now.
        setText(button->text);
        setImage(button->image);
    }
}

void ButtonNode::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    ControlNode::getProperties(bag);
    if (!text.empty())
        bag->add("Text", CPropertyDataStringW::create(text));
    // A picture no manager knows has no name to write.
    if (IContentResolver* owner = resolverOf(image))
        bag->addAtlasTexture("Image", image, owner);
}

void ButtonNode::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    ControlNode::setProperties(bag);
    if (bag->indexOf("Text") >= 0) {
        // A "Text" entry of another type empties the caption; only a missing key leaves the old
        // one in place.
        const CPropertyDataStringW* caption = propertyCast<CPropertyDataStringW>(bag->get("Text"));
        setText(caption ? caption->getValue() : core::stringw());
    }
    if (bag->indexOf("Image") >= 0)
        setImage(imageOf(bag->get("Image")));
}

} // namespace corvado
