#include "engine/platform/graphics/BitmapFont.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CProperties.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CContentManager.h"

#include <cmath>

namespace corvado {

namespace {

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

void logFont(const c8* text, const CContentKey& key, s32 severity)
{
    CEngineLog::Instance().log(text, key.getName().c_str(), severity);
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
    CXmlChildWalk children(reader);
    while (children.next()) {
        const core::stringw& name = reader->getNodeName();
        if (name == L"Properties") {
            CSharedRef<CProperties> bag(new CProperties(key.manager));
            if (!bag->readXml(reader)) {
                logFont("Font settings could not be read", key, 2);
                return false;
            }
            settings = bag;
            continue;
        }
        if (name == L"Texture") {
            if (made.textures.size() >= maxPages) {
                logFont("Font has too many pages", key, 2);
                return false;
            }
            const core::stringc file = narrowText(reader->getAttributeValue(attributeName(L"Filename")));
            AtlasTexture* page = key.manager ? key.manager->getAtlasTexture(file, true) : nullptr;
            if (!page)
                CEngineLog::Instance().log("Font page could not be loaded", file.c_str(), 1);
            made.addPage(page);
            if (page)
                page->drop(); // the tables hold their own reference
        } else if (name == L"c") {
            if (made.glyphs.size() >= maxGlyphs) {
                logFont("Font has too many glyphs", key, 2);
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
            // A glyph without a character is stored but stands for none.
            if (character.empty())
                made.appendGlyph(glyph);
            else
                made.addGlyph(character[0], glyph);
        } else if (name == L"k") {
            const core::stringw& characters = reader->getAttributeValue(attributeName(L"c"));
            if (characters.size() == 2) {
                if (++kerningElements > maxKerningPairs) {
                    logFont("Font has too many kerning pairs", key, 2);
                    return false;
                }
                made.setKerning(characters[0], characters[1], reader->getAttributeValueAsInt(attributeName(L"k"), 0));
            }
        }
        if (!skipXmlElement(reader))
            break;
    }
    if (children.isTruncated()) {
        logFont("Font document ends before its Font element closes", key, 2);
        return false;
    }
    for (const Glyph& glyph : made.glyphs) {
        if (glyph.page < 0 || static_cast<size_t>(glyph.page) >= made.textures.size()) {
            logFont("Font has glyphs on a page it does not list; they are not drawn", key, 1);
            break;
        }
    }
    if (settings)
        readAttributes(settings.get());
    setTables(made);
    return true;
}

} // namespace corvado
