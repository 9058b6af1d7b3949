/*
 * Checks a text node from its string to the quads it hands to a batch. A text is first run through
 * the dictionary, then broken into lines, aligned and turned into one quad per drawable character,
 * spaces included; rendering later moves, colours and clips those quads. The expected numbers rest
 * on the fixture's font: letters advance 10, a space 5, lines are 20 apart, and the node is 100 by
 * 100 unless a test asks for another width. The last tests cover saving, cloning, loading from a
 * document, and when a node draws or can be hit.
 */
#include "TextTestSupport.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataFont.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/RenderList.h"
#include "engine/core/SceneDocument.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/files/XMLFactory.h"
#include "engine/platform/graphics/CImageLoaderRegistry.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/support/RecordingQuadBatch.h"

#include <functional>
#include <string>
#include <vector>

namespace corvado {
namespace testing {
namespace {

class TextNodeTest : public CTextFixture {};

// Copies the lines into standard strings, so that a whole layout can be compared in one EXPECT_EQ
// and stays unchanged when the node is laid out again.
std::vector<std::wstring> linesOf(const TextNode& node)
{
    std::vector<std::wstring> out;
    for (u32 i = 0; i < node.getLineCount(); ++i)
        out.push_back(node.getLines()[i].c_str());
    return out;
}

TEST_F(TextNodeTest, LineBreaksAtCrLfAndTheirPairWithoutDrawingThem)
{
    // CR followed by LF counts as one break, but LF followed by CR counts as two and leaves an
    // empty line between them. A break at the end of the text opens one more, empty line, and an
    // empty text still has one line. Break characters add no quads: the first case has four lines
    // of two letters, so 8.
    const struct {
        const wchar_t* text;
        std::vector<std::wstring> lines;
        std::vector<bool> breaks;
        u32 quads;
    } cases[] = {
        {L"ab\r\ncd\ref\ngh", {L"ab", L"cd", L"ef", L"gh"}, {true, true, true, false}, 8},
        {L"ab\n\rcd", {L"ab", L"", L"cd"}, {true, true, false}, 4},
        {L"ab\r\n", {L"ab", L""}, {true, false}, 2},
        {L"", {L""}, {false}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(core::stringc(c.text).c_str());
        CSharedRef<TextNode> node = makeText(c.text);
        EXPECT_EQ(c.lines, linesOf(*node));
        for (u32 i = 0; i < c.breaks.size(); ++i)
            EXPECT_EQ(c.breaks[i], node->lineEndsWithBreak(i)) << i;
        EXPECT_EQ(c.quads, node->getQuads().size());
    }
    // Each line one step (20) lower; the glyph sits 2 below the line's top.
    CSharedRef<TextNode> node = makeText(L"ab\r\ncd\ref");
    // Since breaks have no quads, quad 2 is the 'c' that opens the second line and quad 4 the 'e'
    // that opens the third.
    EXPECT_FLOAT_EQ(2.f, quadTop(*node, 0));
    EXPECT_FLOAT_EQ(22.f, quadTop(*node, 2));
    EXPECT_FLOAT_EQ(42.f, quadTop(*node, 4));
    EXPECT_FLOAT_EQ(1.f, quadLeft(*node, 4));
    EXPECT_FLOAT_EQ(60.f, node->getTextHeight());
}

TEST_F(TextNodeTest, QuadsCoverTheGlyphsWithHalfAUnitAroundThem)
{
    CSharedRef<TextNode> node = makeText(L"ab");
    ASSERT_EQ(2u, node->getQuads().size());
    const SQuad& a = node->getQuads()[0];
    // Corners run clockwise from the upper left. The glyph is 8 by 16 and sits at 1, 2; with half
    // a unit on each side it covers 0.5 to 9.5 and 1.5 to 18.5.
    const f32 corners[4][2] = {{0.5f, 1.5f}, {9.5f, 1.5f}, {9.5f, 18.5f}, {0.5f, 18.5f}};
    // 'a' lies at 0..8 x 0..16 of the 64 x 32 page.
    const f32 uv[4][2] = {{-0.5f / 64, -0.5f / 32}, {8.5f / 64, -0.5f / 32}, {8.5f / 64, 16.5f / 32},
                          {-0.5f / 64, 16.5f / 32}};
    for (u32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(corners[i][0], a.vertices[i].Pos.X);
        EXPECT_FLOAT_EQ(corners[i][1], a.vertices[i].Pos.Y);
        EXPECT_FLOAT_EQ(0.f, a.vertices[i].Pos.Z);
        EXPECT_FLOAT_EQ(uv[i][0], a.vertices[i].TCoords.X);
        EXPECT_FLOAT_EQ(uv[i][1], a.vertices[i].TCoords.Y);
    }
    // quadLeft gives the glyph's own edge without the half unit around it: an advance of 10 for
    // 'a' plus the offset of 1 is 11, while the vertex lies at 10.5.
    EXPECT_FLOAT_EQ(11.f, quadLeft(*node, 1));
    EXPECT_EQ(page0->getTextureContent()->getTexture(), a.material->getTexture(0));
}

TEST_F(TextNodeTest, WordWrapBreaksAtSpacesToFitTheWidth)
{
    // At size 14 "abcd abcd" measures 40 + 5 + 40 = 85 and fits into 100; at 28 it measures 170
    // and is broken. Two words of six letters need 60 + 5 + 60 = 125, so they never share a line.
    // The word of twelve letters is 120 wide and is kept whole.
    const struct {
        const wchar_t* text;
        f32 fontSize;
        std::vector<std::wstring> lines;
        bool firstEndsWithBreak;
    } cases[] = {
        // Words of 60 units in a width of 100: one a line, no line starts with the space.
        {L"abcdef abcdef abcdef", 14.f, {L"abcdef", L"abcdef", L"abcdef"}, false},
        // A word wider than the node with no space before it stays whole.
        {L"abcdefghijkl b", 14.f, {L"abcdefghijkl", L"b"}, false},
        {L"abcd abcd", 14.f, {L"abcd abcd"}, false},
        // Twice the size: the same words no longer fit together.
        {L"abcd abcd", 28.f, {L"abcd", L"abcd"}, false},
        {L"ab\nabcdef abcdef", 14.f, {L"ab", L"abcdef", L"abcdef"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(core::stringc(c.text).c_str());
        CSharedRef<TextNode> node = makeText(c.text);
        node->setFontSize(c.fontSize);
        node->setWordWrap(true);
        EXPECT_EQ(c.lines, linesOf(*node));
        // Wrapped lines are not ended by a break of the text.
        EXPECT_EQ(c.firstEndsWithBreak, node->lineEndsWithBreak(0));
        for (u32 i = 1; i < node->getLineCount(); ++i)
            EXPECT_FALSE(node->lineEndsWithBreak(i)) << i;
    }
}

TEST_F(TextNodeTest, FontChangeBreaksTheLinesAgain)
{
    // The text is 3 x 30 + 2 x 5 = 100 wide, exactly the node's width, so a line that just fills
    // the node is not broken.
    CSharedRef<TextNode> node = makeText(L"abc abc abc");
    node->setWordWrap(true);
    EXPECT_EQ(1u, node->getLineCount());
    node->setFont(wideFont.get());
    EXPECT_EQ((std::vector<std::wstring>{L"abc", L"abc", L"abc"}), linesOf(*node));
    node->setFont(font.get());
    EXPECT_EQ(1u, node->getLineCount());
    // Nine letters and two spaces: a space has a quad of its own. The quad indices in the
    // justified tests below depend on this.
    EXPECT_EQ(11u, node->getQuads().size());
}

TEST_F(TextNodeTest, JustifiedLinesShareTheFreeWidthAmongTheirSpaces)
{
    // "a b c d" is 4 x 10 + 3 x 5 = 55 wide: 11 free over 3 spaces gives 4, 4, 3.
    CSharedRef<TextNode> node = makeText(L"a b c d e", 66.f);
    node->setWordWrap(true);
    node->setTextHAlign(TextNode::ETHA_JUSTIFIED);
    ASSERT_EQ((std::vector<std::wstring>{L"a b c d", L"e"}), linesOf(*node));
    // Letters have the even indices, since the spaces between them take the odd ones. 'b' would
    // start at 15 + 1 = 16 without justification; it moves by the first share of 4, 'c' by 8 and
    // 'd' by the full 11.
    EXPECT_FLOAT_EQ(1.f, quadLeft(*node, 0));
    EXPECT_FLOAT_EQ(16.f + 4.f, quadLeft(*node, 2));
    EXPECT_FLOAT_EQ(31.f + 8.f, quadLeft(*node, 4));
    EXPECT_FLOAT_EQ(46.f + 11.f, quadLeft(*node, 6));
    // The last line stays left.
    EXPECT_FLOAT_EQ(1.f, quadLeft(*node, 7));

    // A line ended by a line break is not spread either.
    node->setText(L"a b c\nd e");
    EXPECT_FLOAT_EQ(16.f, quadLeft(*node, 2));
}

TEST_F(TextNodeTest, NegativeFreeWidthGoesWholeToTheFirstSpace)
{
    // Wrapping counts the node's kerning of -5, the free width does not: the
    // line "a b c d" fits 20 by the one and is 55 wide by the other. -35 over
    // three spaces: the first takes it all.
    CSharedRef<TextNode> node = makeText(L"a b c d e", 20.f);
    // With -5 a letter advances 5 and a space 0, so "a b c d" wraps as 20 wide and fits exactly,
    // while adding 'e' would make 25.
    node->setKerning(core::vector2df(-5, 0));
    node->setWordWrap(true);
    node->setTextHAlign(TextNode::ETHA_JUSTIFIED);
    ASSERT_EQ((std::vector<std::wstring>{L"a b c d", L"e"}), linesOf(*node));
    // 'b' lies at 5 + 0 + 1 = 6 before justification. The letters after it are shifted by the same
    // -35, which shows that the later spaces got no share.
    EXPECT_FLOAT_EQ(6.f - 35.f, quadLeft(*node, 2));
    EXPECT_FLOAT_EQ(11.f - 35.f, quadLeft(*node, 4));
    EXPECT_FLOAT_EQ(16.f - 35.f, quadLeft(*node, 6));
}

TEST_F(TextNodeTest, CentredLinesAreTrimmedAndRightAlignedAreNot)
{
    CSharedRef<TextNode> node = makeText(L"ab ");
    node->setTextHAlign(TextNode::ETHA_RIGHT);
    EXPECT_EQ(std::wstring(L"ab "), linesOf(*node)[0]);
    // The trailing space counts for right alignment: the line is 25 wide, so it starts at 75.
    EXPECT_FLOAT_EQ(75.f, node->getLineX(0));
    EXPECT_FLOAT_EQ(76.f, quadLeft(*node, 0));
    // The alignment change trims at once, so the space does not shift the line.
    node->setTextHAlign(TextNode::ETHA_CENTER);
    EXPECT_EQ(std::wstring(L"ab"), linesOf(*node)[0]);
    // Without the space the line is 20 wide, and (100 - 20) / 2 = 40.
    EXPECT_FLOAT_EQ(40.f, node->getLineX(0));
    EXPECT_EQ(2u, node->getQuads().size());
    node->setTextHAlign(TextNode::ETHA_RIGHT);
    // The space comes back, so trimming works on the lines of one layout and leaves the text
    // itself whole.
    EXPECT_EQ(std::wstring(L"ab "), linesOf(*node)[0]);
    // A value that names no alignment is accepted and laid out from the left edge.
    node->setTextHAlign(99);
    EXPECT_FLOAT_EQ(0.f, node->getLineX(0));
    // Trimming takes tabs as well as spaces, and takes them from the front of the line too.
    node->setText(L" \tab\r\n");
    node->setTextHAlign(TextNode::ETHA_CENTER);
    EXPECT_EQ(std::wstring(L"ab"), linesOf(*node)[0]);
}

TEST_F(TextNodeTest, VerticalAlignmentPlacesTheBlockOfLines)
{
    // The block is centred or pushed down within a height of 100: a block of 60 starts at (100 -
    // 60) / 2 = 20 when centred and at 40 at the bottom. Kerning widens the gaps between the
    // lines, so the block grows to 70 and starts at 15 or 30.
    const struct {
        s32 align;
        f32 kerningY;
        f32 firstTop;
    } cases[] = {
        {TextNode::ETVA_TOP, 0, 0},
        // 20 + 2 x 20 = 60 of 100.
        {TextNode::ETVA_CENTER, 0, 20},
        {TextNode::ETVA_BOTTOM, 0, 40},
        // 20 + 2 x 25 = 70.
        {TextNode::ETVA_CENTER, 5, 15},
        {TextNode::ETVA_BOTTOM, 5, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        CSharedRef<TextNode> node = makeText(L"a\nb\nc");
        node->setTextVAlign(c.align);
        node->setKerning(core::vector2df(0, c.kerningY));
        EXPECT_FLOAT_EQ(c.firstTop, node->getLineY(0));
        EXPECT_FLOAT_EQ(c.firstTop + 2 * (20 + c.kerningY), node->getLineY(2));
        EXPECT_FLOAT_EQ(c.firstTop + 2.f, quadTop(*node, 0));
        // The text height counts the kerning once for each line, also after the last: 3 x 25 = 75.
        // The block used for alignment leaves that last one out and is 70, so the two must not be
        // swapped.
        EXPECT_FLOAT_EQ(3 * (20 + c.kerningY), node->getTextHeight());
    }
}

TEST_F(TextNodeTest, FontSizeScalesByTheOriginalSizeWhenItIsAboveZero)
{
    CSharedRef<TextNode> node = makeText(L"ab");
    // The font's original size is 14, so 28 doubles everything: the second glyph moves from 10 + 1
    // to 22 and the line height from 20 to 40.
    node->setFontSize(28.f);
    EXPECT_FLOAT_EQ(2.f, node->getScale());
    EXPECT_FLOAT_EQ(22.f, quadLeft(*node, 1));
    EXPECT_FLOAT_EQ(40.f, node->getTextHeight());
    // With an original size of zero or less there is nothing to divide by, so the scale falls back
    // to 1 even though the font size is still 28.
    for (f32 original : {0.f, -5.f}) {
        SCOPED_TRACE(original);
        font->setOriginalSize(original);
        // The size was changed on the font, not through the node, so the layout has to be asked
        // for.
        node->layOut();
        EXPECT_FLOAT_EQ(1.f, node->getScale());
        EXPECT_FLOAT_EQ(11.f, quadLeft(*node, 1));
    }
}

TEST_F(TextNodeTest, GlyphsWithoutAUsablePageGiveNoQuadAndTakeNoRoom)
{
    // 'q' names a page the font lacks, 'n' a page that did not load.
    CSharedRef<TextNode> node = makeText(L"aqnxb");
    // The two unusable characters leave no gap: 'x' follows 'a' directly at 10 + 1, and 'b'
    // follows at 20 + 1. The page that did not load is not counted among the materials either.
    ASSERT_EQ(3u, node->getQuads().size());
    EXPECT_FLOAT_EQ(11.f, quadLeft(*node, 1));
    EXPECT_FLOAT_EQ(21.f, quadLeft(*node, 2));
    EXPECT_EQ(2u, node->getPageMaterialCount());
    // 'x' lies at 46 of the 128 x 64 second page.
    EXPECT_FLOAT_EQ(45.5f / 128, node->getQuads()[1].vertices[0].TCoords.X);
    EXPECT_EQ(page1->getTextureContent()->getTexture(), node->getQuads()[1].material->getTexture(0));

    // Quads of one page are drawn together, in text order.
    const std::vector<u32>& order = node->getDrawOrder();
    ASSERT_EQ(3u, order.size());
    // In text order the pages alternate, 'a' on the first, 'x' on the second, 'b' on the first,
    // which would mean two changes of material. The draw order groups 'a' with 'b' and needs one.
    u32 changes = 0;
    for (u32 i = 1; i < order.size(); ++i)
        changes += node->getQuads()[order[i]].material != node->getQuads()[order[i - 1]].material;
    EXPECT_EQ(1u, changes);

    // A font without glyphs indexes none.
    CSharedRef<BitmapFont> empty(new BitmapFont(CContentKey(manager.get(), "empty.qfnt")));
    node->setFont(empty.get());
    EXPECT_EQ(0u, node->getQuads().size());
    // The text still forms a line when no character can be drawn, but a font without glyphs gives
    // that line no height.
    EXPECT_EQ(1u, node->getLineCount());
    EXPECT_FLOAT_EQ(0.f, node->getTextHeight());
}

TEST_F(TextNodeTest, PairKerningAndNodeKerningMoveTheNextCharacter)
{
    CSharedRef<TextNode> node = makeText(L"vab");
    // The pair "va" is drawn 3 closer, so 'a' lies at 10 - 3 + 1 = 8.
    EXPECT_FLOAT_EQ(10.f - 3.f + 1.f, quadLeft(*node, 1));
    node->setKerning(core::vector2df(2, 0));
    EXPECT_FLOAT_EQ(12.f - 3.f + 1.f, quadLeft(*node, 1));
    // Node kerning is added after each character and the pair value once: 'b' lies at 2 x 12 - 3 +
    // 1 = 22.
    EXPECT_FLOAT_EQ(24.f - 3.f + 1.f, quadLeft(*node, 2));
}

TEST_F(TextNodeTest, SameTextIsNotLaidOutAgain)
{
    CSharedRef<TextNode> node = makeText(L"ab");
    // The font changes behind the node's back: only a new layout shows it.
    SFontTables wider;
    wider.addPage(page0.get());
    wider.addGlyph(L'a', glyphOn(0, 0, 18, 1, 1));
    wider.addGlyph(L'b', glyphOn(0, 0, 18, 1, 1));
    font->setTables(wider);
    // An equal text returns before the layout, so 'b' keeps its old place at 11. The longer text
    // below forces a layout, and the new advance of 20 for 'a' puts it at 21.
    node->setText(L"ab");
    EXPECT_FLOAT_EQ(11.f, quadLeft(*node, 1));
    node->setText(L"ab ");
    EXPECT_FLOAT_EQ(21.f, quadLeft(*node, 1));
}

TEST_F(TextNodeTest, SettingWhatItAlreadyHasIsNoChange)
{
    // A clock set to the same time every tick must not redraw its region.
    CSharedRef<TextNode> node = makeText(L"12:00");
    const struct {
        const char* what;
        // The lambdas capture the variable node by reference, not the object it holds. The loop
        // gives the variable a new node for each case, and the setters then act on that one.
        std::function<void()> set;
        bool changes;
    } cases[] = {
        {"the same text", [&] { node->setText(L"12:00"); }, false},
        {"the same font", [&] { node->setFont(font.get()); }, false},
        {"the same look", [&] {
             node->setFontSize(node->getFontSize());
             node->setKerning(node->getKerning());
             node->setTextHAlign(node->getTextHAlign());
             node->setTextVAlign(node->getTextVAlign());
             node->setWordWrap(node->getWordWrap());
         }, false},
        {"another text", [&] { node->setText(L"12:01"); }, true},
        {"another font", [&] { node->setFont(wideFont.get()); }, true},
        {"another size", [&] { node->setFontSize(node->getFontSize() + 2.f); }, true},
        {"another kerning", [&] { node->setKerning(node->getKerning() + core::vector2df(1.f, 0.f)); }, true},
        {"another alignment", [&] { node->setTextHAlign(node->getTextHAlign() + 1); }, true},
        {"wrap turned over", [&] { node->setWordWrap(!node->getWordWrap()); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        node = makeText(L"12:00");
        // Read after makeText, because building the node changes the version as well; the
        // difference must come from the setter alone.
        const u64 before = node->getDrawnVersion();
        c.set();
        EXPECT_EQ(c.changes, node->getDrawnVersion() != before);
    }
}

TEST_F(TextNodeTest, DictionarySubstitutesTheShownTextOnly)
{
    CTempFolder folder;
    folder.write("Dictionary.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<Dictionary><s n=\"Greet\">abc</s></Dictionary>\n");
    // The dictionary belongs to the device, which the tests share. Clearing it further down also
    // keeps the entry from reaching the texts of later tests.
    CDictionary* dictionary = IDevice::Instance().getDictionary();
    ASSERT_NE(nullptr, dictionary);
    ASSERT_TRUE(dictionary->load(folder.at("Dictionary.xml")));

    CSharedRef<TextNode> node = makeText(L"%Greet% a 5%%");
    // getText keeps the text as it was set, so saving a node does not write the substituted words.
    // In the shown text the name between percent signs is replaced and a doubled percent sign
    // becomes one.
    EXPECT_EQ(core::stringw(L"%Greet% a 5%%"), node->getText());
    EXPECT_EQ(core::stringw(L"abc a 5%"), node->getDisplayText());
    EXPECT_EQ(std::wstring(L"abc a 5%"), linesOf(*node)[0]);
    // A rebuild (a scene activation) substitutes again.
    dictionary->clear();
    EXPECT_FALSE(node->onRebuild(nullptr));
    // A name the dictionary lacks stays as written, with its percent signs, while the doubled sign
    // is still reduced to one.
    EXPECT_EQ(core::stringw(L"%Greet% a 5%"), node->getDisplayText());
}

TEST_F(TextNodeTest, PropertiesAreSavedOffTheirDefaultsAndReadBack)
{
    CSharedRef<TextNode> node = makeText(L"");
    CSharedRef<CProperties> fresh(new CProperties(manager.get()));
    // makeText gives the node a font, which is not the default, so it is taken away before
    // checking that a node with default values writes none of these keys.
    node->setFont(nullptr);
    node->getProperties(fresh.get());
    for (const c8* key : {"Kerning", "FontSize", "TextHAlign", "TextVAlign", "WordWrap", "Font", "Text"})
        EXPECT_LT(fresh->indexOf(key), 0) << key;

    node->setFont(font.get());
    node->setKerning(core::vector2df(1, 2));
    node->setFontSize(28.f);
    node->setTextHAlign(TextNode::ETHA_CENTER);
    node->setTextVAlign(TextNode::ETVA_BOTTOM);
    node->setWordWrap(true);
    node->setText(L"ab cd");
    CSharedRef<CProperties> bag(new CProperties(manager.get()));
    node->getProperties(bag.get());
    // The order of writing is fixed: the look comes first, then the font, and the text last.
    const c8* order[] = {"Kerning", "FontSize", "TextHAlign", "TextVAlign", "WordWrap", "Font", "Text"};
    for (u32 i = 1; i < 7; ++i)
        EXPECT_LT(bag->indexOf(order[i - 1]), bag->indexOf(order[i])) << order[i];

    CSharedRef<TextNode> read(new TextNode(CContentKey(manager.get(), "read"), nullptr, nullptr));
    // Lines are compared after reading, and wrapping depends on the width, so both nodes get the
    // same bounds.
    read->setBounds(node->getBounds());
    read->setProperties(bag.get());
    EXPECT_EQ(font.get(), read->getFont());
    EXPECT_EQ(core::vector2df(1, 2), read->getKerning());
    EXPECT_FLOAT_EQ(28.f, read->getFontSize());
    EXPECT_EQ(TextNode::ETHA_CENTER, read->getTextHAlign());
    EXPECT_EQ(TextNode::ETVA_BOTTOM, read->getTextVAlign());
    EXPECT_TRUE(read->getWordWrap());
    EXPECT_EQ(linesOf(*node), linesOf(*read));
    EXPECT_EQ(node->getQuads().size(), read->getQuads().size());

    // Values of another type count as zero, false or nothing.
    CSharedRef<CProperties> wrong(new CProperties(manager.get()));
    // An integer is not converted to the float size, nor a narrow string to the wide text, nor a
    // number to a font. Each wrong type resets the value the node had before instead of leaving it
    // in place.
    wrong->addInt("FontSize", 20);
    wrong->add("Text", CPropertyDataString::create("ab"));
    wrong->addInt("Font", 1);
    read->setProperties(wrong.get());
    EXPECT_FLOAT_EQ(0.f, read->getFontSize());
    EXPECT_TRUE(read->getText().empty());
    EXPECT_EQ(nullptr, read->getFont());

    // The descriptor table reaches the same setters.
    EXPECT_TRUE(node->setProperty("TextHAlign", CPropertyDataInt::create(TextNode::ETHA_RIGHT)));
    EXPECT_EQ(TextNode::ETHA_RIGHT, node->getTextHAlign());
    EXPECT_EQ(font.get(), propertyCast<CPropertyDataFont>(node->getProperty("Font"))->getFont());
    EXPECT_EQ(core::stringw(L"ab cd"), propertyCast<CPropertyDataStringW>(node->getProperty("Text"))->getValue());
    // An empty property reference is a valid way to clear the font: the call succeeds and the
    // quads go with the font.
    EXPECT_TRUE(node->setProperty("Font", CPropertyRef()));
    EXPECT_EQ(nullptr, node->getFont());
    EXPECT_EQ(0u, node->getQuads().size());
}

TEST_F(TextNodeTest, ClonesAndFactoryNodesAreTextNodes)
{
    CSharedRef<BaseNode> made(CNodeFactory::Instance().createNode(L"TextNode", CContentKey(manager.get(), "m")));
    ASSERT_TRUE(made);
    EXPECT_EQ(ENT_TEXT_NODE, made->getType());
    EXPECT_TRUE(made->isKindOf(ENT_BASE_NODE));
    EXPECT_FALSE(made->isKindOf(ENT_SPRITE_NODE));
    // A node from the factory has no line at all until it is laid out, unlike a node that was
    // given an empty text, which has one.
    EXPECT_EQ(0u, nodeCast<TextNode>(made.get())->getLineCount());

    CSharedRef<TextNode> node = makeText(L"ab\ncd");
    node->setTextHAlign(TextNode::ETHA_RIGHT);
    const s32 fontCount = font->getReferenceCount();
    CSharedRef<BaseNode> copy(node->clone(nullptr, nullptr));
    TextNode* text = nodeCast<TextNode>(copy.get());
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(font.get(), text->getFont());
    // The clone holds its own reference to the shared font and gives it back when it is destroyed,
    // which the last check of this test confirms.
    EXPECT_EQ(fontCount + 1, font->getReferenceCount());
    EXPECT_EQ(node->getText(), text->getText());
    EXPECT_EQ(TextNode::ETHA_RIGHT, text->getTextHAlign());
    EXPECT_EQ(linesOf(*node), linesOf(*text));
    // The clone arrives laid out: its first quad is already at the right-aligned place without a
    // further call.
    EXPECT_FLOAT_EQ(node->getQuads()[0].vertices[0].Pos.X, text->getQuads()[0].vertices[0].Pos.X);
    copy.reset();
    EXPECT_EQ(fontCount, font->getReferenceCount());
}

TEST_F(TextNodeTest, SceneDocumentBuildsTextNodesWithTheirFont)
{
    // The font has to be in the cache before the document is read, because the document names it
    // by its file name and must get this same object.
    ASSERT_TRUE(manager->addToCache(font.get()));
    const std::string xml = "<SceneNode Type=\"TextNode\"><Properties>"
                            "<vector3d Name=\"Bounds\" Value=\"100;50;0\"/>"
                            "<int Name=\"TextHAlign\" Value=\"3\"/>"
                            "<font Name=\"Font\" Value=\"fake.qfnt\"/>"
                            "<stringw Name=\"Text\" Value=\"ab\"/>"
                            "</Properties></SceneNode>";
    CSharedRef<IReadFile> file(new CMemoryReadFile(xml.data(), static_cast<long>(xml.size()), "doc.qscn", false));
    CSharedRef<IXMLReader> reader(createXMLReader(file.get()));
    CSharedRef<BaseNode> root(loadSceneDocument(reader.get(), CContentKey(manager.get(), "doc.qscn"), manager.get()));
    TextNode* node = nodeCast<TextNode>(root.get());
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(font.get(), node->getFont());
    EXPECT_EQ(2u, node->getQuads().size());
    // Alignment 3 is right alignment: in a width of 100 the 20 wide text starts at 80, and the
    // glyph 1 further on.
    EXPECT_FLOAT_EQ(81.f, quadLeft(*node, 0));
    // The node goes first, so that it has let go of the font before the cache is emptied.
    root.reset();
    manager->clearCache();
}

TEST_F(TextNodeTest, DrawingPlacesQuadsOnWholeUnitsInTheNodesColour)
{
    CSharedRef<TextNode> node = makeText(L"abx");
    node->setPosition(core::vector3df(10.4f, 20.6f, 3.f));
    node->setTintColor(video::SColor(128, 255, 0, 0));
    RenderList list;
    node->registerForRender(&list);
    ASSERT_EQ(1u, list.size());
    // The node's z goes into the render list as depth, while the vertices themselves stay at z 0.
    EXPECT_FLOAT_EQ(3.f, list[0].depth);

    test::CRecordingBatch batch;
    node->renderWith(&batch, nullptr);
    ASSERT_EQ(3u, batch.added.size());
    // One flush for each of the two pages: 'a' and 'b' share the first, 'x' is on the second.
    EXPECT_EQ(2u, batch.flushes);
    const SQuad& a = batch.added[0];
    // The position is rounded before the glyph offsets are added: 10.4 becomes 10 and 20.6 becomes
    // 21, and the half unit of the quad's border is kept.
    EXPECT_FLOAT_EQ(10.f + 0.5f, a.vertices[0].Pos.X);
    EXPECT_FLOAT_EQ(21.f + 1.5f, a.vertices[0].Pos.Y);
    EXPECT_FLOAT_EQ(0.f, a.vertices[0].Pos.Z);
    for (const video::S3DVertex& vertex : a.vertices)
        EXPECT_EQ(video::SColor(128, 255, 0, 0), vertex.Color);

    // A clip cuts the quads in screen space and moves their texture coordinates.
    batch.added.clear();
    const core::recti clip(0, 0, 15, 100);
    node->renderWith(&batch, &clip);
    // Quad 'a' runs from 10.5 to 19.5 and is cut at 15. The other two start beyond 20, so they are
    // dropped and not sent as empty quads.
    ASSERT_EQ(1u, batch.added.size());
    EXPECT_FLOAT_EQ(15.f, batch.added[0].vertices[1].Pos.X);
    // 4.5 of the 9 units remain, so the right edge shows texel -0.5 + 4.5 = 4 of 64. Moving the
    // coordinate with the cut keeps the glyph from being squeezed.
    EXPECT_FLOAT_EQ((-0.5f + 9.f * (4.5f / 9.f)) / 64.f, batch.added[0].vertices[1].TCoords.X);

    // A page that has lost its texture (no video driver) draws nothing.
    page1->getTextureContent()->setTexture(nullptr);
    batch.added.clear();
    node->renderWith(&batch, nullptr);
    EXPECT_EQ(2u, batch.added.size());
}

// The frame learns where the quads land and whether every page can draw.
TEST_F(TextNodeTest, TheDrawnRectangleIsWhereTheQuadsLand)
{
    CSharedRef<TextNode> node = makeText(L"abx");
    node->setPosition(core::vector3df(10.4f, 20.6f, 3.f));
    // With a rotation the upright rectangle around the quads no longer follows from two corners,
    // so every vertex has to count.
    node->setRotation(core::vector3df(0, 0, 20));
    RenderList list;
    node->registerForRender(&list);
    test::CRecordingBatch batch;
    node->renderWith(&batch, nullptr);
    ASSERT_EQ(3u, batch.added.size());
    const core::vector3df& first = batch.added[0].vertices[0].Pos;
    // Starts as a point on the first vertex; starting from an empty rectangle at the origin would
    // pull 0, 0 into the result.
    core::rectf landed(first.X, first.Y, first.X, first.Y);
    for (const SQuad& quad : batch.added) {
        for (const video::S3DVertex& vertex : quad.vertices)
            landed.addInternalPoint(vertex.Pos.X, vertex.Pos.Y);
    }
    core::rectf drawn;
    ASSERT_TRUE(node->getDrawnRect(drawn));
    EXPECT_NEAR(landed.UpperLeftCorner.X, drawn.UpperLeftCorner.X, 1e-3f);
    EXPECT_NEAR(landed.UpperLeftCorner.Y, drawn.UpperLeftCorner.Y, 1e-3f);
    EXPECT_NEAR(landed.LowerRightCorner.X, drawn.LowerRightCorner.X, 1e-3f);
    EXPECT_NEAR(landed.LowerRightCorner.Y, drawn.LowerRightCorner.Y, 1e-3f);
    EXPECT_TRUE(node->isDrawingTracked());

    page1->getTextureContent()->setTexture(nullptr);
    EXPECT_FALSE(node->isDrawingTracked()) << "a page without its texture";
    node->setText(L"");
    // With no quads the call returns false, so a caller must test the result before using the
    // rectangle.
    EXPECT_FALSE(node->getDrawnRect(drawn)) << "no quads";
}

TEST_F(TextNodeTest, OnlyVisibleTextWithAFontAndColourRegisters)
{
    CSharedRef<TextNode> node = makeText(L"ab");
    const struct {
        const c8* name;
        void (*change)(TextNode&);
    } cases[] = {
        {"transparent", [](TextNode& n) { n.setTintColor(video::SColor(0, 255, 255, 255)); }},
        {"empty", [](TextNode& n) { n.setText(L""); }},
        {"no font", [](TextNode& n) { n.setFont(nullptr); }},
        {"invisible", [](TextNode& n) { n.setVisible(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a clone, so the changes do not add up and the original stays visible
        // for the hit tests at the end.
        CSharedRef<BaseNode> copy(node->clone(nullptr, nullptr));
        TextNode* text = nodeCast<TextNode>(copy.get());
        c.change(*text);
        RenderList list;
        text->registerForRender(&list);
        EXPECT_EQ(0u, list.size());
    }
    // The point 50, 50 lies far outside the two glyphs, which end near 20, so the node's bounds
    // decide a hit and not the drawn text.
    EXPECT_TRUE(node->isHit(core::vector3df(50, 50, 0)));
    node->setVisible(false);
    EXPECT_FALSE(node->isHit(core::vector3df(50, 50, 0)));
}

} // namespace
} // namespace testing
} // namespace corvado
