#pragma once
// The font of a font document (qfnt): reads its pages, glyphs, kerning pairs
// and settings from the document's "Font" element. Made by the font processor
// with the key it is cached under; pages load through the key's content
// manager. Main thread only.
#include "engine/platform/graphics/BaseFont.h"

namespace corvado {

class BitmapFont : public BaseFont {
public:
    // Documents larger than these are refused: they come from outside.
    static constexpr u32 maxPages = 256;
    static constexpr u32 maxGlyphs = 65536;
    static constexpr u32 maxKerningPairs = 262144;
    // No glyph is wider or taller, nor has more room before or after it: a
    // larger one is dropped (logged), since its line height would push every
    // text of the font out of sight.
    static constexpr f32 maxGlyphExtent = 4096.f;

    explicit BitmapFont(const CContentKey& key);

    // The reader stands on the "Font" element. Reads "Properties" (the
    // font's settings), "Texture" (a page: "Filename" relative to the current
    // folder of the key's content manager, loaded as "atex"; a page that does
    // not load stays null), "c" (a glyph: "c" the character, "i" the page,
    // "r" left, top, right, bottom, "b" and "a" two numbers each) and "k" (a
    // pair in "c", exactly two characters, and its amount "k"); other elements
    // are passed over. False, the font unchanged, when the document ends
    // before the element closes, its settings cannot be read, or it holds more
    // pages, glyphs or pairs than the limits. Glyphs whose page is not among
    // the pages are kept (measured, never drawn) with a warning; glyphs whose
    // rectangle is inside out or leaves its page, or with a measure beyond
    // maxGlyphExtent, are dropped with a warning.
    bool load(IXMLReader* reader, s32 flags) override;
};

} // namespace corvado
