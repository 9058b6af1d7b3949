#pragma once
// The push button: a control whose look comes from its template and which
// pushes its caption into the template's "Text" part (a TextNode) and its
// picture into the "Image" part (a SpriteNode). Holds one reference to the
// image and to each bound part. Owned by its parent; main thread only.
#include "engine/core/ControlNode.h"

namespace corvado {

class AtlasTexture;
class SpriteNode;
class TextNode;

class ButtonNode : public TNodeClass<ButtonNode, ControlNode, ENT_BUTTON_NODE> {
public:
    static const wchar_t* staticClassName() { return L"ButtonNode"; }

    // A button takes the focus when the pointer enters it.
    ButtonNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);
    ~ButtonNode() override;

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // Stores the caption and shows it in the bound text part; without one it
    // is shown from the next template instantiation on.
    void setText(const core::stringw& caption);
    const core::stringw& getText() const { return text; }
    // Keeps picture (null: none) and pushes the stored picture into the bound
    // image part, also when it is the one stored already.
    void setImage(AtlasTexture* picture);
    // Lent.
    AtlasTexture* getImage() const { return image; }

    // The bound parts, lent; null while unbound.
    TextNode* getTextPart() const { return textPart; }
    SpriteNode* getImagePart() const { return imagePart; }

    // Builds the template, then binds "Text" and "Image" among the template
    // root's direct children and shows the caption and the picture there.
    void instantiateTemplate() override;
    // ControlNode's copy; from another button also its caption and picture.
    void copyFrom(const BaseNode* source, SceneManager* manager) override;

    // "Text" when not empty, "Image" when set.
    void getProperties(CProperties* bag) const override;
    // "Text" and "Image" when present; an "Image" that is no atlas texture
    // clears the picture.
    void setProperties(CProperties* bag) override;

private:
    void releaseParts();

    core::stringw text;
    AtlasTexture* image;   // one reference
    TextNode* textPart;    // one reference
    SpriteNode* imagePart; // one reference
};

} // namespace corvado
