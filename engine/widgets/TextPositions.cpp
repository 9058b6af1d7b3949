/*
 * Keeps one flat list with a quad index per character, plus the offset at which each line begins,
 * so (line, column) becomes a quad or a quad count by simple addition. Filling runs front to back:
 * clear, then beginLine ahead of each line's characters. textIndexOf uses none of this state.
 */
#include "engine/widgets/TextPositions.h"

namespace corvado {

void TextPositions::clear()
{
    lineStarts.clear();
    quads.clear();
}

void TextPositions::beginLine()
{
    lineStarts.push_back(static_cast<u32>(quads.size()));
}

void TextPositions::addCharacter(s32 quad)
{
    // Without an open line the character would belong to no line and getLineLength would miss it.
    if (lineStarts.empty())
        beginLine();
    quads.push_back(quad);
}

u32 TextPositions::getLineLength(u32 line) const
{
    if (line >= lineStarts.size())
        return 0;
    // The last line has no successor, so it ends with the list: starts {0, 3} and five characters
    // give lengths 3 and 2.
    const u32 end = line + 1 < lineStarts.size() ? lineStarts[line + 1] : static_cast<u32>(quads.size());
    return end - lineStarts[line];
}

s32 TextPositions::getQuad(u32 line, s32 column) const
{
    if (column < 0 || static_cast<u32>(column) >= getLineLength(line))
        return noQuad;
    return quads[lineStarts[line] + static_cast<u32>(column)];
}

u32 TextPositions::countQuadsBefore(u32 line, s32 column) const
{
    u32 end = static_cast<u32>(quads.size());
    if (line < lineStarts.size()) {
        const u32 length = getLineLength(line);
        const u32 inLine = column < 0 ? 0u : (static_cast<u32>(column) < length ? static_cast<u32>(column) : length);
        end = lineStarts[line] + inLine;
    }
    u32 count = 0;
    for (u32 i = 0; i < end; ++i)
        count += quads[i] != noQuad;
    return count;
}

s32 TextPositions::textIndexOf(const core::stringw& text, const core::array<core::stringw>& lines, u32 line,
                               s32 column)
{
    s64 index = 0;
    const s64 size = text.size();
    for (u32 i = 0; i < line && i < lines.size(); ++i) {
        index += lines[i].size();
        // In "ab\r\ncd", (1, 1) gives 2 + 2 + 1 = 5, the 'd'.
        if (index < size && text[static_cast<u32>(index)] == L'\r') {
            ++index;
            if (index < size && text[static_cast<u32>(index)] == L'\n')
                ++index;
        } else if (index < size && text[static_cast<u32>(index)] == L'\n') {
            ++index;
        }
    }
    index += column;
    // Out of any text's range either way; kept an s32 for the callers' checks.
    if (index > 0x7FFFFFFF)
        index = 0x7FFFFFFF;
    return static_cast<s32>(index);
}

} // namespace corvado
