/*
 * Checks how a font measures characters and texts, which glyph stands in for a missing one, and
 * which glyphs, pages and attributes it accepts. Some tests write a font document with its page
 * image and load it, which also exercises the reader; others fill a BitmapFont from tables built
 * in memory, where only the measures matter. The expected numbers follow from one rule: a glyph's
 * advance and height are its rectangle plus the room before and after it.
 */
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataVector2d.h"
#include "tests/engine/platform/graphics/FontTestSupport.h"

namespace corvado {
namespace testing {
namespace {

class BaseFontTest : public CFontFixture {
protected:
    // Glyphs advancing 10 ('a') and 12 ('b'), 20 and 22 high in all.
    CSharedRef<BaseFont> makeTwoGlyphFont(f32 globalKerningX)
    {
        const std::string page = writePicture("fonts/page.png", 64, 32);
        // The two glyphs separate their numbers by commas, semicolons and spaces, so the reader
        // has to take each form. Advances are 2 + 6 + 2 = 10 for 'a' and 1 + 8 + 3 = 12 for 'b',
        // and the k element pulls the pair "ab" 2 closer.
        const std::string path = writeFont("fonts/two.qfnt",
                                           "<Properties><vector2d Name=\"GlobalKerning\" Value=\"" +
                                               std::to_string(globalKerningX) +
                                               ";0\"/></Properties>\n"
                                               "<Texture Filename=\"page.png\"/>\n" +
                                               glyph("a", "0,0,6,16", "2;3", "2;1") +
                                               glyph("b", "6 0 14 18", "1,4", "3,0") +
                                               "<k c=\"ab\" k=\"-2\"/>\n");
        return loadFont(path);
    }

    // Makes one glyph per height, for 'a', 'b' and so on in order. The 3 taken off the rectangle
    // returns as 2 above and 1 below, so a height of 20 is 17 + 2 + 1.
    static SFontTables tablesWithHeights(std::initializer_list<f32> heights)
    {
        SFontTables tables;
        wchar_t ch = L'a';
        for (f32 height : heights) {
            Glyph glyph;
            glyph.rect = core::rectf(0, 0, 4, height - 3);
            glyph.before.set(0, 2);
            glyph.after.set(0, 1);
            tables.addGlyph(ch++, glyph);
        }
        return tables;
    }
};

TEST_F(BaseFontTest, LineHeightIsTheTallestGlyphWithItsRoomAboveAndBelow)
{
    BitmapFont font(CContentKey(manager.get(), "heights"));
    SFontTables tables = tablesWithHeights({20.f, 22.f, 18.f});
    font.setTables(tables);
    EXPECT_FLOAT_EQ(22.f, font.getLineHeight());
    // Clearing must also reset the line height, or an empty font would still report that of its
    // old glyphs.
    font.clear();
    EXPECT_FLOAT_EQ(0.f, font.getLineHeight());
}

TEST_F(BaseFontTest, DocumentGivesMeasuresOfCharactersAndTexts)
{
    CSharedRef<BaseFont> font = makeTwoGlyphFont(1.f);
    ASSERT_TRUE(font);
    EXPECT_EQ(2u, font->getGlyphCount());
    ASSERT_EQ(1u, font->getPageCount());
    EXPECT_NE(nullptr, font->getPage(0));
    // 'a': 3 + 16 + 1; 'b': 4 + 18 + 0.
    EXPECT_FLOAT_EQ(22.f, font->getLineHeight());
    EXPECT_EQ(core::vector2df(6, 16), font->getCharSize(L'a', true));
    // With false the width gains the room on both sides and the font's global kerning of 1, while
    // the height stays that of the rectangle.
    EXPECT_EQ(core::vector2df(6 + 2 + 2 + 1, 16), font->getCharSize(L'a', false));
    EXPECT_EQ(-2, font->getKerning(L'a', L'b'));
    // Kerning belongs to an ordered pair, so "ba" gets none from "ab".
    EXPECT_EQ(0, font->getKerning(L'b', L'a'));

    const f32 line = 22.f;
    // The width is that of the widest line. An empty text is still one line high. "\r\n" is a
    // single break but "\n\r" is two, which gives "a\n\rb" three lines, and a break at the end
    // opens one more empty line.
    const struct {
        const wchar_t* text;
        f32 width;
        f32 height;
    } cases[] = {
        {L"", 0, line},
        // 10 + 1 + 12 + 1 - 2, less the last spacing.
        {L"ab", 21, line},
        {L"a", 10, line},
        {L"ab\r\nab", 21, 2 * line},
        {L"a\rb", 12, 2 * line},
        {L"a\nb", 12, 2 * line},
        {L"a\n\rb", 12, 3 * line},
        {L"ab\r\n", 21, 2 * line},
        {L"\r\n\r\n", 0, 3 * line},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(core::stringc(c.text).c_str());
        const core::dimension2df extent = font->getTextExtent(c.text, core::vector2df(0, 0));
        EXPECT_FLOAT_EQ(c.width, extent.Width);
        EXPECT_FLOAT_EQ(c.height, extent.Height);
    }
    // Node kerning adds to the font's between characters and between lines.
    const core::dimension2df spaced = font->getTextExtent(L"ab\nab", core::vector2df(2, 3));
    EXPECT_FLOAT_EQ(21.f + 2.f, spaced.Width);
    EXPECT_FLOAT_EQ(line + line + 3.f, spaced.Height);
}

TEST_F(BaseFontTest, CharactersWithoutGlyphUseTheSpaceElseTheFirstGlyph)
{
    BitmapFont font(CContentKey(manager.get(), "default"));
    SFontTables tables = tablesWithHeights({10.f, 12.f});
    font.setTables(tables);
    EXPECT_EQ(0, font.getDefaultGlyph());
    // Neither a space nor a 'z' is in the font, so 'z' takes glyph 0.
    EXPECT_EQ(0, font.getGlyphIndex(L'z'));
    EXPECT_EQ(1, font.getGlyphIndex(L'b'));

    SFontTables withSpace = tablesWithHeights({10.f, 12.f});
    Glyph space;
    space.rect = core::rectf(0, 0, 5, 1);
    withSpace.addGlyph(L' ', space);
    font.setTables(withSpace);
    // The space was added after 'a' and 'b', so index 2 shows that it is preferred to the first
    // glyph.
    EXPECT_EQ(2, font.getGlyphIndex(L'z'));
    // Characters beyond 16 bits are the font's '?'.
    SFontTables question = tablesWithHeights({10.f});
    question.addGlyph(L'?', space);
    font.setTables(question);
    // This font has no space, so the ordinary default would be glyph 0; an answer of 1 can only be
    // the '?'.
    EXPECT_EQ(1, font.getGlyphIndex(static_cast<wchar_t>(0x1F600)));
}

TEST_F(BaseFontTest, FontWithoutGlyphsMeasuresNothingAndIndexesNoGlyph)
{
    BitmapFont font(CContentKey(manager.get(), "empty"));
    // An index of -1 means that there is not even a default glyph, so callers have to check for it
    // before using the index.
    EXPECT_EQ(-1, font.getGlyphIndex(L'a'));
    EXPECT_EQ(nullptr, font.findGlyph(L'a'));
    EXPECT_EQ(core::vector2df(0, 0), font.getCharSize(L'a', false));
    const core::dimension2df extent = font.getTextExtent(L"ab\ncd", core::vector2df(1, 1));
    EXPECT_FLOAT_EQ(0.f, extent.Width);
    // Two lines of height 0 with the node kerning of 1 between them.
    EXPECT_FLOAT_EQ(1.f, extent.Height);
}

TEST_F(BaseFontTest, PageIndexOutsideThePagesGivesNoTexture)
{
    writePicture("fonts/page.png", 16, 16);
    // The last argument is the page of the glyph: 0 loads, 1 is listed but its file is missing,
    // and 7 and -1 are not listed at all.
    const std::string path = writeFont("fonts/pages.qfnt", "<Texture Filename=\"page.png\"/>\n"
                                                           "<Texture Filename=\"missing.png\"/>\n" +
                                                               glyph("a", "0,0,4,4", "0,0", "0,0", 0) +
                                                               glyph("b", "0,0,4,4", "0,0", "0,0", 1) +
                                                               glyph("c", "0,0,4,4", "0,0", "0,0", 7) +
                                                               glyph("d", "0,0,4,4", "0,0", "0,0", -1));
    CSharedRef<BaseFont> font = loadFont(path);
    ASSERT_TRUE(font);
    // The page that failed still counts, so that the page numbers in the glyphs keep their
    // meaning.
    ASSERT_EQ(2u, font->getPageCount());
    EXPECT_NE(nullptr, font->getPage(font->findGlyph(L'a')->page));
    // A page that did not load stays a null page.
    EXPECT_EQ(nullptr, font->getPage(font->findGlyph(L'b')->page));
    EXPECT_EQ(nullptr, font->getPage(font->findGlyph(L'c')->page));
    EXPECT_EQ(nullptr, font->getPage(font->findGlyph(L'd')->page));
    EXPECT_EQ(1u, log.count("Font page could not be loaded"));
    // Both 'c' and 'd' name unlisted pages, yet the font reports it once.
    EXPECT_EQ(1u, log.count("Font has glyphs on a page it does not list; they are not drawn"));
    // Glyphs on missing pages are still measured.
    EXPECT_FLOAT_EQ(16.f, font->getTextExtent(L"abcd", core::vector2df(0, 0)).Width);
}

// One absurd glyph would give the font an absurd line height, and every text
// of it would leave its box: such glyphs go, the others stay as they were.
TEST_F(BaseFontTest, GlyphsOutsideTheirPageOrAbsurdlyLargeAreDroppedAndTheOthersStay)
{
    writePicture("fonts/page.png", 64, 32);
    // 'b' is far larger than the page, 'c' ends at 70 on a page 64 wide, 'd' runs backwards from 6
    // to 2, and 'e' fits the page but asks for 100000 above it. 'c' is listed before the Texture
    // element, so it can be judged only once the page is known.
    const std::string path = writeFont("fonts/absurd.qfnt", glyph("a", "0,0,6,16", "2;3", "2;1") +
                                                                glyph("b", "0,0,1000000000,1000000000", "0;0", "0;0") +
                                                                glyph("c", "60,0,70,10", "0;0", "0;0") +
                                                                glyph("d", "6,0,2,10", "0;0", "0;0") +
                                                                glyph("e", "6,0,14,18", "0;100000", "0;0") +
                                                                "<Texture Filename=\"page.png\"/>\n" +
                                                                glyph("f", "6 0 14 18", "1,4", "3,0"));
    CLogCapture log;
    CSharedRef<BaseFont> font = loadFont(path);
    ASSERT_TRUE(font);
    EXPECT_EQ(2u, font->getGlyphCount());
    EXPECT_EQ(1u, log.count("Font glyphs outside their page or too large were dropped"));
    // The height comes from 'f': 4 + 18 + 0. Had 'e' stayed, it would be over 100000.
    EXPECT_FLOAT_EQ(22.f, font->getLineHeight());
    EXPECT_EQ(core::vector2df(8, 18), font->getCharSize(L'f', true));
    // The dropped characters take the default glyph, the first.
    EXPECT_EQ(font->getGlyphIndex(L'a'), font->getGlyphIndex(L'b'));
    EXPECT_EQ(font->getGlyphIndex(L'a'), font->getGlyphIndex(L'e'));
    EXPECT_FLOAT_EQ(10.f + 12.f, font->getTextExtent(L"af", core::vector2df(0, 0)).Width);
}

TEST_F(BaseFontTest, AttributesAreWrittenOnlyWhenNotAtTheirDefaults)
{
    BitmapFont font(CContentKey(manager.get(), "attributes"));
    CSharedRef<CProperties> bag(new CProperties());
    font.writeAttributes(bag.get());
    EXPECT_EQ(0u, bag->getCount());

    font.setGlobalKerning(core::vector2df(1, -2));
    font.setOriginalSize(28.f);
    font.writeAttributes(bag.get());
    ASSERT_EQ(2u, bag->getCount());
    BitmapFont copy(CContentKey(manager.get(), "copy"));
    copy.readAttributes(bag.get());
    EXPECT_EQ(core::vector2df(1, -2), copy.getGlobalKerning());
    EXPECT_FLOAT_EQ(28.f, copy.getOriginalSize());

    // Values of another type count as zero; missing ones change nothing.
    CSharedRef<CProperties> wrong(new CProperties());
    // An int is stored under the name of a float, so it reads as 0 and not as 20. GlobalKerning is
    // not in this bag and keeps its value.
    wrong->addInt("OriginalSize", 20);
    copy.readAttributes(wrong.get());
    EXPECT_FLOAT_EQ(0.f, copy.getOriginalSize());
    EXPECT_EQ(core::vector2df(1, -2), copy.getGlobalKerning());
    wrong->addFloat("GlobalKerning", 3.f);
    copy.readAttributes(wrong.get());
    EXPECT_EQ(core::vector2df(0, 0), copy.getGlobalKerning());
}

TEST_F(BaseFontTest, FreshlyLoadedFontWithoutSettingsWritesNothing)
{
    writePicture("fonts/page.png", 16, 16);
    CSharedRef<BaseFont> font =
        loadFont(writeFont("fonts/plain.qfnt", "<Texture Filename=\"page.png\"/>\n" + glyph("a", "0,0,4,4", "0,0", "0,0")));
    ASSERT_TRUE(font);
    CSharedRef<CProperties> bag(new CProperties());
    font->writeAttributes(bag.get());
    EXPECT_EQ(0u, bag->getCount());
    // The original size of a font that sets none is 14, and as the default it is not written.
    EXPECT_FLOAT_EQ(14.f, font->getOriginalSize());
}

} // namespace
} // namespace testing
} // namespace corvado
