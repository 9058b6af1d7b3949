/*
 * Writes small font documents and page pictures to a test folder, loads them as fonts and checks
 * what is read, shared, refused and logged. A load resolves page names from the document's own
 * folder, collects glyphs and kerning pairs, and gives a font only if the document is whole and
 * leaves at least one glyph. The last test drives a processor directly with driver events.
 */
#include "tests/engine/platform/graphics/FontTestSupport.h"

namespace corvado {
namespace testing {
namespace {

class CFontProcessorTest : public CFontFixture {};

TEST_F(CFontProcessorTest, FontIsLoadedOnceAndSharedWithItsPagesBesideTheDocument)
{
    writePicture("scenes/fonts/page0.png", 32, 32);
    writePicture("scenes/fonts/sub/page1.png", 32, 32);
    // Page names are relative to the font document, so "sub/page1.png" must be found in
    // scenes/fonts/sub and not below the root of the test folder.
    const std::string path = writeFont("scenes/fonts/arial.qfnt", "<Texture Filename=\"page0.png\"/>\n"
                                                                  "<Texture Filename=\"sub/page1.png\"/>\n" +
                                                                      glyph("a", "0,0,4,4", "0,0", "0,0", 1));
    IContentResolver* resolver = manager.get();
    BaseFont* font = resolver->getFont(path.c_str(), false);
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(fontContentType, font->getContentType());
    // One reference belongs to the cache and one to the caller. The second request adds a third,
    // and after both drops the cache's own is left.
    EXPECT_EQ(2, font->getReferenceCount());
    BaseFont* again = resolver->getFont(path.c_str(), false);
    EXPECT_EQ(font, again);
    EXPECT_EQ(3, font->getReferenceCount());
    EXPECT_EQ(1u, log.count("Loaded font"));
    EXPECT_EQ(core::stringc(path.c_str()), resolver->getContentName(font));

    ASSERT_EQ(2u, font->getPageCount());
    ASSERT_NE(nullptr, font->getPage(1));
    EXPECT_EQ(folder.at("scenes/fonts/sub/page1.png"), font->getPage(1)->getContentKey().getName());
    // The folder stack is back to its bottom entry after the load.
    EXPECT_EQ(1u, manager->getFolderDepth());

    resolver->dropContent(again);
    resolver->dropContent(font);
    EXPECT_EQ(1, font->getReferenceCount());
}

TEST_F(CFontProcessorTest, OtherFontTypesLoadNothingButAreLogged)
{
    const std::string path = writeFont("fonts/vector.qfnt", glyph("a", "0,0,4,4", "0,0", "0,0"), "TrueType");
    EXPECT_FALSE(loadFont(path));
    // The line is logged although no font comes back, so here it is no sign that a font exists.
    EXPECT_EQ(1u, log.count("Loaded font"));
}

TEST_F(CFontProcessorTest, RefusedDocumentsGiveNoFont)
{
    // The first two documents hold a good glyph before they break off. They are still refused, so
    // a cut document never gives a font with part of its glyphs.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"truncated", "<Font Type=\"Bitmap\"><c c=\"a\" r=\"0,0,4,4\"/>"},
        {"truncated in an unknown element", "<Font Type=\"Bitmap\"><c c=\"a\" r=\"0,0,4,4\"/><Unknown><b>"},
        {"bad settings", "<Font Type=\"Bitmap\"><Properties><float Name=\"OriginalSize\""},
        {"not xml", "\x01\x02garbage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeText(std::string("fonts/") + c.name + ".qfnt", c.text);
        EXPECT_FALSE(loadFont(path));
    }
}

// A font that could draw nothing is no font: random bytes, a document without
// its Font element, or one without a glyph (every glyph dropped counts) are
// each an error naming the file, and "Loaded font" is not said.
TEST_F(CFontProcessorTest, ADocumentWithoutAFontElementOrAGlyphIsAnErrorNamingIt)
{
    writePicture("fonts/page.png", 32, 32);
    // The random bytes carry an explicit length of 12. The glyph inside Fonts does not count
    // because its root has another name, and the 64x64 glyph is dropped because its page is 32x32.
    const struct {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"random bytes", std::string("\x9a\x01<\xff>&;\x7fqz\x03\x88", 12), "The font document holds no Font element"},
        {"another root", "<Fonts Type=\"Bitmap\"><c c=\"a\" r=\"0,0,4,4\"/></Fonts>",
         "The font document holds no Font element"},
        {"an empty font", "<Font Type=\"Bitmap\"/>", "The font holds no glyph"},
        {"pages only", "<Font Type=\"Bitmap\"><Texture Filename=\"page.png\"/></Font>", "The font holds no glyph"},
        {"glyphs off their page", "<Font Type=\"Bitmap\"><Texture Filename=\"page.png\"/>" +
                                      glyph("a", "0,0,64,64", "0,0", "0,0") + "</Font>",
         "The font holds no glyph"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeText(std::string("fonts/") + c.name + ".qfnt", c.text);
        // The capture is shared by the cases, so lines of the one before would spoil the counts.
        log.lines.clear();
        EXPECT_FALSE(loadFont(path));
        EXPECT_EQ(1u, log.count(c.error));
        EXPECT_EQ(0u, log.count("Loaded font"));
        for (const auto& line : log.lines) {
            if (line.text == c.error) {
                EXPECT_EQ(path, line.hint);
            }
        }
    }
}

TEST_F(CFontProcessorTest, ElementsReadAsTheDocumentsWriteThem)
{
    writePicture("fonts/page.png", 32, 32);
    // Numbers may be parted by commas, semicolons or spaces. The glyph element for "ab" defines
    // two characters with one rectangle.
    const std::string path = writeFont(
        "fonts/rules.qfnt",
        "<Properties><vector2d Name=\"GlobalKerning\" Value=\"1;2\"/><float Name=\"OriginalSize\" Value=\"28\"/>"
        "</Properties>\n<Texture Filename=\"page.png\"/>\n" +
            glyph("ab", "1;2;5;9", "1 2", "3") + glyph("a", "0,0,30,30", "0,0", "0,0") +
            "<Unknown><c c=\"z\" r=\"0,0,1,1\"/></Unknown>\n"
            "<k c=\"ab\" k=\"-3\"/><k c=\"ab\" k=\"-4\"/><k c=\"abc\" k=\"9\"/><k c=\"b\" k=\"9\"/>\n" +
            glyph("", "0,0,2,2", "0,0", "0,0"));
    CSharedRef<BaseFont> font = loadFont(path);
    ASSERT_TRUE(font);
    EXPECT_EQ(core::vector2df(1, 2), font->getGlobalKerning());
    EXPECT_FLOAT_EQ(28.f, font->getOriginalSize());
    // The first definition of a character wins; the later one is stored unused.
    ASSERT_EQ(3u, font->getGlyphCount());
    // The rectangle 1;2;5;9 gives a width of 5 - 1 = 4 and a height of 9 - 2 = 7. Had the later
    // "a" won, both would be 30.
    const Glyph* a = font->findGlyph(L'a');
    ASSERT_EQ(font->getGlyph(0), a);
    EXPECT_EQ(core::rectf(1, 2, 5, 9), a->rect);
    EXPECT_FLOAT_EQ(4.f, a->width);
    EXPECT_FLOAT_EQ(7.f, a->height);
    EXPECT_EQ(core::vector2df(1, 2), a->before);
    // Missing numbers are 0.
    EXPECT_EQ(core::vector2df(3, 0), a->after);
    // Elements inside unknown ones are not glyphs.
    EXPECT_EQ(0, font->getGlyphIndex(L'z'));
    // A later pair overwrites; pairs of other lengths are ignored.
    EXPECT_EQ(-4, font->getKerning(L'a', L'b'));
    // The pair "bc" occurs only inside "abc", which has three characters and so sets no kerning.
    EXPECT_EQ(0, font->getKerning(L'b', L'c'));
}

TEST_F(CFontProcessorTest, SavesNothingAndFollowsTheVideoDriver)
{
    IContentProcessor* processor = processors->getProcessor(fontContentType);
    ASSERT_NE(nullptr, processor);
    EXPECT_EQ(fontContentType, processor->getContentType());
    EXPECT_EQ(0, processor->getPriority());
    // A processor of its own takes the events here, so the registered one and its driver stay as
    // they are.
    CFontProcessor own(files.get(), driver);
    EXPECT_FALSE(own.save(manager.get(), nullptr, nullptr, 0));
    EXPECT_EQ(driver, own.getVideoDriver());
    CEventVideoDriverDestroyed* lost = new CEventVideoDriverDestroyed();
    EXPECT_FALSE(own.handleMessage(lost));
    lost->drop();
    // The driver pointer must be cleared on this event, since the driver it names is going away.
    // The created event then supplies the one to use.
    EXPECT_EQ(nullptr, own.getVideoDriver());
    CEventVideoDriverCreated* gained = new CEventVideoDriverCreated(driver);
    EXPECT_FALSE(own.handleMessage(gained));
    gained->drop();
    EXPECT_EQ(driver, own.getVideoDriver());
}

} // namespace
} // namespace testing
} // namespace corvado
