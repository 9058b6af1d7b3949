/*
 * Turns the children of a "Font" element into font tables, checks them and only then changes the
 * font. Pages and kerning pairs go straight into a local SFontTables, while glyphs wait in a list
 * until the walk has ended and the pages are known. Sound glyphs are then added in document order,
 * and the settings and tables are applied last. Each refusal returns before that point, which is
 * what leaves the font unchanged, so a new check that can fail belongs ahead of readAttributes.
 */
#include "engine/platform/graphics/BitmapFont.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CProperties.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/TextureContent.h"

#include <cmath>
#include <vector>

namespace corvado {

namespace {

// A name missing from the array falls through to emptyStringw(), so an attribute newly read by
// load has to be added here as well.
const core::stringw& attributeName(const wchar_t* name)
{
    // The readers compare wide names; these few are made once.
    static const core::stringw names[] = {L"Filename", L"c", L"i", L"r", L"b", L"a", L"k"};
    for (const core::stringw& made : names)
        if (made == name)
            return made;
    return emptyStringw();
}

// Numbers as the vector and rectangle texts read them: anything but '-' and
// digits separates, missing numbers are 0. A value that does not fit a float
// becomes 0 too, so that no measure is infinite.
void readNumbers(IXMLReader* reader, const wchar_t* name, f32* values, u32 count)
{
    parseFloatList(reader->getAttributeValue(attributeName(name)).c_str(), values, count);
    for (u32 i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            values[i] = 0.f;
}

void logFont(const c8* text, const CContentKey& key, ELogSeverity severity)
{
    CEngineLog::Instance().log(text, key.getName().c_str(), severity);
}

// A "c" element, kept until every page is known.
struct SReadGlyph {
    Glyph glyph;
    wchar_t character; // 0: the element named none
};

// Whether a glyph can be drawn and measured sanely: not inside out, no
// measure beyond the bound, and on a page of known size, inside it.
bool glyphIsSound(const Glyph& glyph, const SFontTables& tables)
{
    const core::rectf& r = glyph.rect;
    // Taken from the rectangle because glyph.width and glyph.height are still 0 here; appendGlyph
    // fills them in later.
    const f32 width = r.LowerRightCorner.X - r.UpperLeftCorner.X;
    const f32 height = r.LowerRightCorner.Y - r.UpperLeftCorner.Y;
    const f32 measures[] = {width, height, glyph.before.X, glyph.before.Y, glyph.after.X, glyph.after.Y};
    // Zero is allowed, so a glyph without any area, such as a space that only has room around it,
    // passes.
    if (width < 0.f || height < 0.f)
        return false;
    // Room before and after may be negative, hence the bound on both sides.
    for (f32 measure : measures)
        if (measure > BitmapFont::maxGlyphExtent || measure < -BitmapFont::maxGlyphExtent)
            return false;
    if (glyph.page < 0 || static_cast<size_t>(glyph.page) >= tables.textures.size())
        return true; // measured, never drawn
    const AtlasTexture* page = tables.textures[static_cast<size_t>(glyph.page)].get();
    const TextureContent* texture = page ? page->getTextureContent() : nullptr;
    // Without a loaded page of known size there is nothing to hold the rectangle against, so the
    // glyph is kept for measuring.
    if (!texture || texture->getImageSize().Width == 0 || texture->getImageSize().Height == 0)
        return true;
    const core::dimension2du& size = texture->getImageSize();
    // Right and bottom are exclusive edges and may equal the page size: on a page 256 wide, a
    // right edge of 256 passes and 257 does not.
    return r.UpperLeftCorner.X >= 0.f && r.UpperLeftCorner.Y >= 0.f && r.LowerRightCorner.X <= f32(size.Width)
        && r.LowerRightCorner.Y <= f32(size.Height);
}

} // namespace

BitmapFont::BitmapFont(const CContentKey& key) : BaseFont(key) {}

bool BitmapFont::load(IXMLReader* reader, s32)
{
    if (!reader)
        return false;
    const CContentKey& key = getContentKey();
    SFontTables made;
    CSharedRef<CProperties> settings;
    u32 kerningElements = 0;
    std::vector<SReadGlyph> readGlyphs;
    CXmlChildWalk children(reader);
    while (children.next()) {
        const core::stringw& name = reader->getNodeName();
        if (name == L"Properties") {
            CSharedRef<CProperties> bag(new CProperties(key.manager));
            if (!bag->readXml(reader)) {
                logFont("Font settings could not be read", key, ELS_ERROR);
                return false;
            }
            // Held back until the whole document has been accepted. A second "Properties" element
            // replaces the bag of the first; the two are not merged.
            settings = bag;
            continue;
        }
        if (name == L"Texture") {
            // Pages that failed to load count towards the limit too, since each holds a slot.
            if (made.textures.size() >= maxPages) {
                logFont("Font has too many pages", key, ELS_ERROR);
                return false;
            }
            const core::stringc file = narrowText(reader->getAttributeValue(attributeName(L"Filename")));
            AtlasTexture* page = key.manager ? key.manager->getAtlasTexture(file, true) : nullptr;
            if (!page)
                CEngineLog::Instance().log("Font page could not be loaded", file.c_str(), ELS_WARNING);
            made.addPage(page);
            if (page)
                page->drop(); // the tables hold their own reference
        } else if (name == L"c") {
            // Counts the glyphs as read, including those dropped later, which bounds the memory
            // used before any check has run.
            if (readGlyphs.size() >= maxGlyphs) {
                logFont("Font has too many glyphs", key, ELS_ERROR);
                return false;
            }
            const core::stringw& character = reader->getAttributeValue(attributeName(L"c"));
            Glyph glyph;
            glyph.page = reader->getAttributeValueAsInt(attributeName(L"i"), 0);
            f32 rect[4];
            readNumbers(reader, L"r", rect, 4);
            glyph.rect = core::rectf(rect[0], rect[1], rect[2], rect[3]);
            f32 pair[2];
            readNumbers(reader, L"b", pair, 2);
            glyph.before.set(pair[0], pair[1]);
            readNumbers(reader, L"a", pair, 2);
            glyph.after.set(pair[0], pair[1]);
            // Only the first character of the attribute is used; any further ones are ignored.
            readGlyphs.push_back(SReadGlyph{glyph, character.empty() ? L'\0' : character[0]});
        } else if (name == L"k") {
            const core::stringw& characters = reader->getAttributeValue(attributeName(L"c"));
            if (characters.size() == 2) {
                // Counts elements, not distinct pairs, so repeats of one pair add up as well. The
                // element numbered maxKerningPairs is still accepted and the next one refuses the
                // document.
                if (++kerningElements > maxKerningPairs) {
                    logFont("Font has too many kerning pairs", key, ELS_ERROR);
                    return false;
                }
                made.setKerning(characters[0], characters[1], reader->getAttributeValueAsInt(attributeName(L"k"), 0));
            }
        }
    }
    // Tested ahead of isComplete so that deep nesting is logged as the cause even if the walk is
    // incomplete too.
    if (children.isTooDeep()) {
        logFont("Font document nested too deeply", key, ELS_ERROR);
        return false;
    }
    if (!children.isComplete()) {
        logFont("Font document ends before its Font element closes", key, ELS_ERROR);
        return false;
    }
    // Pages may follow their glyphs in the document: the glyphs are checked
    // against them now.
    u32 dropped = 0;
    // An unsound glyph is dropped before it can claim its character, so a later sound definition
    // of the same character takes its place. Dropping also shifts indexes: if the first glyph read
    // is dropped, the second becomes glyph 0, the fallback default of a font without a space.
    for (const SReadGlyph& read : readGlyphs) {
        if (!glyphIsSound(read.glyph, made)) {
            ++dropped;
            continue;
        }
        // A glyph without a character is stored but stands for none.
        if (read.character == L'\0')
            made.appendGlyph(read.glyph);
        else
            made.addGlyph(read.character, read.glyph);
    }
    if (dropped) {
        const core::stringc hint = key.getName() + ": " + core::stringc(dropped);
        CEngineLog::Instance().log("Font glyphs outside their page or too large were dropped", hint.c_str(), ELS_WARNING);
    }
    // Looks at the kept glyphs only and stops at the first hit, so a font gets this warning once
    // however many glyphs are affected.
    for (const Glyph& glyph : made.glyphs) {
        if (glyph.page < 0 || static_cast<size_t>(glyph.page) >= made.textures.size()) {
            logFont("Font has glyphs on a page it does not list; they are not drawn", key, ELS_WARNING);
            break;
        }
    }
    // Nothing after this can fail. A document without "Properties" leaves the font's current
    // settings in place, even when its tables are replaced.
    if (settings)
        readAttributes(settings.get());
    setTables(made);
    return true;
}

} // namespace corvado
