#pragma once
// A bitmap font ("font"): glyphs cut out of atlas page textures, the room each
// takes on a line, which glyph stands for which character and the kerning of
// character pairs. Measures characters and texts; TextNode draws with it.
// Made by the font processor, cached and handed out shared. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/IContent.h"
#include "engine/platform/graphics/AtlasTexture.h"

#include <map>
#include <vector>

namespace corvado {

class CProperties;
class IXMLReader;

constexpr u32 fontContentType = makeContentType("font");

// One glyph of a font document's "c" element.
struct Glyph {
    s32 page = 0;            // index into the font's pages; checked before use
    core::rectf rect;        // left, top, right, bottom in the page's pixels
    core::vector2df before;  // x: room before the glyph; y: its offset below the line's top
    core::vector2df after;   // x: room after the glyph; y: room below it
    f32 width = 0.f;         // right - left
    f32 height = 0.f;        // bottom - top
};

// The tables of a font, built apart and handed to BaseFont::setTables whole,
// so that a failed read leaves the font as it was.
struct SFontTables {
    // Font characters are 16-bit: code points beyond that become '?'.
    static u16 toFontChar(wchar_t ch);

    // A page, in page order; null stands for a page that could not be loaded.
    void addPage(AtlasTexture* page);
    // Appends glyph (its width and height computed from its rect) and maps ch
    // to it unless ch has a glyph already: the first definition wins.
    void addGlyph(wchar_t ch, const Glyph& glyph);
    // Appends glyph (width and height computed) without mapping a character
    // to it; returns its index.
    s32 appendGlyph(const Glyph& glyph);
    // A later amount for the same pair replaces the earlier one.
    void setKerning(wchar_t first, wchar_t second, s32 amount);

    std::vector<CSharedRef<AtlasTexture>> textures;
    std::vector<Glyph> glyphs;
    std::map<u16, s32> charMap;
    // (first << 16) | second: ordered by the first character, then the second.
    std::map<u32, s32> kerningMap;
};

class BaseFont : public IContent {
public:
    static constexpr f32 defaultOriginalSize = 14.f;

    // Empty tables, no global kerning, original size 14; shared content.
    explicit BaseFont(const CContentKey& key);
    ~BaseFont() override;
    BaseFont(const BaseFont&) = delete;
    BaseFont& operator=(const BaseFont&) = delete;

    u32 getContentType() const override { return fontContentType; }

    // Adds "GlobalKerning" (vector2d) unless it is (0, 0) and "OriginalSize"
    // (float) unless it is 14.
    virtual void writeAttributes(CProperties* bag) const;
    // Takes each of the two that the bag has: a value of another type counts
    // as (0, 0) or 0. Missing entries change nothing.
    virtual void readAttributes(CProperties* bag);
    // The size of ch's glyph: bare, its width and height; otherwise the room
    // it takes on a line (before.x + width + after.x + global kerning x, height).
    // (0, 0) when the font has no glyph to give.
    virtual core::vector2df getCharSize(wchar_t ch, bool bare) const;
    // The size of a text with line breaks (CR, LF, CR LF counted once) and
    // kerning added to the font's global kerning: the widest line, and one
    // line height plus (line height + spacing y) per break. An empty text
    // measures (0, line height). A character without a glyph takes no room.
    virtual core::dimension2df getTextExtent(const core::stringw& text, const core::vector2df& kerning) const;
    // Reads the font from the reader, which stands on the document's "Font"
    // element; flags are reserved. False, the font unchanged, for a document
    // that is refused (logged).
    virtual bool load(IXMLReader* reader, s32 flags) = 0;

    // The glyph index of ch, or the default glyph (the space's, else glyph 0)
    // when ch has none. -1 for a font without glyphs.
    s32 getGlyphIndex(wchar_t ch) const;
    // Null for an index outside the glyphs.
    const Glyph* getGlyph(s32 index) const;
    const Glyph* findGlyph(wchar_t ch) const { return getGlyph(getGlyphIndex(ch)); }
    // ch has a glyph of its own (not the default one). False beyond the
    // 16-bit characters the font's tables hold.
    bool hasGlyph(wchar_t ch) const;
    // The pair's kerning amount, 0 when the pair has none.
    s32 getKerning(wchar_t first, wchar_t second) const;
    // The texture of a page: null for a page index outside the pages (a
    // glyph's index comes from the document) and for a page that did not load.
    AtlasTexture* getPage(s32 page) const;
    u32 getPageCount() const { return static_cast<u32>(textures.size()); }
    u32 getGlyphCount() const { return static_cast<u32>(glyphs.size()); }
    s32 getDefaultGlyph() const { return defaultGlyph; }

    // The largest before.y + height + after.y over the glyphs; 0 without any.
    void updateLineHeight();
    f32 getLineHeight() const { return lineHeight; }
    const core::vector2df& getGlobalKerning() const { return globalKerning; }
    void setGlobalKerning(const core::vector2df& value) { globalKerning = value; }
    f32 getOriginalSize() const { return originalSize; }
    void setOriginalSize(f32 value) { originalSize = value; }

    // Releases the pages and empties the glyphs, the character map and the
    // kerning pairs.
    void clear();
    // Replaces every table with made's (left empty), then sets the default
    // glyph and the line height.
    void setTables(SFontTables& made);

private:
    core::vector2df globalKerning;
    f32 originalSize;
    f32 lineHeight;
    std::vector<CSharedRef<AtlasTexture>> textures;
    std::vector<Glyph> glyphs;
    std::map<u16, s32> charMap;
    std::map<u32, s32> kerningMap;
    s32 defaultGlyph;
};

} // namespace corvado
