#pragma once
// A small fake font for the text tests: two page textures (the second holds
// 'x'), a null third page ('n') and a glyph on a page the font does not have
// ('q'). Letters advance 10 units (1 before, 8 wide, 1 after) and a space 5;
// every line is 20 high. A second font advances letters 20. No video driver
// and no files: the pages are made directly.
#include "engine/core/CNodeFactory.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/BitmapFont.h"
#include "engine/platform/graphics/TextureContent.h"
#include "engine/widgets/TextNode.h"

#include <gtest/gtest.h>
#include <irrlicht/ITexture.h>

namespace corvado {
namespace testing {

// A texture that exists: enough for a page material to be drawn.
class CFakeTexture : public video::ITexture {
public:
    explicit CFakeTexture(const core::dimension2du& textureSize) : video::ITexture("fake"), size(textureSize) {}
    void* lock(video::E_TEXTURE_LOCK_MODE, u32) override { return nullptr; }
    void unlock() override {}
    const core::dimension2du& getOriginalSize() const override { return size; }
    const core::dimension2du& getSize() const override { return size; }
    video::E_DRIVER_TYPE getDriverType() const override { return video::EDT_NULL; }
    video::ECOLOR_FORMAT getColorFormat() const override { return video::ECF_A8R8G8B8; }
    u32 getPitch() const override { return 0; }
    void regenerateMipMapLevels(void*) override {}

private:
    core::dimension2du size;
};

class CTextFixture : public ::testing::Test {
protected:
    CTextFixture()
    {
        CNodeFactory::Instance().registerNodeClass<TextNode>();
        page0 = makePage("page0.png", core::dimension2du(64, 32));
        page1 = makePage("page1.png", core::dimension2du(128, 64));
        font = makeFont("fake.qfnt", 8.f);
        wideFont = makeFont("wide.qfnt", 18.f);
    }

    CSharedRef<AtlasTexture> makePage(const c8* name, const core::dimension2du& size)
    {
        CFakeTexture* texture = new CFakeTexture(size);
        CSharedRef<TextureContent> content(new TextureContent(CContentKey(manager.get(), name), name, texture, size));
        texture->drop();
        return CSharedRef<AtlasTexture>(new AtlasTexture(CContentKey(manager.get(), name), content.get(),
                                                         core::rectf(0, 0, 1, 1), core::vector2df(0, 0),
                                                         core::vector2df(0, 0)));
    }

    static Glyph glyphOn(s32 page, f32 left, f32 width, f32 beforeX, f32 afterX)
    {
        Glyph glyph;
        glyph.page = page;
        glyph.rect = core::rectf(left, 0, left + width, 16);
        glyph.before.set(beforeX, 2);
        glyph.after.set(afterX, 2);
        return glyph;
    }

    CSharedRef<BitmapFont> makeFont(const c8* name, f32 letterWidth)
    {
        CSharedRef<BitmapFont> made(new BitmapFont(CContentKey(manager.get(), name)));
        SFontTables tables;
        tables.addPage(page0.get());
        tables.addPage(page1.get());
        tables.addPage(nullptr);
        for (wchar_t ch = L'a'; ch <= L'z'; ++ch) {
            const s32 page = ch == L'x' ? 1 : ch == L'n' ? 2 : ch == L'q' ? 7 : 0;
            tables.addGlyph(ch, glyphOn(page, 2.f * f32(ch - L'a'), letterWidth, 1, 1));
        }
        tables.addGlyph(L' ', glyphOn(0, 60, 4, 0, 1));
        tables.setKerning(L'v', L'a', -3);
        made->setTables(tables);
        return made;
    }

    // A text node of the fake font, bounds width x height, left and top aligned.
    CSharedRef<TextNode> makeText(const wchar_t* text, f32 width = 100.f, f32 height = 100.f)
    {
        CSharedRef<TextNode> node(new TextNode(CContentKey(manager.get(), "text"), nullptr, nullptr));
        node->setBounds(core::vector3df(width, height, 0));
        node->setFont(font.get());
        node->setText(text);
        return node;
    }

    // The left edge of a quad without its half-unit widening.
    static f32 quadLeft(const TextNode& node, u32 quad) { return node.getQuads()[quad].vertices[0].Pos.X + 0.5f; }
    static f32 quadTop(const TextNode& node, u32 quad) { return node.getQuads()[quad].vertices[0].Pos.Y + 0.5f; }

    CSharedRef<CContentManager> manager{new CContentManager(nullptr, nullptr, nullptr)};
    CSharedRef<AtlasTexture> page0;
    CSharedRef<AtlasTexture> page1;
    CSharedRef<BitmapFont> font;
    CSharedRef<BitmapFont> wideFont;
};

} // namespace testing
} // namespace corvado
