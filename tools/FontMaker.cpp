// qfontmake: rasterises a TrueType font with FreeType into one glyph page (a
// PNG, white with the coverage as alpha) and writes the bitmap-font document
// that reads it.
//
//   qfontmake --font FILE.ttf --size PIXELS --out DIR/NAME [--chars 32-126,160-255]
//             [--page-width 256] [--mono]
//
// Writes DIR/NAME.qfnt and DIR/NAME.png. Glyph rectangles sit on the page with
// one pixel of air around them; "b" is the room before a glyph and its offset
// below the line's top, "a" the room after it and below it, so that every
// glyph's column adds up to the font's line height.
#include <ft2build.h>
#include FT_FREETYPE_H

#include "PngWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct SOptions {
    std::string fontFile;
    std::string out;
    int size = 14;
    int pageWidth = 256;
    bool mono = false;
    std::vector<unsigned> chars;
};

struct SGlyph {
    unsigned ch = 0;
    int width = 0;
    int height = 0;
    int left = 0;    // room before the glyph
    int top = 0;     // offset below the line's top
    int advance = 0; // whole advance
    int x = 0;
    int y = 0;
    std::vector<unsigned char> coverage;
};

void usage()
{
    std::fprintf(stderr, "usage: qfontmake --font FILE.ttf --size PIXELS --out DIR/NAME "
                         "[--chars 32-126,160-255] [--page-width 256] [--mono]\n");
}

// "32-126,160-255": inclusive ranges and single codes, at most 16 bits each.
bool parseChars(const std::string& text, std::vector<unsigned>& chars)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(at, end - at);
        char* rest = nullptr;
        const unsigned long first = std::strtoul(item.c_str(), &rest, 10);
        unsigned long last = first;
        if (*rest == '-')
            last = std::strtoul(rest + 1, &rest, 10);
        if (*rest != '\0' || item.empty() || last < first || last > 0xFFFF)
            return false;
        for (unsigned long c = first; c <= last; ++c)
            chars.push_back(static_cast<unsigned>(c));
        at = end + 1;
    }
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    return !chars.empty();
}

bool parseOptions(int argc, char** argv, SOptions& options)
{
    std::string chars = "32-126";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--font" && hasValue)
            options.fontFile = argv[++i];
        else if (arg == "--size" && hasValue)
            options.size = std::atoi(argv[++i]);
        else if (arg == "--out" && hasValue)
            options.out = argv[++i];
        else if (arg == "--chars" && hasValue)
            chars = argv[++i];
        else if (arg == "--page-width" && hasValue)
            options.pageWidth = std::atoi(argv[++i]);
        else if (arg == "--mono")
            options.mono = true;
        else
            return false;
    }
    return !options.fontFile.empty() && !options.out.empty() && options.size > 0 && options.size <= 256 &&
           options.pageWidth >= 32 && options.pageWidth <= 4096 && parseChars(chars, options.chars);
}

// Row-by-row shelves; returns the page height, a power of two.
int packGlyphs(std::vector<SGlyph>& glyphs, int pageWidth)
{
    int x = 1;
    int y = 1;
    int shelf = 0;
    for (SGlyph& g : glyphs) {
        if (g.width == 0 || g.height == 0)
            continue;
        if (x + g.width + 1 > pageWidth) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        g.x = x;
        g.y = y;
        x += g.width + 1;
        shelf = std::max(shelf, g.height);
    }
    int height = 1;
    while (height < y + shelf + 1)
        height *= 2;
    return height;
}

// The character as an XML attribute value, UTF-8 with the five entities.
std::string xmlChar(unsigned ch)
{
    switch (ch) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    default: break;
    }
    std::string out;
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
    return out;
}

std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    if (!parseOptions(argc, argv, options)) {
        usage();
        return 2;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, options.fontFile.c_str(), 0, &face)) {
        std::fprintf(stderr, "qfontmake: cannot open font %s\n", options.fontFile.c_str());
        return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(options.size));
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);

    std::vector<SGlyph> glyphs;
    const FT_Int32 loadFlags = FT_LOAD_RENDER | (options.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
    for (unsigned ch : options.chars) {
        if (FT_Get_Char_Index(face, ch) == 0 && ch != 32)
            continue;
        if (FT_Load_Char(face, ch, loadFlags))
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        SGlyph g;
        g.ch = ch;
        g.width = static_cast<int>(bitmap.width);
        g.height = static_cast<int>(bitmap.rows);
        g.left = slot->bitmap_left;
        g.top = ascender - slot->bitmap_top;
        g.advance = static_cast<int>(slot->advance.x >> 6);
        g.coverage.resize(static_cast<size_t>(g.width) * g.height);
        for (int row = 0; row < g.height; ++row) {
            const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            for (int col = 0; col < g.width; ++col) {
                unsigned char value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                          ? ((src[col >> 3] >> (7 - (col & 7))) & 1 ? 255 : 0)
                                          : src[col];
                g.coverage[static_cast<size_t>(row) * g.width + col] = value;
            }
        }
        glyphs.push_back(std::move(g));
    }
    if (glyphs.empty()) {
        std::fprintf(stderr, "qfontmake: the font has none of the characters asked for\n");
        return 1;
    }

    const int pageHeight = packGlyphs(glyphs, options.pageWidth);
    if (pageHeight > 4096) {
        std::fprintf(stderr, "qfontmake: the glyphs do not fit a page; use a wider page\n");
        return 1;
    }
    std::vector<unsigned char> rgba(static_cast<size_t>(options.pageWidth) * pageHeight * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    for (const SGlyph& g : glyphs)
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col)
                rgba[(static_cast<size_t>(g.y + row) * options.pageWidth + g.x + col) * 4 + 3] =
                    g.coverage[static_cast<size_t>(row) * g.width + col];

    const std::string pngPath = options.out + ".png";
    if (!tools::writeRgbaPng(pngPath, options.pageWidth, pageHeight, rgba.data())) {
        std::fprintf(stderr, "qfontmake: cannot write %s\n", pngPath.c_str());
        return 1;
    }

    const std::string docPath = options.out + ".qfnt";
    FILE* doc = std::fopen(docPath.c_str(), "wb");
    if (!doc) {
        std::fprintf(stderr, "qfontmake: cannot write %s\n", docPath.c_str());
        return 1;
    }
    // The UTF-8 mark: the engine reads a document without one byte by byte.
    std::fprintf(doc, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Font Type=\"Bitmap\">\n");
    std::fprintf(doc, "  <Properties>\n    <float Name=\"OriginalSize\" Value=\"%d\"/>\n  </Properties>\n",
                 options.size);
    std::fprintf(doc, "  <Texture Filename=\"%s\"/>\n", baseName(pngPath).c_str());
    for (const SGlyph& g : glyphs) {
        const int after = g.advance - g.left - g.width;
        const int below = std::max(0, lineHeight - g.top - g.height);
        std::fprintf(doc, "  <c c=\"%s\" i=\"0\" r=\"%d,%d,%d,%d\" b=\"%d,%d\" a=\"%d,%d\"/>\n", xmlChar(g.ch).c_str(),
                     g.x, g.y, g.x + g.width, g.y + g.height, g.left, g.top, after, below);
    }
    if (FT_HAS_KERNING(face)) {
        for (const SGlyph& first : glyphs) {
            for (const SGlyph& second : glyphs) {
                FT_Vector delta;
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, first.ch), FT_Get_Char_Index(face, second.ch),
                                   FT_KERNING_DEFAULT, &delta) == 0 &&
                    (delta.x >> 6) != 0)
                    std::fprintf(doc, "  <k c=\"%s%s\" k=\"%ld\"/>\n", xmlChar(first.ch).c_str(),
                                 xmlChar(second.ch).c_str(), static_cast<long>(delta.x >> 6));
            }
        }
    }
    std::fprintf(doc, "</Font>\n");
    const bool closed = std::fclose(doc) == 0;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!closed) {
        std::fprintf(stderr, "qfontmake: cannot write %s\n", docPath.c_str());
        return 1;
    }
    std::printf("qfontmake: %zu glyphs on a %dx%d page, line height %d\n", glyphs.size(), options.pageWidth,
                pageHeight, lineHeight);
    return 0;
}
