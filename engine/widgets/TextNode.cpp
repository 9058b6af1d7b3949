/*
 * Turns a text into lines and textured quads and draws them in screen space. Layout has two steps:
 * breakLines fills lines and lineBreaks from the text, then buildQuads makes the quads, their draw
 * order, the page materials and the table that maps line and column to quad. A changed setting, an
 * edit, a copy or a scene event runs both steps again; values read from a property bag are
 * gathered first and laid out once. Drawing, caret lookup and editing all rely on the last layout,
 * so they must follow one.
 */
#include "engine/widgets/TextNode.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataFont.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/core/DeclaredProperties.h"
#include "engine/core/PropertyBinding.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/C2DMaterials.h"
#include "engine/platform/graphics/TextureContent.h"
#include "engine/widgets/NodeDevice.h"
#include "engine/widgets/TexturePixels.h"

#include <irrlicht/ITexture.h>

#include <algorithm>
#include <cmath>

namespace corvado {

namespace {

// A value of another type gives null, the same as a property that holds no font.
BaseFont* propertyAsFont(const CPropertyRef& value)
{
    const CPropertyDataFont* font = propertyCast<CPropertyDataFont>(value);
    return font ? font->getFont() : nullptr;
}

// A value naming font, or no font when nobody can count it (a font made
// without a content manager).
CPropertyRef fontValue(BaseFont* font)
{
    IContentResolver* owner = font ? font->getContentKey().manager : nullptr;
    return CPropertyRef(new CPropertyDataFont(owner ? font : nullptr, owner));
}

bool isTrimmed(wchar_t ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\n';
}

// Both ends are found before anything is copied, so an untouched line costs no new string. A line
// of blanks only ends with begin equal to end and becomes empty.
void trimWide(core::stringw& line)
{
    u32 begin = 0;
    u32 end = line.size();
    while (begin < end && isTrimmed(line[begin]))
        ++begin;
    while (end > begin && isTrimmed(line[end - 1]))
        --end;
    if (begin != 0 || end != line.size())
        line = line.subString(begin, end - begin);
}

f32 roundToUnit(f32 value)
{
    // Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2. Positions therefore
    // round the same way on both sides of zero.
    return std::floor(value + 0.5f);
}

core::vector2df transformPoint(const core::matrix4& m, f32 x, f32 y)
{
    // The point lies at z 0, and elements 12 and 13 hold the translation. There is no division by
    // w, so this fits flat transforms, not perspective ones.
    return core::vector2df(m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]);
}

// The pixel size texture coordinates divide by: the texture's, or, while
// there is no texture (or the driver reports no size), the image's.
core::dimension2df pageSize(const TextureContent& content)
{
    core::dimension2du size = content.getImageSize();
    if (const video::ITexture* texture = content.getTexture()) {
        if (texture->getSize().Width > 0 && texture->getSize().Height > 0)
            size = texture->getSize();
    }
    // A side of 0 becomes 1 because buildQuads divides by both.
    return core::dimension2df(size.Width ? f32(size.Width) : 1.f, size.Height ? f32(size.Height) : 1.f);
}

void setCorner(video::S3DVertex& vertex, f32 x, f32 y, f32 u, f32 v)
{
    vertex.Pos.set(x, y, 0.f);
    vertex.Normal.set(0.f, 0.f, -1.f);
    // White is a placeholder: renderWith writes the node's colour over it after clipping.
    vertex.Color = video::SColor(255, 255, 255, 255);
    vertex.TCoords.set(u, v);
}

// Cuts an axis-aligned quad (corners top left, top right, bottom right,
// bottom left) to rect, moving the texture coordinates with the edges. False
// when nothing of it is left.
bool clipQuad(SQuad& quad, const core::rectf& rect)
{
    video::S3DVertex* v = quad.vertices;
    const f32 left = v[0].Pos.X;
    const f32 top = v[0].Pos.Y;
    const f32 right = v[2].Pos.X;
    const f32 bottom = v[2].Pos.Y;
    const f32 newLeft = std::max(left, rect.UpperLeftCorner.X);
    const f32 newTop = std::max(top, rect.UpperLeftCorner.Y);
    const f32 newRight = std::min(right, rect.LowerRightCorner.X);
    const f32 newBottom = std::min(bottom, rect.LowerRightCorner.Y);
    // Written as negated tests so that a quad with an edge that is not a number is dropped as
    // well. A quad that merely touches the rectangle is dropped too.
    if (!(newLeft < newRight) || !(newTop < newBottom))
        return false;
    // Read before the corners are rewritten below, since the new coordinates are worked out from
    // the old ones.
    const f32 u0 = v[0].TCoords.X;
    const f32 v0 = v[0].TCoords.Y;
    const f32 u1 = v[2].TCoords.X;
    const f32 v1 = v[2].TCoords.Y;
    const auto along = [](f32 from, f32 to, f32 a, f32 b, f32 at) {
        // Linear between the two edges: a quad from 0 to 10 with u from 0.2 to 0.4, cut at 5, gets
        // u 0.3 there. The b > a test keeps the division away from zero.
        return b > a ? from + (to - from) * (at - a) / (b - a) : from;
    };
    const f32 nu0 = along(u0, u1, left, right, newLeft);
    const f32 nu1 = along(u0, u1, left, right, newRight);
    const f32 nv0 = along(v0, v1, top, bottom, newTop);
    const f32 nv1 = along(v0, v1, top, bottom, newBottom);
    setCorner(v[0], newLeft, newTop, nu0, nv0);
    setCorner(v[1], newRight, newTop, nu1, nv0);
    setCorner(v[2], newRight, newBottom, nu1, nv1);
    setCorner(v[3], newLeft, newBottom, nu0, nv1);
    return true;
}

} // namespace

TextNode::TextNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager),
      kerning(0.f, 0.f),
      fontSize(BaseFont::defaultOriginalSize),
      hAlign(ETHA_LEFT),
      vAlign(ETVA_TOP),
      wordWrap(false),
      material(C2DMaterials::make(E2DMT_ALPHA_BLENDED))
{
}

TextNode::~TextNode() = default;

namespace {

// A font is saved only with a manager to name it by.
struct SFontConversion {
    static BaseFont* read(const CPropertyRef& value) { return propertyAsFont(value); }
    static CPropertyRef make(const CSharedRef<BaseFont>& font) { return fontValue(font.get()); }
    static bool same(const CSharedRef<BaseFont>& font, BaseFont* fallback)
    {
        // A font without a manager counts as none here, matching fontValue, which would save it as
        // no font.
        return (font && font->getContentKey().manager ? font.get() : nullptr) == fallback;
    }
};

} // namespace

const CPropertyTable& TextNode::getClassPropertyTable()
{
    using T = TextNode;
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        declareSetting<&T::setKerning, &T::kerning, SPropertyExactVector2d>("Kerning", {}),
        declareSetting<&T::setFontSize, &T::fontSize>("FontSize", BaseFont::defaultOriginalSize),
        declareSetting<&T::setTextHAlign, &T::hAlign>("TextHAlign", ETHA_LEFT),
        declareSetting<&T::setTextVAlign, &T::vAlign>("TextVAlign", ETVA_TOP),
        declareSetting<&T::setWordWrap, &T::wordWrap>("WordWrap", false),
        // Documents' text and font ask for the layout only when they change.
        declareProperty<&T::setText, &T::text, SPropertyConversion<core::stringw>, &T::readText>("Text", {}),
        declareProperty<&T::setFont, &T::font, SFontConversion, &T::readFont>("Font", {}),
    });
    return table;
}

const std::vector<size_t>& TextNode::getClassDocumentOrder()
{
    static const std::vector<size_t> order = documentOrderOf<BaseNode, TextNode>(
        {"Kerning", "FontSize", "TextHAlign", "TextVAlign", "WordWrap", "Font", "Text"});
    return order;
}

// Stores without laying out or marking: setProperties has already marked the node and checks
// layoutAsked once the whole bag is read.
void TextNode::readText(const core::stringw& newText)
{
    if (newText != text) {
        text = newText;
        layoutAsked = true;
    }
}

void TextNode::readFont(BaseFont* newFont)
{
    // Compares pointers, as setFont does, so reading the same font again asks for nothing.
    if (newFont != font.get()) {
        font = CSharedRef<BaseFont>::share(newFont);
        layoutAsked = true;
    }
}

// ---- Text and its settings --------------------------------------------------

void TextNode::setText(const core::stringw& newText)
{
    // The same text draws the same: a clock set every tick marks nothing.
    if (newText == text)
        return;
    // Called while the old value is still in place. The other setters keep the same order: mark,
    // store, lay out.
    markChanged();
    text = newText;
    layOut();
}

void TextNode::setFont(BaseFont* newFont)
{
    // The same pointer returns early even if the font's own glyphs have changed; onRebuild and
    // onSceneActivated lay out without such a test.
    if (newFont == font.get())
        return;
    markChanged();
    font = CSharedRef<BaseFont>::share(newFont);
    layOut();
}

void TextNode::setFontSize(f32 size)
{
    if (size == fontSize)
        return;
    markChanged();
    fontSize = size;
    layOut();
}

void TextNode::setKerning(const core::vector2df& value)
{
    if (value == kerning)
        return;
    markChanged();
    // Word wrap measures with the kerning too.
    kerning = value;
    layOut();
}

void TextNode::setTextHAlign(s32 align)
{
    if (align == hAlign)
        return;
    markChanged();
    hAlign = align;
    // Rebuilding the quads alone would not do: breakLines trims the lines for centred and
    // justified text, so the lines themselves depend on the alignment.
    layOut();
}

void TextNode::setTextVAlign(s32 align)
{
    if (align == vAlign)
        return;
    markChanged();
    vAlign = align;
    layOut();
}

void TextNode::setWordWrap(bool on)
{
    if (on == wordWrap)
        return;
    markChanged();
    wordWrap = on;
    layOut();
}

// ---- Layout -------------------------------------------------------------------

f32 TextNode::getScale() const
{
    if (!font)
        return 1.f;
    const f32 original = font->getOriginalSize();
    // Size 24 with a font made at 16 gives 1.5. An original size of 0 or less, or a result that is
    // not finite, falls back to 1 so that no position becomes infinite.
    const f32 scale = original > 0.f ? fontSize / original : 1.f;
    return std::isfinite(scale) ? scale : 1.f;
}

f32 TextNode::getLineStep() const
{
    if (!font)
        return kerning.Y;
    // Both kernings are in font units and scale with the glyphs: scale 2, line height 20, global
    // kerning 1 and own kerning 3 give 48. A negative kerning can bring the step to zero or below,
    // which getCharIndexAt has to allow for.
    return getScale() * (font->getLineHeight() + font->getGlobalKerning().Y + kerning.Y);
}

f32 TextNode::getTextHeight() const
{
    // Counts a full step for the last line as well, so it differs from the block height in
    // getLineY. After a layout there is at least one line, even for an empty text.
    return static_cast<f32>(lines.size()) * getLineStep();
}

f32 TextNode::getLineY(u32 line) const
{
    const f32 s = getScale();
    const f32 lineH = font ? font->getLineHeight() * s : 0.f;
    const f32 step = getLineStep();
    const u32 count = lines.size();
    f32 top = 0.f;
    if (vAlign == ETVA_CENTER || vAlign == ETVA_BOTTOM) {
        // The last line adds its height without the gap below it. With bounds 100, line height 20,
        // step 24 and 3 lines the block is 68: bottom alignment starts at 32, centre at 16. A
        // block taller than the bounds gives a negative top.
        const f32 block = count > 0 ? lineH + step * static_cast<f32>(count - 1) : 0.f;
        top = getBounds().Y - block;
        if (vAlign == ETVA_CENTER)
            top *= 0.5f;
    }
    if (line < count)
        return roundToUnit(top + step * static_cast<f32>(line));
    // A line past the end gets the top of the first line.
    return roundToUnit(top);
}

f32 TextNode::getLineX(u32 line) const
{
    // Left and justified lines start at 0; justified ones are widened at their spaces in
    // buildQuads instead.
    if (hAlign != ETHA_CENTER && hAlign != ETHA_RIGHT)
        return 0.f;
    f32 lineWidth = 0.f;
    if (font && line < lines.size())
        lineWidth = font->getTextExtent(lines[line], kerning).Width * getScale();
    f32 x = getBounds().X - lineWidth;
    if (hAlign == ETHA_CENTER)
        x *= 0.5f;
    return roundToUnit(x);
}

void TextNode::layOut()
{
    // Must come first: buildQuads reads lines and lineBreaks and would otherwise place the old
    // text.
    breakLines();
    buildQuads();
}

void TextNode::breakLines()
{
    lines.clear();
    lineBreaks.clear();
    // There is a line from the start, so getLast is valid throughout. lines and lineBreaks grow
    // together and share their indexes; a true entry means the line ended at a CR or LF, not at a
    // wrap or the end of the text.
    lines.push_back(core::stringw());
    lineBreaks.push_back(false);

    // Only texts with a '%' have anything for the dictionary: others do not
    // need the device at all.
    displayText = text;
    if (dictionarySubstitution && text.findFirst(L'%') >= 0) {
        IDevice* device = getNodeDevice(*this);
        if (CDictionary* dictionary = device ? device->getDictionary() : nullptr)
            displayText = dictionary->substitute(text);
    }

    // Nothing can be measured without a font, so the text then breaks at CR and LF only.
    const bool measure = wordWrap && font;
    const f32 s = getScale();
    const f32 limit = getBounds().X;
    f32 width = 0.f;
    s32 wrapPosition = -1; // in the current line
    u32 wrapIndex = 0;     // in displayText
    const u32 size = displayText.size();
    const auto startLine = [&]() {
        lines.push_back(core::stringw());
        lineBreaks.push_back(false);
        width = 0.f;
        wrapPosition = -1;
    };
    u32 c = 0;
    while (c < size) {
        const wchar_t ch = displayText[c];
        if (ch == L'\r' || ch == L'\n') {
            // A break takes no room, so it never wraps its line.
            lineBreaks.getLast() = true;
            // CR LF is one break; a lone CR or a lone LF is one as well.
            if (ch == L'\r' && c + 1 < size && displayText[c + 1] == L'\n')
                ++c;
            startLine();
            ++c;
            continue;
        }
        if (measure) {
            width += (kerning.X + font->getCharSize(ch, false).X) * s;
            // The character that crosses the limit has not been appended yet. Without a space
            // earlier in the line there is nowhere to wrap, so a word longer than the bounds runs
            // over the edge in one piece.
            if (width > limit && wrapPosition >= 0) {
                core::stringw& line = lines.getLast();
                // The space at the wrap belongs to neither line, and what followed it is read
                // again. If "one two" overflows inside "two", the line keeps "one" and reading
                // resumes at index 4.
                line = line.subString(0, static_cast<u32>(wrapPosition));
                // The wrap point lies after the line's start, so every wrap
                // moves on through the text.
                c = wrapIndex + 1;
                startLine();
                continue;
            }
        }
        if (ch == L' ') {
            // Overwritten by each later space, so a wrap happens at the last space before the
            // overflow.
            wrapPosition = static_cast<s32>(lines.getLast().size());
            wrapIndex = c;
        }
        lines.getLast().append(ch);
        ++c;
    }

    // Blanks at the ends would push a centred line off its middle and would count as gaps to
    // stretch in a justified one. Left and right aligned lines keep theirs.
    if (hAlign == ETHA_CENTER || hAlign == ETHA_JUSTIFIED) {
        for (u32 i = 0; i < lines.size(); ++i)
            trimWide(lines[i]);
    }
}

std::vector<f32> TextNode::justifiedExtras(const core::stringw& line) const
{
    u32 spaces = 0;
    for (u32 i = 0; i < line.size(); ++i)
        spaces += line[i] == L' ';
    std::vector<f32> extras;
    if (spaces == 0 || !font)
        return extras;
    f32 free = getBounds().X - getScale() * font->getTextExtent(line, core::vector2df(0.f, 0.f)).Width;
    // Whole units for each space: 10 free units over 4 spaces round to 3 each.
    const f32 each = std::floor(free / static_cast<f32>(spaces) + 0.5f);
    bool spent = false;
    for (u32 i = 0; i < spaces; ++i) {
        if (spent) {
            extras.push_back(0.f);
            continue;
        }
        f32 extra = each;
        free -= each;
        // With 10 units over 4 spaces the fourth 3 overshoots by 2 and becomes 1, giving 3, 3, 3,
        // 1. When rounding went down a rest stays unused: 10 over 3 gives 3, 3, 3. A line wider
        // than the bounds gets its whole negative rest at the first space.
        if (free <= 0.f) {
            // The overshoot comes off the last extra given.
            extra += free;
            spent = true;
        }
        extras.push_back(extra);
    }
    return extras;
}

// One material per texture, found by a linear search. Quads keep the returned pointer, so each
// entry is allocated on its own and stays put while the vector grows; it lives until the next
// buildQuads.
const video::SMaterial* TextNode::pageMaterialFor(TextureContent* texture)
{
    for (const auto& page : pageMaterials)
        if (page->texture == texture)
            return &page->material;
    std::unique_ptr<SPageMaterial> made(new SPageMaterial{material, texture});
    made->material.setTexture(0, texture->getTexture());
    pageMaterials.push_back(std::move(made));
    return &pageMaterials.back()->material;
}

void TextNode::buildQuads()
{
    // Cleared together with the quads, whose material pointers lead into these entries.
    pageMaterials.clear();
    quads.clear();
    drawOrder.clear();
    positions.clear();
    if (!font) {
        for (u32 line = 0; line < lines.size(); ++line) {
            positions.beginLine();
            // Characters are still recorded without a font, so that lines and columns in positions
            // keep matching lines.
            for (u32 i = 0; i < lines[line].size(); ++i)
                positions.addCharacter(TextPositions::noQuad);
        }
        return;
    }

    const f32 s = getScale();
    const f32 step = getLineStep();
    const core::vector2df& globalKerning = font->getGlobalKerning();
    // Only the first top is rounded; later lines add the plain step. getCharIndexAt starts from
    // the same top and divides by the same step, so its rows agree with the quads.
    f32 y = getLineY(0);
    for (u32 line = 0; line < lines.size(); ++line) {
        positions.beginLine();
        const core::stringw& characters = lines[line];
        f32 x = getLineX(line);
        std::vector<f32> extras;
        // The last line and lines ended by a break keep their natural width; only wrapped lines
        // are stretched.
        if (hAlign == ETHA_JUSTIFIED && line + 1 < lines.size() && !lineBreaks[line])
            extras = justifiedExtras(characters);
        size_t nextExtra = 0;

        for (u32 i = 0; i < characters.size(); ++i) {
            const wchar_t ch = characters[i];
            const Glyph* glyph = font->findGlyph(ch);
            const AtlasTexture* page = glyph ? font->getPage(glyph->page) : nullptr;
            TextureContent* texture = page ? page->getTextureContent() : nullptr;
            // An undrawable character takes no room but still gets an entry, or later columns in
            // the line would shift. A space that ends here takes no justified extra either.
            if (!texture) {
                positions.addCharacter(TextPositions::noQuad);
                continue;
            }
            x += glyph->before.X * s;
            const f32 x0 = x;
            const f32 y0 = y + glyph->before.Y * s;
            const f32 x1 = x0 + glyph->width * s;
            const f32 y1 = y0 + glyph->height * s;
            const core::dimension2df size = pageSize(*texture);
            const core::rectf& r = glyph->rect;
            // The texture rectangle grows by half a texel on each side and the quad by half a unit
            // to match. Edges 10 and 20 on a page 256 wide give 9.5/256 and 20.5/256. The pen
            // position x is not affected by this margin.
            const f32 u0 = (r.UpperLeftCorner.X - 0.5f) / size.Width;
            const f32 u1 = (r.LowerRightCorner.X + 0.5f) / size.Width;
            const f32 v0 = (r.UpperLeftCorner.Y - 0.5f) / size.Height;
            const f32 v1 = (r.LowerRightCorner.Y + 0.5f) / size.Height;
            SQuad quad;
            quad.material = pageMaterialFor(texture);
            setCorner(quad.vertices[0], x0 - 0.5f, y0 - 0.5f, u0, v0);
            setCorner(quad.vertices[1], x1 + 0.5f, y0 - 0.5f, u1, v0);
            setCorner(quad.vertices[2], x1 + 0.5f, y1 + 0.5f, u1, v1);
            setCorner(quad.vertices[3], x0 - 0.5f, y1 + 0.5f, u0, v1);

            // The pair kerning looks at the next character of the same line, so none applies
            // across a break.
            const s32 pair = i + 1 < characters.size() ? font->getKerning(ch, characters[i + 1]) : 0;
            x += s * (glyph->after.X + glyph->width + globalKerning.X + kerning.X + static_cast<f32>(pair));
            // The extras are already in node units and are added unscaled, one for each space in
            // order.
            if (ch == L' ' && nextExtra < extras.size())
                x += extras[nextExtra++];
            // Taken before the push, so it is the index the quad is about to get.
            positions.addCharacter(static_cast<s32>(quads.size()));
            quads.push_back(quad);
        }
        y += step;
    }

    drawOrder.resize(quads.size());
    for (u32 i = 0; i < drawOrder.size(); ++i)
        drawOrder[i] = i;
    // quads stays in text order for the position lookups; only this index list is sorted, bringing
    // quads of one page together. The stable sort keeps text order within a page, and std::less
    // gives unrelated pointers a defined order.
    std::stable_sort(drawOrder.begin(), drawOrder.end(), [this](u32 a, u32 b) {
        return std::less<const video::SMaterial*>()(quads[a].material, quads[b].material);
    });
}

// ---- Character positions and editing -----------------------------------------

s32 TextNode::getCharIndexAt(const core::vector2df& point, u32* line, s32* column) const
{
    // Returns here without writing line or column, so a caller needs values of its own in them.
    if (!font)
        return -1;
    const u32 count = lines.size();
    // Rows follow the lines as they are placed, vertical alignment included.
    const f32 step = getLineStep();
    s32 row = 0;
    if (step > 0.f) {
        // Limited to between -1 and the line count before the cast, because converting a float
        // outside the range of s32 is undefined. The line count itself stands for a point below
        // the last line.
        const f32 offset = (point.Y - getLineY(0)) / step;
        // Toward zero: a point less than a line above the first still takes it.
        row = std::isfinite(offset) ? static_cast<s32>(std::max(-1.f, std::min(offset, f32(count)))) : 0;
    }
    if (row < 0 || count == 0) {
        if (line)
            *line = 0;
        if (column)
            *column = -1;
        return -1;
    }
    if (static_cast<u32>(row) >= count) {
        if (line)
            *line = count - 1;
        if (column)
            *column = static_cast<s32>(lines[count - 1].size()) - 1;
        return static_cast<s32>(quads.size());
    }
    const u32 r = static_cast<u32>(row);
    const u32 length = positions.getLineLength(r);
    u32 passed = 0;
    s32 reached = -1;
    for (; passed < length; ++passed) {
        const s32 quad = positions.getQuad(r, static_cast<s32>(passed));
        if (quad == TextPositions::noQuad)
            continue;
        const video::S3DVertex* v = quads[static_cast<u32>(quad)].vertices;
        // The middle of a character decides. With middles at 5 and 15, a point at 12 reaches the
        // second character: its quad is returned and column is 0, the character before the caret.
        if ((v[0].Pos.X + v[1].Pos.X) * 0.5f >= point.X) {
            reached = quad;
            break;
        }
    }
    if (reached < 0)
        reached = static_cast<s32>(positions.countQuadsBefore(r, static_cast<s32>(length)));
    if (line)
        *line = r;
    // -1 means the caret stands before the first character. When no middle reaches the point,
    // passed equals the length and this names the last character of the line.
    if (column)
        *column = static_cast<s32>(passed) - 1;
    return reached;
}

core::rectf TextNode::getCharRect(u32 quadIndex) const
{
    if (quadIndex < quads.size()) {
        const video::S3DVertex* v = quads[quadIndex].vertices;
        return core::rectf(v[0].Pos.X, v[0].Pos.Y, v[2].Pos.X, v[2].Pos.Y);
    }
    // An index past the end gives an empty rectangle at the start of the first line; getCharRectAt
    // uses this for a line that does not exist.
    const f32 x = getLineX(0);
    const f32 y = getLineY(0);
    return core::rectf(x, y, x, y);
}

core::rectf TextNode::getCharRectAt(u32 line, s32 column) const
{
    const s32 quad = positions.getQuad(line, column);
    if (quad != TextPositions::noQuad)
        return getCharRect(static_cast<u32>(quad));
    if (line >= positions.getLineCount())
        return getCharRect(static_cast<u32>(quads.size()));
    // Where the caret stands: after the last drawn character before column.
    const s32 last = std::min(column, static_cast<s32>(positions.getLineLength(line)));
    for (s32 i = last - 1; i >= 0; --i) {
        const s32 before = positions.getQuad(line, i);
        if (before != TextPositions::noQuad) {
            const core::rectf rect = getCharRect(static_cast<u32>(before));
            return core::rectf(rect.LowerRightCorner.X, rect.UpperLeftCorner.Y, rect.LowerRightCorner.X,
                               rect.UpperLeftCorner.Y);
        }
    }
    const f32 x = getLineX(line);
    const f32 y = getLineY(line);
    return core::rectf(x, y, x, y);
}

void TextNode::deleteCharAt(u32 line, s32 column)
{
    const s32 index = TextPositions::textIndexOf(text, lines, line, column);
    const s32 size = static_cast<s32>(text.size());
    if (index >= 0 && index < size) {
        s32 from = index;
        s32 count = 1;
        // breakLines shows CR LF as one break, so both characters go together. In "a\r\nb" index 1
        // and index 2 both leave "ab"; removing just one would leave a break behind.
        if (text[static_cast<u32>(index)] == L'\r' && index + 1 < size && text[static_cast<u32>(index + 1)] == L'\n')
            count = 2;
        else if (text[static_cast<u32>(index)] == L'\n' && index > 0 && text[static_cast<u32>(index - 1)] == L'\r') {
            // A caret after the pair (Backspace) names its LF.
            from = index - 1;
            count = 2;
        }
        text = text.subString(0, static_cast<u32>(from)) +
               text.subString(static_cast<u32>(from + count), static_cast<u32>(size - from - count));
    }
    layOut();
}

void TextNode::insertCharAt(wchar_t ch, u32 line, s32 column)
{
    const s32 index = TextPositions::textIndexOf(text, lines, line, column);
    const s32 size = static_cast<s32>(text.size());
    // Unlike in deleteCharAt an index equal to the size is accepted: it appends. Any other index
    // outside the text leaves it as it is.
    if (index >= 0 && index <= size) {
        core::stringw made = text.subString(0, static_cast<u32>(index));
        made.append(ch);
        made += text.subString(static_cast<u32>(index), static_cast<u32>(size - index));
        text = made;
    }
    layOut();
}

// ---- Node behaviour ------------------------------------------------------------

void TextNode::registerForRender(RenderList* list)
{
    // An invisible node leaves out its children too, while one that merely has nothing to draw
    // still registers them below.
    if (!isVisible() || !list)
        return;
    // Comes before the colour and depth are read for the list.
    refreshAbsoluteValues();
    if (font && !text.empty() && getAbsoluteColor().getAlpha() != 0)
        list->add(this, getAbsoluteDepth(), 0);
    for (u32 i = 0; i < getChildCount(); ++i)
        getChild(i)->registerForRender(list);
}

void TextNode::render(video::IVideoDriver* driver, const core::recti* clip)
{
    if (!quads.empty())
        renderWith(getNodeQuadBatch(*this, driver), clip);
}

core::matrix4 TextNode::placement() const
{
    // Whole units: glyphs on fractional positions would blur.
    core::matrix4 world = getAbsoluteTransform();
    // Rounds the translation only; scale and rotation pass through. renderWith and getDrawnRect
    // share this matrix, so the reported rectangle follows the drawn position.
    world[12] = roundToUnit(world[12]);
    world[13] = roundToUnit(world[13]);
    world[14] = 0.f;
    return world;
}

bool TextNode::getDrawnRect(core::rectf& rect) const
{
    if (quads.empty())
        return false;
    // Starts from a real corner: an empty rectangle at 0, 0 would pull the origin into the result.
    const core::vector3df& first = quads.front().vertices[0].Pos;
    core::rectf local(first.X, first.Y, first.X, first.Y);
    for (const SQuad& quad : quads) {
        for (const video::S3DVertex& vertex : quad.vertices)
            local.addInternalPoint(vertex.Pos.X, vertex.Pos.Y);
    }
    rect = placedRect(placement(), local);
    return true;
}

bool TextNode::isDrawingTracked() const
{
    for (const auto& page : pageMaterials) {
        // renderWith skips the quads of such a page, so what is drawn would change once its
        // texture appears, without any change to the node.
        if (!page->texture || !page->texture->getTexture())
            return false;
    }
    return true;
}

void TextNode::renderWith(CQuadBatch* batch, const core::recti* clip)
{
    if (!batch || quads.empty())
        return;
    batch->flush();
    const core::matrix4 world = placement();

    // The batch draws in screen space, so the quads are placed here; a clip
    // in screen pixels becomes a rectangle in node units to cut them to.
    core::rectf localClip;
    if (clip) {
        core::matrix4 inverse(core::matrix4::EM4CONST_NOTHING);
        // A transform that cannot be inverted holds no point: all zeros.
        if (!world.getInverse(inverse)) {
            // Both clip corners then land on 0, 0, and clipQuad finds nothing left of any quad.
            for (u32 i = 0; i < 16; ++i)
                inverse[i] = 0.f;
        }
        const core::vector2df a = transformPoint(inverse, f32(clip->UpperLeftCorner.X), f32(clip->UpperLeftCorner.Y));
        const core::vector2df b = transformPoint(inverse, f32(clip->LowerRightCorner.X), f32(clip->LowerRightCorner.Y));
        localClip = core::rectf(a, b);
        // A mirrored transform swaps the edges; clipQuad needs the upper left corner to be the
        // smaller one.
        localClip.repair();
    }

    // Textures are taken anew at every drawing: a new video driver makes them again.
    for (const auto& page : pageMaterials)
        page->material.setTexture(0, page->texture->getTexture());
    const video::SColor colour = getAbsoluteColor();
    for (u32 index : drawOrder) {
        // A copy, since clipping and placing change the corners; the stored quad stays in node
        // units for the next drawing and for the caret lookups.
        SQuad quad = quads[index];
        if (!quad.material || !quad.material->getTexture(0))
            continue;
        // Must precede the transform, because localClip is in node units, and the colour, because
        // clipQuad resets it to white.
        if (clip && !clipQuad(quad, localClip))
            continue;
        for (video::S3DVertex& vertex : quad.vertices) {
            const core::vector2df placed = transformPoint(world, vertex.Pos.X, vertex.Pos.Y);
            vertex.Pos.set(placed.X, placed.Y, 0.f);
            vertex.Color = colour;
        }
        batch->addQuad(quad);
    }
    // The quads added point to materials that the next buildQuads destroys, so none should stay
    // waiting in the batch after this call.
    batch->flush();
}

bool TextNode::isHit(const core::vector3df& point) const
{
    // The quads play no part, so gaps between letters count like the letters.
    return isVisible() && isPointInside(point);
}

void TextNode::setProperties(CProperties* bag)
{
    markChanged();
    if (!bag)
        return;
    // The values are stored as read and laid out once: the result is that of
    // applying them one by one.
    layoutAsked = false;
    BaseNode::setProperties(bag);
    // Raised by readText and readFont when a value really differs, so reading the same text and
    // font again does not cause a layout by itself.
    if (layoutAsked)
        layOut();
}

void TextNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    if (!source || source == this)
        return;
    // The declared values come with BaseNode's copy.
    BaseNode::copyFrom(source, manager);
    // The material is not in the property table, so it is copied by hand when the source is a text
    // node. This must precede layOut, which copies it into each page material.
    if (const TextNode* other = nodeCast<const TextNode>(source))
        material = other->material;
    layOut();
}

bool TextNode::onSceneActivated(CEventSceneActivated*)
{
    // Bounds, dictionary and font content all shape the layout and can change without a setter
    // here being called, so it is redone without a comparison.
    layOut();
    return false;
}

bool TextNode::onRebuild(CEvent*)
{
    layOut();
    // Not consumed, as in onSceneActivated.
    return false;
}

} // namespace corvado
