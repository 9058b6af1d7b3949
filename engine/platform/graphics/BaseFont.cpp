/*
 * Keeps a font's glyph, character and kerning tables and measures characters and whole texts from
 * them. A loader fills an SFontTables on the side and hands it to setTables, which swaps it in and
 * then derives the default glyph and the line height. Both are stored rather than worked out on
 * demand, so they hold only as long as the glyphs change through setTables or clear. A lookup runs
 * from the character through charMap to a glyph index and from there to the glyph.
 */
#include "engine/platform/graphics/BaseFont.h"

#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataVector2d.h"

namespace corvado {

namespace {

// Folding both characters to 16 bits keeps the halves apart: 'A' (0x41) before 'V' (0x56) gives
// 0x00410056, while 'V' before 'A' is a different key.
u32 pairKey(wchar_t first, wchar_t second)
{
    return (static_cast<u32>(SFontTables::toFontChar(first)) << 16) | SFontTables::toFontChar(second);
}

} // namespace

// The cast to u32 turns a negative wchar_t, where that type is signed, into a large value, so it
// becomes '?' too instead of being cut down to an unrelated character.
u16 SFontTables::toFontChar(wchar_t ch)
{
    return static_cast<u32>(ch) > 0xFFFFu ? static_cast<u16>('?') : static_cast<u16>(ch);
}

void SFontTables::addPage(AtlasTexture* page)
{
    // A null page takes a slot as well: if page 0 fails to load, page 1 must still be found at
    // index 1.
    textures.push_back(CSharedRef<AtlasTexture>::share(page));
}

s32 SFontTables::appendGlyph(const Glyph& glyph)
{
    Glyph made = glyph;
    made.width = made.rect.LowerRightCorner.X - made.rect.UpperLeftCorner.X;
    made.height = made.rect.LowerRightCorner.Y - made.rect.UpperLeftCorner.Y;
    glyphs.push_back(made);
    return static_cast<s32>(glyphs.size() - 1);
}

void SFontTables::addGlyph(wchar_t ch, const Glyph& glyph)
{
    const s32 index = appendGlyph(glyph);
    // emplace leaves an existing entry alone, but the glyph is already appended: a duplicate stays
    // in glyphs unmapped and still counts towards the line height.
    charMap.emplace(toFontChar(ch), index);
}

void SFontTables::setKerning(wchar_t first, wchar_t second, s32 amount)
{
    kerningMap[pairKey(first, second)] = amount;
}

BaseFont::BaseFont(const CContentKey& key)
    : IContent(key), globalKerning(0.f, 0.f), originalSize(defaultOriginalSize), lineHeight(0.f), defaultGlyph(-1)
{
    contentFlags = ECF_SHARED;
}

BaseFont::~BaseFont()
{
    clear();
}

// Since defaults are left out and readAttributes ignores missing entries, the settings come back
// exactly only in a font that still has its defaults.
void BaseFont::writeAttributes(CProperties* bag) const
{
    if (!bag)
        return;
    if (globalKerning.X != 0.f || globalKerning.Y != 0.f)
        bag->addVector2d("GlobalKerning", globalKerning);
    if (originalSize != defaultOriginalSize)
        bag->addFloat("OriginalSize", originalSize);
}

void BaseFont::readAttributes(CProperties* bag)
{
    if (!bag)
        return;
    if (bag->indexOf("GlobalKerning") >= 0) {
        const CPropertyDataVector2d* value = propertyCast<CPropertyDataVector2d>(bag->get("GlobalKerning"));
        globalKerning = value ? value->getValue() : core::vector2df(0.f, 0.f);
    }
    if (bag->indexOf("OriginalSize") >= 0) {
        const CPropertyDataFloat* value = propertyCast<CPropertyDataFloat>(bag->get("OriginalSize"));
        originalSize = value ? value->getValue() : 0.f;
    }
}

core::vector2df BaseFont::getCharSize(wchar_t ch, bool bare) const
{
    const Glyph* glyph = findGlyph(ch);
    if (!glyph)
        return core::vector2df(0.f, 0.f);
    if (bare)
        return core::vector2df(glyph->width, glyph->height);
    // Pair kerning is not included, as the next character is unknown here; adding up these sizes
    // can therefore differ from getTextExtent.
    return core::vector2df(glyph->width + glyph->before.X + glyph->after.X + globalKerning.X, glyph->height);
}

// Two glyphs 10 wide without extra room, spacing 2 and a pair amount of -1 give 12 - 1 + 12 = 23,
// less the trailing 2: a width of 21.
core::dimension2df BaseFont::getTextExtent(const core::stringw& text, const core::vector2df& kerning) const
{
    const f32 spacingX = globalKerning.X + kerning.X;
    const f32 spacingY = globalKerning.Y + kerning.Y;
    f32 width = 0.f;
    f32 height = lineHeight;
    f32 lineWidth = 0.f;
    bool lineHasGlyphs = false;
    const auto endLine = [&]() {
        // The spacing after the last glyph of a line is no part of its width.
        if (lineHasGlyphs)
            lineWidth -= spacingX;
        if (lineWidth > width)
            width = lineWidth;
        lineWidth = 0.f;
        lineHasGlyphs = false;
    };
    const u32 size = text.size();
    for (u32 i = 0; i < size; ++i) {
        const wchar_t ch = text[i];
        if (ch == L'\r' || ch == L'\n') {
            if (ch == L'\r' && i + 1 < size && text[i + 1] == L'\n')
                ++i;
            // Height grows at the break itself, so a trailing break counts an empty last line:
            // line height 20 and spacing 3 make "A\n" 43 high.
            height += lineHeight + spacingY;
            endLine();
            continue;
        }
        const Glyph* glyph = findGlyph(ch);
        if (!glyph)
            continue;
        lineWidth += glyph->before.X + glyph->width + glyph->after.X + spacingX;
        lineHasGlyphs = true;
        // The pair is looked up by the characters of the text, even where the default glyph stands
        // in for one of them.
        if (i + 1 < size)
            lineWidth += static_cast<f32>(getKerning(ch, text[i + 1]));
    }
    // The last line has no break to close it.
    endLine();
    return core::dimension2df(width, height);
}

s32 BaseFont::getGlyphIndex(wchar_t ch) const
{
    const auto found = charMap.find(SFontTables::toFontChar(ch));
    return found == charMap.end() ? defaultGlyph : found->second;
}

// Does not fold through toFontChar: a code point beyond 16 bits would otherwise seem to have a
// glyph whenever '?' has one.
bool BaseFont::hasGlyph(wchar_t ch) const
{
    return static_cast<u32>(ch) <= 0xFFFF && charMap.count(static_cast<u16>(ch)) != 0;
}

// The pointer leads into the glyphs vector, so it must not be kept across setTables or clear.
const Glyph* BaseFont::getGlyph(s32 index) const
{
    return index >= 0 && static_cast<size_t>(index) < glyphs.size() ? &glyphs[static_cast<size_t>(index)] : nullptr;
}

s32 BaseFont::getKerning(wchar_t first, wchar_t second) const
{
    const auto found = kerningMap.find(pairKey(first, second));
    return found == kerningMap.end() ? 0 : found->second;
}

AtlasTexture* BaseFont::getPage(s32 page) const
{
    return page >= 0 && static_cast<size_t>(page) < textures.size() ? textures[static_cast<size_t>(page)].get()
                                                                     : nullptr;
}

void BaseFont::updateLineHeight()
{
    lineHeight = 0.f;
    for (const Glyph& glyph : glyphs) {
        const f32 height = glyph.before.Y + glyph.height + glyph.after.Y;
        if (height > lineHeight)
            lineHeight = height;
    }
}

// Global kerning and original size are settings, not tables, and survive this.
void BaseFont::clear()
{
    textures.clear();
    glyphs.clear();
    charMap.clear();
    kerningMap.clear();
    defaultGlyph = -1;
    lineHeight = 0.f;
}

void BaseFont::setTables(SFontTables& made)
{
    // Swapped out first: releasing an old page may not reach this font's tables.
    std::vector<CSharedRef<AtlasTexture>> oldTextures;
    oldTextures.swap(textures);
    textures.swap(made.textures);
    glyphs.swap(made.glyphs);
    charMap.swap(made.charMap);
    kerningMap.swap(made.kerningMap);
    // The swaps left the font's former tables in made. Its textures need no clearing, because
    // oldTextures had already emptied the vector they were swapped with.
    made.glyphs.clear();
    made.charMap.clear();
    made.kerningMap.clear();
    const auto space = charMap.find(static_cast<u16>(' '));
    if (space != charMap.end())
        defaultGlyph = space->second;
    else
        defaultGlyph = glyphs.empty() ? -1 : 0;
    updateLineHeight();
}

} // namespace corvado
