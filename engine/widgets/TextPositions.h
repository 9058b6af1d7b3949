#pragma once
// Where the characters of a TextNode's laid-out lines are drawn: for every
// character of every line, the index of its glyph quad, or none for a
// character that has no drawable glyph (such a character takes no room and
// shifts nothing). Owned by its TextNode and rebuilt with its quads; main thread.
#include "engine/core/Types.h"

#include <vector>

namespace corvado {

class TextPositions {
public:
    static constexpr s32 noQuad = -1;

    void clear();
    // Starts the next line; characters are then added to it in order.
    void beginLine();
    // The next character of the current line and its quad (noQuad for none).
    void addCharacter(s32 quad);

    u32 getLineCount() const { return static_cast<u32>(lineStarts.size()); }
    // The characters recorded for line; 0 past the last line.
    u32 getLineLength(u32 line) const;
    // The quad of the character at (line, column); noQuad for a character
    // without one and for a position outside the lines.
    s32 getQuad(u32 line, s32 column) const;
    // How many quads the characters before (line, column) have: the index the
    // quad of that character has, or would have. Clamped to the lines.
    u32 countQuadsBefore(u32 line, s32 column) const;

    // The index in text of (line, column), lines being text broken at its line
    // breaks: column plus, for each earlier line, its length and the CR, LF or
    // CR LF that follows it in text (nothing where text has none there).
    static s32 textIndexOf(const core::stringw& text, const core::array<core::stringw>& lines, u32 line,
                           s32 column);

private:
    std::vector<u32> lineStarts; // index into quads of each line's first character
    std::vector<s32> quads;      // per character of all lines, in order
};

} // namespace corvado
