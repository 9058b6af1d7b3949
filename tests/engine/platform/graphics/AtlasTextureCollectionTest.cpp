/*
 * Writes small XML atlas documents beside one image, reads them through the content manager and
 * checks the frames they leave in the cache and the lines they log. The fixture's load wraps frame
 * elements in a complete document and gives the collection or null, while frame asks the cache for
 * a frame by name, so a null there means that no such frame was made. Tests that need several
 * images or a damaged document write the whole text themselves.
 */
#include "engine/platform/graphics/AtlasTextureCollection.h"

#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/TextureContent.h"
#include "tests/engine/platform/graphics/TextureContentSupport.h"

namespace corvado {
namespace testing {
namespace {

class AtlasTextureCollectionTest : public CTextureContentFixture {
protected:
    // Width and height differ, so a rectangle divided by the wrong side gives a wrong result in
    // the tests below.
    AtlasTextureCollectionTest() { writePicture("atlases/sheet.png", 100, 200); }

    // A collection document in atlases/ over sheet.png, with frames.
    CSharedRef<AtlasTextureCollection> load(const std::string& frames, const std::string& name = "set.xml")
    {
        const std::string path = writeText("atlases/" + name, "<AtlasTextureCollection>\n<a f=\"sheet.png\"/>\n" +
                                                                  frames + "\n</AtlasTextureCollection>\n");
        CSharedRef<IContent> loaded = get("atxc", path);
        // The type is checked before the static_cast, which would not notice content of another
        // type.
        if (!loaded || loaded->getContentType() != atlasTextureCollectionContentType)
            return CSharedRef<AtlasTextureCollection>();
        // The local reference ends with this method, so the returned one has to hold the
        // collection by itself.
        return CSharedRef<AtlasTextureCollection>::share(static_cast<AtlasTextureCollection*>(loaded.get()));
    }

    AtlasTexture* frame(const char* name) { return static_cast<AtlasTexture*>(cached("atex", name)); }
};

// Compares edge by edge, so that a failure names the edge, and allows the small rounding errors of
// dividing pixels by the image size.
void expectRect(const core::rectf& expected, const core::rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.UpperLeftCorner.X, actual.UpperLeftCorner.X);
    EXPECT_FLOAT_EQ(expected.UpperLeftCorner.Y, actual.UpperLeftCorner.Y);
    EXPECT_FLOAT_EQ(expected.LowerRightCorner.X, actual.LowerRightCorner.X);
    EXPECT_FLOAT_EQ(expected.LowerRightCorner.Y, actual.LowerRightCorner.Y);
}

TEST_F(AtlasTextureCollectionTest, FramesAreCachedByNameWithTheirRectanglesAndMargins)
{
    // The second frame leaves out i, b and a, and is still expected to be made.
    CSharedRef<AtlasTextureCollection> collection =
        load("<t n=\"door.png\" i=\"0\" r=\"10,20,30,60\" b=\"1.5,2\" a=\"3,-4\"/>\n<t n=\"wall.png\" r=\"0,0,100,200\"/>");
    ASSERT_TRUE(collection);
    ASSERT_EQ(1u, collection->getImageFiles().size());
    EXPECT_EQ(core::stringc("sheet.png"), collection->getImageFiles()[0]);
    ASSERT_EQ(2u, collection->getFrameCount());
    EXPECT_EQ(2u, log.count("Added atlas texture"));

    AtlasTexture* door = frame("door.png");
    ASSERT_NE(nullptr, door);
    EXPECT_EQ(door, collection->findFrame("door.png"));
    // Pixels divided by the image size: 10/100 and 20/200 give 0.1, 30/100 and 60/200 give 0.3.
    expectRect(core::rectf(0.1f, 0.1f, 0.3f, 0.3f), door->getUvRect());
    EXPECT_EQ(core::vector2df(1.5f, 2.f), door->getMarginBefore());
    EXPECT_EQ(core::vector2df(3.f, -4.f), door->getMarginAfter());
    // The frame refers to the texture content cached under the image's full path, not to a second
    // one of its own.
    EXPECT_EQ(cached("itex", folder.at("atlases/sheet.png").c_str()), door->getTextureContent());
    expectRect(core::rectf(0, 0, 1, 1), frame("wall.png")->getUvRect());

    // The frames outlive the collection in the cache and answer lookups by path.
    collection.reset();
    EXPECT_EQ(door, get("atex", "door.png").get());
}

TEST_F(AtlasTextureCollectionTest, RectanglesAreCheckedAgainstTheImage)
{
    // An empty rectangle or "none" gives a zero rectangle without a warning. A reversed one, such
    // as 5 to 2, is replaced by the whole image with a warning. One that leaves the 100 by 200
    // image, by a negative edge, by a single pixel or by a number too long for 32 bits, makes no
    // frame and warns once.
    const struct {
        const char* r;
        bool made;
        core::rectf uv;
        size_t warnings;
    } cases[] = {
        {"10,20,30,60", true, core::rectf(0.1f, 0.1f, 0.3f, 0.3f), 0},
        {"", true, core::rectf(0, 0, 0, 0), 0},
        {"none", true, core::rectf(0, 0, 0, 0), 0},
        {"5,5,2,9", true, core::rectf(0, 0, 1, 1), 1},
        {"-5,0,10,10", false, core::rectf(), 1},
        {"0,0,101,10", false, core::rectf(), 1},
        {"0,0,10,201", false, core::rectf(), 1},
        {"0,0,99999999999999999999,10", false, core::rectf(), 1},
    };
    u32 n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        log.lines.clear();
        // Each case needs a frame name of its own, because the cache keeps the first frame of a
        // name and a later case would find that one.
        const std::string name = "frame" + std::to_string(n) + ".png";
        const std::string document = "set" + std::to_string(n++) + ".xml";
        CSharedRef<AtlasTextureCollection> collection =
            load("<t n=\"" + name + "\" r=\"" + c.r + "\"/>", document);
        // A refused frame does not fail its document; the collection still loads.
        ASSERT_TRUE(collection);
        AtlasTexture* made = frame(name.c_str());
        EXPECT_EQ(c.made, made != nullptr);
        if (made)
            expectRect(c.uv, made->getUvRect());
        // Counts the lines of level 1, which are the warnings here; each comparison adds 0 or 1.
        size_t warnings = 0;
        for (const SLogLine& line : log.lines)
            warnings += line.level == 1;
        EXPECT_EQ(c.warnings, warnings);
        EXPECT_EQ(0u, log.errors());
    }
}

TEST_F(AtlasTextureCollectionTest, FramesWithoutANameOrAnImageAreSkipped)
{
    // The order of the elements matters. late.png asks for image 2 when two images are listed, so
    // it is skipped, while ok.png asks for the same index after the third a element and is made.
    const std::string path = writeText("atlases/skips.xml",
                                       "<AtlasTextureCollection><a f=\"sheet.png\"/><a f=\"missing.png\"/>"
                                       "<t n=\"\" r=\"0,0,1,1\"/>"
                                       "<t n=\"neg.png\" i=\"-1\" r=\"0,0,1,1\"/>"
                                       "<t n=\"late.png\" i=\"2\" r=\"0,0,1,1\"/>"
                                       "<t n=\"gone.png\" i=\"1\" r=\"0,0,1,1\"/>"
                                       "<a f=\"sheet.png\"/>"
                                       "<t n=\"ok.png\" i=\"2\" r=\"0,0,1,1\"/>"
                                       "</AtlasTextureCollection>");
    CSharedRef<IContent> loaded = get("atxc", path);
    ASSERT_TRUE(loaded);
    AtlasTextureCollection* collection = static_cast<AtlasTextureCollection*>(loaded.get());
    // The image that is missing and the one listed twice each keep a place, so the indexes of the
    // images after them do not shift.
    EXPECT_EQ(3u, collection->getImageFiles().size());
    ASSERT_EQ(1u, collection->getFrameCount());
    EXPECT_EQ(collection->getFrame(0), frame("ok.png"));
    EXPECT_EQ(nullptr, frame("neg.png"));
    EXPECT_EQ(nullptr, frame("late.png"));
    EXPECT_EQ(nullptr, frame("gone.png"));
}

// An image that does not load is tried once per collection, so that its
// fault is logged once however many frames lie on it.
TEST_F(AtlasTextureCollectionTest, AnImageThatDoesNotLoadIsTriedOnceForAllItsFrames)
{
    // The file exists but holds no image, so the failure comes from decoding and not from a
    // missing file.
    const std::string broken = writeText("atlases/broken.png", "not a picture");
    std::string frames;
    for (int i = 0; i < 5; ++i)
        frames += "<t n=\"f" + std::to_string(i) + ".png\" i=\"1\" r=\"0,0,1,1\"/>";
    const std::string path = writeText("atlases/five.xml", "<AtlasTextureCollection><a f=\"sheet.png\"/>"
                                                           "<a f=\"broken.png\"/>" + frames +
                                                           "<t n=\"ok.png\" i=\"0\" r=\"0,0,1,1\"/></AtlasTextureCollection>");
    log.lines.clear();
    EXPECT_TRUE(get("atxc", path));
    size_t aboutBroken = 0;
    // Lines about the broken image carry its path as their hint. Five frames ask for it, and one
    // line is expected.
    for (const auto& line : log.lines)
        aboutBroken += line.hint == broken;
    EXPECT_EQ(1u, aboutBroken);
    // The frame after the five failed ones lies on the other image and must still be made.
    EXPECT_NE(nullptr, frame("ok.png"));
    EXPECT_EQ(nullptr, frame("f0.png"));
}

TEST_F(AtlasTextureCollectionTest, MalformedDocumentsAreRefusedWithNothingCached)
{
    // The first document breaks off after a well-formed frame. A reader that cached frames as it
    // met them would leave cut.png behind, so nothing may reach the cache before the document is
    // known to be whole.
    const char* documents[] = {
        // cut off before the closing tag
        "<AtlasTextureCollection><a f=\"sheet.png\"/><t n=\"cut.png\" r=\"0,0,1,1\"/>",
        // no root element
        "<Other><a f=\"sheet.png\"/><t n=\"cut.png\" r=\"0,0,1,1\"/></Other>",
        // not XML
        "\x01\x02<<<>>",
        "",
    };
    u32 n = 0;
    for (const char* text : documents) {
        SCOPED_TRACE(n);
        log.lines.clear();
        const std::string path = writeText("atlases/bad" + std::to_string(n++) + ".xml", text);
        EXPECT_FALSE(get("atxc", path));
        EXPECT_EQ(nullptr, frame("cut.png"));
        EXPECT_EQ(0u, log.count("Added atlas texture"));
    }
}

TEST_F(AtlasTextureCollectionTest, TooManyFramesAreRefused)
{
    std::string frames;
    // The loop includes maxFrames itself, so there is one element too many even before last.png.
    // The elements have no name and would make no frame, which shows that the limit counts
    // elements listed and not frames made.
    for (u32 i = 0; i <= AtlasTextureCollection::maxFrames; ++i)
        frames += "<t/>";
    frames += "<t n=\"last.png\" r=\"0,0,1,1\"/>";
    EXPECT_FALSE(load(frames));
    EXPECT_EQ(nullptr, frame("last.png"));
    EXPECT_EQ(1u, log.count("Atlas texture collection lists too many frames"));
}

TEST_F(AtlasTextureCollectionTest, ReadingTwiceKeepsTheFirstCachedFrame)
{
    // Both calls write the same set.xml, the second over the first, and each read gives a
    // collection of its own.
    CSharedRef<AtlasTextureCollection> first = load("<t n=\"door.png\" r=\"0,0,10,10\"/>");
    CSharedRef<AtlasTextureCollection> second = load("<t n=\"door.png\" r=\"0,0,20,20\"/>");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(1u, log.count("Added atlas texture"));
    EXPECT_EQ(first->getFrame(0), frame("door.png"));
    ASSERT_EQ(1u, second->getFrameCount());
    // The second collection keeps its own door.png, which stays out of the cache, so its frame and
    // the cached one are different objects.
    EXPECT_NE(second->getFrame(0), frame("door.png"));
}

TEST_F(AtlasTextureCollectionTest, ASavedCollectionReadsBackWithEveryFrame)
{
    CSharedRef<AtlasTextureCollection> collection =
        load("<t n=\"door.png\" i=\"0\" r=\"10,20,30,60\" b=\"1.5,2\" a=\"3,-4\"/>\n"
             "<t n=\"whole.png\" r=\"5,5,2,9\"/>");
    ASSERT_TRUE(collection);
    ASSERT_EQ(2u, collection->getFrameCount());
    // Saved in the same folder as the image, so that the relative name sheet.png still leads to
    // it.
    const std::string saved = folder.at("atlases/saved.xml").c_str();
    ASSERT_TRUE(manager->saveContent(atlasTextureCollectionContentType, collection.get(), saved.c_str(), 0));
    const std::string text = folder.read("atlases/saved.xml");
    // The saved text has the long attribute names Index and Filename where the loaded one had i
    // and f; reading it back below shows that the reader takes both forms.
    EXPECT_NE(std::string::npos, text.find("Index=\"0\"")) << text;
    EXPECT_NE(std::string::npos, text.find("Filename=\"sheet.png\"")) << text;

    CSharedRef<IContent> back = get("atxc", saved);
    ASSERT_TRUE(back);
    const AtlasTextureCollection* reread = static_cast<AtlasTextureCollection*>(back.get());
    ASSERT_EQ(1u, reread->getImageFiles().size());
    EXPECT_EQ(core::stringc("sheet.png"), reread->getImageFiles()[0]);
    ASSERT_EQ(2u, reread->getFrameCount());
    // Frame 1 was loaded from the reversed rectangle 5,5,2,9, so it checks that the replaced
    // rectangle survives saving and not the text first read.
    for (u32 i = 0; i < 2; ++i) {
        const AtlasTexture* before = collection->getFrame(i);
        const AtlasTexture* after = reread->getFrame(i);
        SCOPED_TRACE(before->getContentKey().getName().c_str());
        EXPECT_EQ(before->getContentKey().getName(), after->getContentKey().getName());
        EXPECT_EQ(before->getTextureContent(), after->getTextureContent());
        EXPECT_EQ(before->getUvRect(), after->getUvRect()) << "the repaired rectangle is written as used";
        EXPECT_EQ(before->getMarginBefore(), after->getMarginBefore());
        EXPECT_EQ(before->getMarginAfter(), after->getMarginAfter());
    }
}

TEST_F(AtlasTextureCollectionTest, OnlyTheDriverHoldingProcessorsFollowDriverMessages)
{
    CSharedRef<IContentProcessor> textures(new CTextureProcessor(driver));
    CSharedRef<IContentProcessor> atlases(new CAtlasTextureProcessor(driver));
    // This processor is built without the driver, and it is the one that refuses the EEC_SYSTEM
    // category.
    CSharedRef<IContentProcessor> collections(new CAtlasTextureCollectionProcessor(files.get()));
    EXPECT_EQ(1, textures->getPriority());
    EXPECT_EQ(0, atlases->getPriority());
    EXPECT_TRUE(textures->acceptsCategory(EEC_SYSTEM));
    EXPECT_TRUE(atlases->acceptsCategory(EEC_SYSTEM));
    EXPECT_FALSE(collections->acceptsCategory(EEC_SYSTEM));
    EXPECT_EQ(atlasTextureCollectionContentType, collections->getContentType());
}

} // namespace
} // namespace testing
} // namespace corvado
