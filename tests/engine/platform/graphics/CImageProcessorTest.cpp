/*
 * Checks how image files become cached image contents and how such contents are written back to
 * files. Most calls go through the content manager with the "imag" type, so the cache, the
 * processor and the log are exercised together; the last test also calls a processor directly.
 * Pictures are written to the fixture's folder first, then loaded, and the result is judged by its
 * pixels, its size and the log lines. Saved files are loaded again, since that shows the writer
 * produced something readable.
 */
#include "engine/platform/graphics/CImageProcessor.h"

#include "engine/platform/graphics/ImageContent.h"
#include "tests/engine/platform/graphics/TextureContentSupport.h"

#include <gtest/gtest.h>

namespace corvado {
namespace testing {
namespace {

class CImageProcessorTest : public CTextureContentFixture {
protected:
    // Compares the content type before the cast and gives null for an empty reference or another
    // type, so tests can assert on the result instead of casting blindly.
    ImageContent* image(const CSharedRef<IContent>& content)
    {
        return content && content->getContentType() == imageContentType ? static_cast<ImageContent*>(content.get())
                                                                          : nullptr;
    }
};

TEST_F(CImageProcessorTest, LoadsAPictureAsSharedImageContent)
{
    const std::string path = writePicture("hero.png", 6, 3);
    CSharedRef<IContent> loaded = get("imag", path);
    ImageContent* content = image(loaded);
    ASSERT_NE(nullptr, content);
    EXPECT_EQ(ECF_SHARED, content->getContentFlags());
    // A shared content has no copies: clone gives null, and users hold the cached object itself.
    EXPECT_EQ(nullptr, content->clone());
    EXPECT_EQ(core::stringc(path.c_str()), content->getContentKey().getName());
    EXPECT_EQ(video::SColor(255, 10, 20, 30), content->getImage()->getPixel(5, 2));
    // Asserting one such line first guarantees that the loop below really checks something.
    ASSERT_EQ(1u, log.count("Loaded image"));
    for (const SLogLine& line : log.lines)
        if (line.text == "Loaded image") {
            EXPECT_EQ(0, line.level);
            EXPECT_EQ(path, line.hint);
        }
}

TEST_F(CImageProcessorTest, AFileNoLoaderReadsGivesNullWithAWarning)
{
    const std::string path = writeText("broken.png", "this is no picture");
    EXPECT_FALSE(get("imag", path));
    // The failure is not cached either, so no broken entry stays under this key.
    EXPECT_EQ(nullptr, cached("imag", path));
    ASSERT_EQ(1u, log.count("Can't load image"));
    for (const SLogLine& line : log.lines)
        if (line.text == "Can't load image") {
            EXPECT_EQ(1, line.level);
            EXPECT_EQ(path, line.hint);
        }
    EXPECT_EQ(0u, log.count("Loaded image"));
}

TEST_F(CImageProcessorTest, SavesWithTheWriterOfTheFileExtension)
{
    const std::string source = writePicture("hero.png", 7, 5);
    CSharedRef<IContent> loaded = get("imag", source);
    ASSERT_TRUE(image(loaded));
    // The rows cover three extensions, JPEG with quality 0 and 40, and a TGA given 1000, which
    // must not make the save fail.
    const struct {
        const char* name;
        u32 quality;
    } cases[] = {{"copy.bmp", 0}, {"copy.jpg", 0}, {"copy2.jpg", 40}, {"copy.tga", 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = folder.at(std::string("out/") + c.name).c_str();
        folder.write(std::string("out/") + c.name, "");
        ASSERT_TRUE(manager->saveContent(imageContentType, loaded.get(), target.c_str(), c.quality));
        // The target has another path than the source, so this reads the saved file. Only the size
        // is compared, because JPEG does not keep exact pixels.
        CSharedRef<IContent> back = get("imag", target);
        ASSERT_TRUE(image(back));
        EXPECT_EQ(core::dimension2du(7, 5), image(back)->getImage()->getDimension());
    }
}

TEST_F(CImageProcessorTest, RefusesToSaveWhatIsNoImage)
{
    const std::string source = writePicture("hero.png", 4, 4);
    CSharedRef<IContent> texture = get("itex", source);
    ASSERT_TRUE(texture);
    CImageProcessor processor;
    // The other arguments are null as well: the refusal must come before they are needed.
    EXPECT_FALSE(processor.save(manager.get(), texture.get(), nullptr, 0));
    EXPECT_FALSE(processor.save(manager.get(), nullptr, nullptr, 0));
    EXPECT_EQ(nullptr, processor.load(manager.get(), nullptr, CContentKey()));
    // A refused save must leave an existing file as it was; opening the target for writing before
    // checking the content would already have emptied it.
    const std::string target = writeText("out/kept.png", "kept");
    EXPECT_FALSE(manager->saveContent(imageContentType, texture.get(), target.c_str(), 0));
    EXPECT_EQ("kept", folder.read("out/kept.png"));
}

} // namespace
} // namespace testing
} // namespace corvado
