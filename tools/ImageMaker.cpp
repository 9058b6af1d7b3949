// qimagemake: draws the demo pictures from a text recipe, as single PNG files
// and as atlas pages with their atlas collection documents.
//
//   qimagemake RECIPE OUTDIR
//
// A recipe is a list of lines; '#' starts a comment. Paths are relative to OUTDIR.
//
//   image PATH.png W H              a picture of its own
//   atlas PATH.xml PAGE.png WIDTH   an atlas: its frames follow, packed in rows
//   frame NAME W H                  a frame of the open atlas
//   end                             closes the open image, frame or atlas
//
// Drawing commands paint the open image or frame; colours are RRGGBB or RRGGBBAA:
//
//   fill C                  vgradient C1 C2            hgradient C1 C2
//   rect X Y W H C          border WIDTH C             round RADIUS
//   circle CX CY R C        ring CX CY R WIDTH C       checker SIZE C1 C2
//   rborder WIDTH RADIUS C  a border that follows corners rounded by RADIUS
//   glow CX CY R C          a soft spot: full at the centre, fading out at R
#include "PngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SColor {
    unsigned char r = 0, g = 0, b = 0, a = 255;
};

struct SCanvas {
    int width = 0;
    int height = 0;
    std::vector<SColor> pixels;

    void resize(int w, int h)
    {
        width = w;
        height = h;
        pixels.assign(static_cast<size_t>(w) * h, SColor{0, 0, 0, 0});
    }
    SColor& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct SFrame {
    std::string name;
    SCanvas canvas;
    int x = 0;
    int y = 0;
};

struct SAtlas {
    std::string document;
    std::string page;
    int width = 0;
    std::vector<SFrame> frames;
};

bool parseColor(const std::string& text, SColor& out)
{
    if (text.size() != 6 && text.size() != 8)
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0')
        return false;
    const unsigned long full = text.size() == 6 ? (value << 8) | 0xFF : value;
    out = SColor{static_cast<unsigned char>(full >> 24), static_cast<unsigned char>(full >> 16),
                 static_cast<unsigned char>(full >> 8), static_cast<unsigned char>(full)};
    return true;
}

SColor mix(const SColor& a, const SColor& b, float t)
{
    auto lerp = [t](unsigned char x, unsigned char y) {
        return static_cast<unsigned char>(std::lround(x + (y - x) * t));
    };
    return SColor{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

// Paints c over the pixel with coverage in [0, 1].
void blend(SColor& dst, const SColor& c, float coverage)
{
    const float alpha = c.a / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
    const float keep = dst.a / 255.0f * (1.0f - alpha);
    const float outA = alpha + keep;
    if (outA <= 0.0f) {
        dst = SColor{0, 0, 0, 0};
        return;
    }
    auto channel = [&](unsigned char s, unsigned char d) {
        return static_cast<unsigned char>(std::lround((s * alpha + d * keep) / outA));
    };
    dst = SColor{channel(c.r, dst.r), channel(c.g, dst.g), channel(c.b, dst.b),
                 static_cast<unsigned char>(std::lround(outA * 255.0f))};
}

bool draw(SCanvas& canvas, const std::string& op, std::istringstream& args)
{
    std::string c1, c2;
    SColor a, b;
    if (op == "fill") {
        if (!(args >> c1) || !parseColor(c1, a))
            return false;
        std::fill(canvas.pixels.begin(), canvas.pixels.end(), a);
    } else if (op == "vgradient" || op == "hgradient") {
        if (!(args >> c1 >> c2) || !parseColor(c1, a) || !parseColor(c2, b))
            return false;
        const bool vertical = op == "vgradient";
        const int span = std::max(1, (vertical ? canvas.height : canvas.width) - 1);
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
                canvas.at(x, y) = mix(a, b, static_cast<float>(vertical ? y : x) / span);
    } else if (op == "rect") {
        int x0, y0, w, h;
        if (!(args >> x0 >> y0 >> w >> h >> c1) || !parseColor(c1, a))
            return false;
        for (int y = std::max(0, y0); y < std::min(canvas.height, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(canvas.width, x0 + w); ++x)
                blend(canvas.at(x, y), a, 1.0f);
    } else if (op == "border") {
        int width;
        if (!(args >> width >> c1) || !parseColor(c1, a))
            return false;
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
                if (x < width || y < width || x >= canvas.width - width || y >= canvas.height - width)
                    blend(canvas.at(x, y), a, 1.0f);
    } else if (op == "round") {
        float radius;
        if (!(args >> radius) || radius < 0)
            return false;
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                const float cx = std::clamp(x + 0.5f, radius, canvas.width - radius);
                const float cy = std::clamp(y + 0.5f, radius, canvas.height - radius);
                const float outside = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius;
                const float keep = std::clamp(0.5f - outside, 0.0f, 1.0f);
                SColor& p = canvas.at(x, y);
                p.a = static_cast<unsigned char>(std::lround(p.a * keep));
            }
        }
    } else if (op == "circle" || op == "ring") {
        float cx, cy, r, width = 0;
        if (!(args >> cx >> cy >> r))
            return false;
        if (op == "ring" && !(args >> width))
            return false;
        if (!(args >> c1) || !parseColor(c1, a))
            return false;
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                float coverage = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
                if (op == "ring")
                    coverage = std::min(coverage, std::clamp(d - (r - width) + 0.5f, 0.0f, 1.0f));
                if (coverage > 0.0f)
                    blend(canvas.at(x, y), a, coverage);
            }
        }
    } else if (op == "rborder") {
        float width, radius;
        if (!(args >> width >> radius >> c1) || width <= 0 || radius < 0 || !parseColor(c1, a))
            return false;
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                // Signed distance to the rounded outline, negative inside.
                const float cx = std::clamp(x + 0.5f, radius, canvas.width - radius);
                const float cy = std::clamp(y + 0.5f, radius, canvas.height - radius);
                const float inside = radius - std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                const float edge = std::min({inside, x + 0.5f, y + 0.5f, canvas.width - x - 0.5f,
                                             canvas.height - y - 0.5f});
                const float coverage = std::clamp(width - edge + 0.5f, 0.0f, 1.0f);
                if (coverage > 0.0f)
                    blend(canvas.at(x, y), a, coverage);
            }
        }
    } else if (op == "glow") {
        float cx, cy, r;
        if (!(args >> cx >> cy >> r >> c1) || r <= 0 || !parseColor(c1, a))
            return false;
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                const float t = 1.0f - std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
                if (t > 0.0f)
                    blend(canvas.at(x, y), a, t * t);
            }
        }
    } else if (op == "checker") {
        int size;
        if (!(args >> size >> c1 >> c2) || size <= 0 || !parseColor(c1, a) || !parseColor(c2, b))
            return false;
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
                canvas.at(x, y) = ((x / size + y / size) % 2) ? b : a;
    } else {
        return false;
    }
    return true;
}

bool writePng(const std::string& path, const SCanvas& canvas)
{
    static_assert(sizeof(SColor) == 4, "pixels are packed RGBA");
    return tools::writeRgbaPng(path, canvas.width, canvas.height,
                               reinterpret_cast<const unsigned char*>(canvas.pixels.data()));
}

std::string relativeTo(const std::string& from, const std::string& path)
{
    // The page path as the atlas document names it: relative to the document's folder.
    const size_t slash = from.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : from.substr(0, slash + 1);
    return path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : path;
}

bool writeAtlas(const std::string& outDir, SAtlas& atlas)
{
    // Two pixels between frames: each frame's edge is repeated into the one
    // next to it, so that filtered drawing of a stretched frame never blends
    // in its neighbour or the empty page.
    int x = 1, y = 1, shelf = 0;
    for (SFrame& f : atlas.frames) {
        if (f.canvas.width + 2 > atlas.width)
            return false;
        if (x + f.canvas.width + 1 > atlas.width) {
            x = 1;
            y += shelf + 2;
            shelf = 0;
        }
        f.x = x;
        f.y = y;
        x += f.canvas.width + 2;
        shelf = std::max(shelf, f.canvas.height);
    }
    int height = 1;
    while (height < y + shelf + 1)
        height *= 2;
    SCanvas page;
    page.resize(atlas.width, height);
    for (const SFrame& f : atlas.frames)
        for (int row = -1; row <= f.canvas.height; ++row)
            for (int col = -1; col <= f.canvas.width; ++col) {
                const int px = f.x + col, py = f.y + row;
                if (px < 0 || py < 0 || px >= page.width || py >= page.height)
                    continue;
                const int sx = std::clamp(col, 0, f.canvas.width - 1);
                const int sy = std::clamp(row, 0, f.canvas.height - 1);
                page.pixels[static_cast<size_t>(py) * page.width + px] =
                    f.canvas.pixels[static_cast<size_t>(sy) * f.canvas.width + sx];
            }
    if (!writePng(outDir + "/" + atlas.page, page))
        return false;
    std::ofstream doc(outDir + "/" + atlas.document, std::ios::binary);
    doc << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AtlasTextureCollection>\n";
    doc << "  <a f=\"" << relativeTo(atlas.document, atlas.page) << "\"/>\n";
    for (const SFrame& f : atlas.frames)
        doc << "  <t n=\"" << f.name << "\" i=\"0\" r=\"" << f.x << "," << f.y << "," << f.x + f.canvas.width << ","
            << f.y + f.canvas.height << "\" b=\"0,0\" a=\"0,0\"/>\n";
    doc << "</AtlasTextureCollection>\n";
    return static_cast<bool>(doc.flush());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qimagemake RECIPE OUTDIR\n");
        return 2;
    }
    std::ifstream recipe(argv[1]);
    if (!recipe) {
        std::fprintf(stderr, "qimagemake: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string outDir = argv[2];

    SCanvas image;
    std::string imagePath;
    bool inImage = false;
    SAtlas atlas;
    bool inAtlas = false;
    SFrame* frame = nullptr;
    int files = 0;
    std::string line;
    for (int lineNo = 1; std::getline(recipe, line); ++lineNo) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream args(line);
        std::string op;
        if (!(args >> op))
            continue;
        bool ok = true;
        if (op == "image" && !inImage && !inAtlas) {
            int w, h;
            ok = static_cast<bool>(args >> imagePath >> w >> h) && w > 0 && h > 0 && w <= 4096 && h <= 4096;
            if (ok) {
                image.resize(w, h);
                inImage = true;
            }
        } else if (op == "atlas" && !inImage && !inAtlas) {
            atlas = SAtlas();
            ok = static_cast<bool>(args >> atlas.document >> atlas.page >> atlas.width) && atlas.width > 2 &&
                 atlas.width <= 4096;
            inAtlas = ok;
        } else if (op == "frame" && inAtlas && !frame) {
            SFrame made;
            int w, h;
            ok = static_cast<bool>(args >> made.name >> w >> h) && w > 0 && h > 0 && w <= 4096 && h <= 4096;
            if (ok) {
                made.canvas.resize(w, h);
                atlas.frames.push_back(std::move(made));
                frame = &atlas.frames.back();
            }
        } else if (op == "end") {
            if (frame) {
                frame = nullptr;
            } else if (inImage) {
                ok = writePng(outDir + "/" + imagePath, image);
                inImage = false;
                ++files;
            } else if (inAtlas) {
                ok = writeAtlas(outDir, atlas);
                inAtlas = false;
                files += 2;
            } else {
                ok = false;
            }
        } else if (frame || inImage) {
            ok = draw(frame ? frame->canvas : image, op, args);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "qimagemake: %s:%d: cannot do \"%s\"\n", argv[1], lineNo, line.c_str());
            return 1;
        }
    }
    if (inImage || inAtlas) {
        std::fprintf(stderr, "qimagemake: %s: missing \"end\"\n", argv[1]);
        return 1;
    }
    std::printf("qimagemake: wrote %d files\n", files);
    return 0;
}
