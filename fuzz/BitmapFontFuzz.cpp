// The font document reader over any bytes, through the font processor of a
// content manager over the NULL driver: pages named "page.png" load from the
// target's private folder. A font that loaded is measured.
#include "FuzzSupport.h"
#include "engine/platform/content/IContentProcessor.h"
#include "engine/platform/graphics/BaseFont.h"

using namespace corvado;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::SContentEnvironment* environment = (fuzz::silenceLog(), new fuzz::SContentEnvironment("font"));
    const std::string name = environment->folder + "/fuzz.qfnt";
    CSharedRef<IReadFile> file = fuzz::inputFile(data, size, name.c_str());
    CContentManager* manager = environment->manager.get();
    IContentProcessor* processor = environment->processors->getProcessor(fontContentType);
    CSharedRef<IContent> loaded(processor->load(manager, file.get(), CContentKey(manager, name.c_str())));
    if (loaded && loaded->getContentType() == fontContentType) {
        BaseFont* font = static_cast<BaseFont*>(loaded.get());
        font->getTextExtent(core::stringw(L"Hello, world\r\nAVAV \x263a\x00e9"), core::vector2df(1.f, 2.f));
        font->getTextExtent(core::stringw(), core::vector2df());
        for (u32 i = 0; i < font->getGlyphCount() && i < 64; ++i) {
            const Glyph* glyph = font->getGlyph(static_cast<s32>(i));
            if (glyph)
                font->getPage(glyph->page);
        }
        font->getKerning(L'A', L'V');
    }
    loaded.reset();
    manager->clearCache();
    return 0;
}
