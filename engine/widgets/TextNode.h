#pragma once
// Draws a text with a bitmap font inside the node's bounds: the text goes
// through the dictionary, is broken into lines (at line breaks and, with word
// wrap, at spaces so that lines fit the width), aligned (left, centre, right,
// justified; top, centre, bottom) and turned into one textured quad per
// drawable character, laid out eagerly on every change. Labels, captions and
// edit fields use it. A scene node, owned by its parent; main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/PropertyBinding.h"
#include "engine/platform/graphics/BaseFont.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/widgets/TextPositions.h"

#include <irrlicht/SMaterial.h>

#include <memory>
#include <vector>

namespace corvado {

class TextureContent;

class TextNode : public TNodeClass<TextNode, BaseNode, ENT_TEXT_NODE> {
public:
    static const wchar_t* staticClassName() { return L"TextNode"; }

    enum EHorizontalAlign : s32 {
        ETHA_LEFT = 1,
        ETHA_CENTER = 2,
        ETHA_RIGHT = 3,
        ETHA_JUSTIFIED = 4,
    };
    enum EVerticalAlign : s32 {
        ETVA_TOP = 1,
        ETVA_CENTER = 2,
        ETVA_BOTTOM = 3,
    };

    // No font, kerning (0, 0), font size 14, left and top aligned, no word
    // wrap, no text; no lines and no quads yet.
    TextNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);
    ~TextNode() override;

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }
    // Font before Text.
    static const std::vector<size_t>& getClassDocumentOrder();
    const std::vector<size_t>& getDocumentOrder() const override { return getClassDocumentOrder(); }

    // ---- Text and its settings --------------------------------------------
    // Each setter lays the text out again before it returns.

    // Nothing at all when text equals the current text.
    void setText(const core::stringw& text);
    const core::stringw& getText() const { return text; }
    // Grabs font and drops the old one; lines are broken again (a font
    // measures differently). Nothing when it is the current font.
    void setFont(BaseFont* newFont);
    // Lent.
    BaseFont* getFont() const { return font.get(); }
    void setFontSize(f32 size);
    f32 getFontSize() const { return fontSize; }
    // In font units: x after every character, y between lines.
    void setKerning(const core::vector2df& value);
    const core::vector2df& getKerning() const { return kerning; }
    // EHorizontalAlign; other values align left. Lines are broken again, so
    // that centred and justified lines are trimmed and others are not.
    void setTextHAlign(s32 align);
    s32 getTextHAlign() const { return hAlign; }
    // EVerticalAlign; other values align top.
    void setTextVAlign(s32 align);
    s32 getTextVAlign() const { return vAlign; }
    void setWordWrap(bool on);
    bool getWordWrap() const { return wordWrap; }
    // Whether "%key%" references go through the dictionary (on at first). An
    // edit field turns it off: what the player types is shown as typed.
    void setDictionarySubstitution(bool on)
    {
        dictionarySubstitution = on;
        layOut();
    }
    bool getDictionarySubstitution() const { return dictionarySubstitution; }

    // ---- Layout -------------------------------------------------------------

    // FontSize over the font's OriginalSize; 1 without a font and for an
    // original size that is not above 0.
    f32 getScale() const;
    // The distance between the tops of two lines, in node units.
    f32 getLineStep() const;
    // The lines times the line step; without a font, the lines times Kerning.y.
    f32 getTextHeight() const;
    // The text after dictionary substitution.
    const core::stringw& getDisplayText() const { return displayText; }
    u32 getLineCount() const { return lines.size(); }
    const core::array<core::stringw>& getLines() const { return lines; }
    // Whether a line-break character of the text ended the line (not a wrap).
    bool lineEndsWithBreak(u32 line) const { return line < lineBreaks.size() && lineBreaks[line]; }
    // Left and top of a line in node units, on whole units.
    f32 getLineX(u32 line) const;
    f32 getLineY(u32 line) const;

    // One quad per drawn character in text order, in node units; vertex
    // colours are filled when drawing.
    const std::vector<SQuad>& getQuads() const { return quads; }
    // Indices into getQuads grouped by page material, text order within a page.
    const std::vector<u32>& getDrawOrder() const { return drawOrder; }
    u32 getPageMaterialCount() const { return static_cast<u32>(pageMaterials.size()); }
    const TextPositions& getPositions() const { return positions; }

    // ---- Character positions and editing ----------------------------------
    // Positions are (line, column) in the laid-out lines, column -1 standing
    // before the first character. Editing maps them onto Text, so it suits
    // texts the dictionary leaves as they are and that are neither wrapped nor
    // trimmed.

    // The character under point (node units): the index of the quad reached
    // walking the line under point to the first character whose middle is at
    // or right of point.x; line and column (when not null) get the line and
    // the last character left of point. -1 without a font, and for a point
    // above the lines (then line 0, column -1). Below the lines: the last
    // line and its last character, and the number of quads.
    s32 getCharIndexAt(const core::vector2df& point, u32* line, s32* column) const;
    // The drawn rectangle of a quad (with its half-unit widening); a point at
    // the first line's start for an index without a quad.
    core::rectf getCharRect(u32 quadIndex) const;
    // The rectangle of the character at (line, column); for a character
    // without a quad or a column outside the line, a point where the caret
    // stands: the end of the last drawn character before it on the line, else
    // the line's start.
    core::rectf getCharRectAt(u32 line, s32 column) const;
    // Removes the character at the Text index of (line, column); a CR LF pair
    // goes as a whole, whether the index names its CR or its LF. Lays out again.
    void deleteCharAt(u32 line, s32 column);
    // Inserts ch before the character at the Text index of (line, column), or
    // appends it at an index equal to the length; nothing for an index outside
    // that. Lays out again.
    void insertCharAt(wchar_t ch, u32 line, s32 column);

    // ---- Node behaviour ------------------------------------------------------

    // Visible nodes refresh their dirty values and register one entry when
    // they have a font, a text and a colour that is not fully transparent;
    // then their children.
    void registerForRender(RenderList* list) override;
    // The quads to the device's quad batch.
    void render(video::IVideoDriver* driver, const core::recti* clip) override;
    // The quads, placed by the node's absolute transform with its translation
    // on whole units and coloured by its absolute colour, to batch; with clip
    // (screen pixels), cut to it. Quads whose page has no texture at the
    // moment (no video driver) are left out.
    void renderWith(CQuadBatch* batch, const core::recti* clip);
    // Around the quads as renderWith places them; false without quads.
    bool getDrawnRect(core::rectf& rect) const override;
    // Every change to the text, its font and its layout marks the node; a
    // page without its video texture is not followed.
    bool isDrawingTracked() const override;
    // Visible and the point inside the bounds.
    bool isHit(const core::vector3df& point) const override;

    void setProperties(CProperties* bag) override;
    void copyFrom(const BaseNode* source, SceneManager* manager) override;
    // Both lay the text out again (the dictionary may have changed); not consumed.
    bool onSceneActivated(CEventSceneActivated* msg) override;
    bool onRebuild(CEvent* msg) override;

    // Breaks displayText into lines and builds the quads: what every change runs.
    void layOut();

private:
    // Documents' readers (setProperties): a setting is stored and asks for
    // the layout; the text and the font ask for it only when they change.
    template <auto Member>
    void readSetting(const propertyBinding::TValueOf<Member>& value)
    {
        this->*Member = value;
        layoutAsked = true;
    }
    void readText(const core::stringw& newText);
    void readFont(BaseFont* newFont);
    // A layout setting's entry, read through readSetting.
    template <auto Set, auto Member, class Conversion = SPropertyConversion<propertyBinding::TValueOf<Member>>>
    static SPropertyDescriptor declareSetting(const c8* name, const propertyBinding::TValueOf<Member>& fallback)
    {
        return declareProperty<Set, Member, Conversion, &TextNode::readSetting<Member>>(name, fallback);
    }

    struct SPageMaterial {
        video::SMaterial material;
        TextureContent* texture; // the page's, lent: the font holds the page
    };

    // The absolute transform on whole units, as the quads are drawn.
    core::matrix4 placement() const;
    void breakLines();
    void buildQuads();
    // The page material of texture, made from material when missing.
    const video::SMaterial* pageMaterialFor(TextureContent* texture);
    // The extra room given to each space of a justified line, in order.
    std::vector<f32> justifiedExtras(const core::stringw& line) const;

    CSharedRef<BaseFont> font;
    core::vector2df kerning;
    f32 fontSize;
    s32 hAlign;
    s32 vAlign;
    bool wordWrap;
    bool dictionarySubstitution = true;
    core::stringw text;
    // Set by the readers while a bag is read.
    bool layoutAsked = false;

    core::stringw displayText;
    core::array<core::stringw> lines;
    core::array<bool> lineBreaks;
    video::SMaterial material;
    // Owned; quads point at their materials, which stay put until the next build.
    std::vector<std::unique_ptr<SPageMaterial>> pageMaterials;
    std::vector<SQuad> quads;
    std::vector<u32> drawOrder;
    TextPositions positions;
};

} // namespace corvado
