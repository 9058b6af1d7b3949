#pragma once
// Font documents for the font tests: a real content manager over a temporary
// folder (TextureContentSupport), page pictures written as PNG, and a font
// document text built from glyph lines.
#include "engine/platform/graphics/BaseFont.h"
#include "engine/platform/graphics/BitmapFont.h"
#include "engine/platform/graphics/CFontProcessor.h"
#include "tests/engine/platform/graphics/TextureContentSupport.h"

#include <string>

namespace corvado {
namespace testing {

class CFontFixture : public CTextureContentFixture {
protected:
    CFontFixture()
    {
        if (!processors->getProcessor(fontContentType))
            adopt(new CFontProcessor(files.get(), driver));
    }

    // A "Font" document of type Bitmap around body; its absolute name.
    std::string writeFont(const std::string& relative, const std::string& body, const std::string& type = "Bitmap")
    {
        return writeText(relative, "<?xml version=\"1.0\"?>\n<Font Type=\"" + type + "\">\n" + body + "</Font>\n");
    }

    static std::string glyph(const std::string& ch, const std::string& rect, const std::string& before,
                             const std::string& after, int page = 0)
    {
        return "<c c=\"" + ch + "\" i=\"" + std::to_string(page) + "\" r=\"" + rect + "\" b=\"" + before +
               "\" a=\"" + after + "\"/>\n";
    }

    CSharedRef<BaseFont> loadFont(const std::string& path)
    {
        return CSharedRef<BaseFont>(manager->getFont(path.c_str(), false));
    }
};

} // namespace testing
} // namespace corvado
