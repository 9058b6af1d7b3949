#include "TextTestSupport.h"
#include "engine/widgets/TextPositions.h"

namespace corvado {
namespace testing {
namespace {

class TextPositionsTest : public CTextFixture {
protected:
    // The middle of a quad, where a point starts to count as right of it.
    static core::vector2df middleOf(const TextNode& node, u32 quad)
    {
        const video::S3DVertex* v = node.getQuads()[quad].vertices;
        return core::vector2df((v[0].Pos.X + v[1].Pos.X) * 0.5f, (v[0].Pos.Y + v[2].Pos.Y) * 0.5f);
    }
};

TEST_F(TextPositionsTest, TextIndexPassesOverTheBreakAfterEachLine)
{
    core::array<core::stringw> lines;
    lines.push_back(L"ab");
    lines.push_back(L"cd");
    lines.push_back(L"ef");
    const struct {
        const wchar_t* text;
        u32 line;
        s32 column;
        s32 index;
    } cases[] = {
        {L"ab\r\ncd\ref", 1, 0, 4}, {L"ab\r\ncd\ref", 2, 1, 8}, {L"ab\ncd\nef", 2, 0, 6},
        // Wrapped lines have no break in the text.
        {L"abcdef", 2, 1, 5},       {L"ab\r\ncd", 1, -1, 3}, {L"ab\r\ncd", 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(core::stringc(c.text).c_str());
        EXPECT_EQ(c.index, TextPositions::textIndexOf(c.text, lines, c.line, c.column));
    }
}

TEST_F(TextPositionsTest, CharactersMapToTheirQuadsAcrossALineBreak)
{
    CSharedRef<TextNode> node = makeText(L"ab\r\ncd");
    const TextPositions& positions = node->getPositions();
    ASSERT_EQ(2u, positions.getLineCount());
    EXPECT_EQ(2, positions.getQuad(1, 0));
    EXPECT_EQ(4, TextPositions::textIndexOf(node->getText(), node->getLines(), 1, 0));
    EXPECT_EQ(node->getCharRect(2), node->getCharRectAt(1, 0));
    EXPECT_EQ(core::rectf(0.5f, 21.5f, 9.5f, 38.5f), node->getCharRectAt(1, 0));

    u32 line = 9;
    s32 column = 9;
    EXPECT_EQ(3, node->getCharIndexAt(middleOf(*node, 3), &line, &column));
    EXPECT_EQ(1u, line);
    EXPECT_EQ(0, column);
}

TEST_F(TextPositionsTest, CharacterWithoutAGlyphHasNoQuadAndShiftsNothing)
{
    // 'q' has no drawable glyph.
    CSharedRef<TextNode> node = makeText(L"aqb\ncd");
    const TextPositions& positions = node->getPositions();
    EXPECT_EQ(0, positions.getQuad(0, 0));
    EXPECT_EQ(TextPositions::noQuad, positions.getQuad(0, 1));
    EXPECT_EQ(1, positions.getQuad(0, 2));
    EXPECT_EQ(2, positions.getQuad(1, 0));
    EXPECT_EQ(node->getCharRect(1), node->getCharRectAt(0, 2));
    EXPECT_EQ(node->getCharRect(2), node->getCharRectAt(1, 0));
    // The caret of the glyphless character stands right after 'a'.
    const core::rectf after = node->getCharRectAt(0, 1);
    EXPECT_FLOAT_EQ(node->getCharRect(0).LowerRightCorner.X, after.UpperLeftCorner.X);
    EXPECT_FLOAT_EQ(after.UpperLeftCorner.X, after.LowerRightCorner.X);

    u32 line = 9;
    s32 column = 9;
    EXPECT_EQ(1, node->getCharIndexAt(middleOf(*node, 1), &line, &column));
    EXPECT_EQ(0u, line);
    EXPECT_EQ(1, column);
    EXPECT_EQ(2, node->getCharIndexAt(middleOf(*node, 2), &line, &column));
    EXPECT_EQ(1u, line);
    EXPECT_EQ(-1, column);
}

TEST_F(TextPositionsTest, PointsFindTheCharacterLeftOfThemOnTheLineUnderThem)
{
    CSharedRef<TextNode> node = makeText(L"ab\ncd", 100.f, 200.f);
    // Bottom aligned: the lines lie at 160 and 180, not where a centred block would.
    node->setTextVAlign(TextNode::ETVA_BOTTOM);
    const struct {
        f32 x;
        f32 y;
        s32 index;
        u32 line;
        s32 column;
    } cases[] = {
        {0, 185, 2, 1, -1},      // left of 'c''s middle
        {5.5f, 185, 3, 1, 0},    // just right of 'c''s middle (5)
        {30, 165, 2, 0, 1},      // right of the last character of the first line
        {30, 199, 4, 1, 1},      // the second line's end
        {10, 150, 1, 0, 0},      // less than a line above the block: still the first line
        {10, 130, -1, 0, -1},    // farther above
        {10, 300, 4, 1, 1},      // below the lines
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        u32 line = 9;
        s32 column = 9;
        EXPECT_EQ(c.index, node->getCharIndexAt(core::vector2df(c.x, c.y), &line, &column));
        EXPECT_EQ(c.line, line);
        EXPECT_EQ(c.column, column);
    }
    // Without a font nothing is found and nothing written.
    node->setFont(nullptr);
    u32 line = 9;
    EXPECT_EQ(-1, node->getCharIndexAt(core::vector2df(0, 185), &line, nullptr));
    EXPECT_EQ(9u, line);
}

TEST_F(TextPositionsTest, DeletingAtALineBreakRemovesACrLfPairWhole)
{
    const struct {
        const wchar_t* text;
        u32 line;
        s32 column;
        const wchar_t* result;
    } cases[] = {
        {L"ab\r\ncd", 0, 2, L"abcd"},   // at the break after the line
        {L"ab\r\ncd", 1, -1, L"abcd"},  // before the next line's first character: Backspace
        {L"ab\ncd", 1, -1, L"abcd"},
        {L"ab\r\ncd", 1, 0, L"ab\r\nd"},
        {L"ab\r\ncd", 0, -1, L"ab\r\ncd"},  // before the text
        {L"ab\r\ncd", 1, 5, L"ab\r\ncd"},   // past its end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << core::stringc(c.text).c_str() << " " << c.line << "," << c.column);
        CSharedRef<TextNode> node = makeText(c.text);
        node->deleteCharAt(c.line, c.column);
        EXPECT_EQ(core::stringw(c.result), node->getText());
    }
    CSharedRef<TextNode> node = makeText(L"ab\r\ncd");
    node->deleteCharAt(1, -1);
    EXPECT_EQ(1u, node->getLineCount());
    EXPECT_EQ(4u, node->getQuads().size());
}

TEST_F(TextPositionsTest, InsertingGoesBeforeTheCharacterOrAtTheEnd)
{
    const struct {
        u32 line;
        s32 column;
        const wchar_t* result;
    } cases[] = {
        {0, 0, L"xab\ncd"}, {1, 0, L"ab\nxcd"}, {1, 2, L"ab\ncdx"}, {1, 3, L"ab\ncd"}, {0, -1, L"ab\ncd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.line << "," << c.column);
        CSharedRef<TextNode> node = makeText(L"ab\ncd");
        node->insertCharAt(L'x', c.line, c.column);
        EXPECT_EQ(core::stringw(c.result), node->getText());
    }
    // Nothing inserted, yet laid out again: a font changed meanwhile shows.
    CSharedRef<TextNode> node = makeText(L"ab");
    SFontTables wider;
    wider.addPage(page0.get());
    wider.addGlyph(L'a', glyphOn(0, 0, 18, 1, 1));
    wider.addGlyph(L'b', glyphOn(0, 0, 18, 1, 1));
    font->setTables(wider);
    node->insertCharAt(L'x', 0, 9);
    EXPECT_EQ(core::stringw(L"ab"), node->getText());
    EXPECT_FLOAT_EQ(21.f, quadLeft(*node, 1));
}

TEST_F(TextPositionsTest, RectanglePastTheLastQuadIsThePointWhereTheTextStarts)
{
    CSharedRef<TextNode> node = makeText(L"ab");
    node->setTextHAlign(TextNode::ETHA_RIGHT);
    node->setTextVAlign(TextNode::ETVA_BOTTOM);
    const core::rectf rect = node->getCharRect(2);
    EXPECT_EQ(core::rectf(80, 80, 80, 80), rect);
}

} // namespace
} // namespace testing
} // namespace corvado
