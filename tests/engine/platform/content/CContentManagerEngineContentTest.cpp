// The content manager with the engine's own processors: how images, scene
// documents, atlas collections and textures come out of its cache.
#include "engine/platform/content/CContentManager.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/graphics/ImageContent.h"
#include "tests/engine/platform/graphics/TextureContentSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvado {
namespace testing {
namespace {

// Notes, whenever it has been loaded or cloned, the folder its content
// manager resolves names against and what a relative name becomes there.
class FolderProbeNode : public TNodeClass<FolderProbeNode, BaseNode, ENT_GAME + 901> {
public:
    struct SSeen {
        std::string folder;
        std::string resolved;
    };
    // Matches the Type attribute in the scene text of the folder test below.
    static const wchar_t* staticClassName() { return L"FolderProbeNode"; }
    FolderProbeNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
    // Resolves the name at the moment of the call, so each note captures the folder stack as it
    // stood then. A node whose key leads to no manager leaves no note.
    void onLoaded() override
    {
        if (CContentManager* manager = CContentManager::fromKey(getContentKey()))
            seen().push_back(SSeen{manager->getCurrentFolder().c_str(), manager->makePath("pics/a.png").c_str()});
    }
    // One list for all probe nodes, since the test cannot reach the nodes of the cached document
    // directly. It outlives a single test, so the fixture empties it.
    static std::vector<SSeen>& seen()
    {
        static std::vector<SSeen> notes;
        return notes;
    }
};

// Googletest builds a new fixture for each test, so each one starts with the probe class
// registered and an empty list of notes.
class CContentManagerEngineContent : public CTextureContentFixture {
protected:
    CContentManagerEngineContent()
    {
        CNodeFactory::Instance().registerNodeClass<FolderProbeNode>();
        FolderProbeNode::seen().clear();
    }
};

TEST_F(CContentManagerEngineContent, AnImageAskedTwiceIsLoadedOnceAndShared)
{
    const std::string path = writePicture("pics/hero.png", 12, 8);
    CSharedRef<IContent> first = get("imag", path);
    ASSERT_TRUE(first);
    ASSERT_EQ(imageContentType, first->getContentType());
    EXPECT_EQ(2, first->getReferenceCount()); // the cache and this test
    CSharedRef<IContent> second = get("imag", path);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(3, first->getReferenceCount());
    // Two requests but one log line: the second was answered from the cache without reading the
    // file.
    EXPECT_EQ(1u, log.count("Loaded image"));
    EXPECT_EQ(core::dimension2du(12, 8), static_cast<ImageContent*>(first.get())->getImage()->getDimension());
}

TEST_F(CContentManagerEngineContent, ASceneDocumentGivesAClonePerRequestButTemplatesAreShared)
{
    // A plain scene root with one child; the child shows later that a clone copies the whole tree
    // and not just its root.
    const std::string scene = writeText("scenes/Main.qscn",
                                        "<SceneNode Type=\"BaseNode\"><Properties>"
                                        "<string Name=\"Name\" Value=\"Main\"/></Properties>"
                                        "<SceneNode Type=\"BaseNode\"/></SceneNode>");
    CSharedRef<IContent> first = get("snod", scene);
    CSharedRef<IContent> second = get("snod", scene);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    // The clone belongs to its caller alone. The cache keeps the prototype instead, which is a
    // third object beside the two clones.
    EXPECT_EQ(1, first->getReferenceCount());
    IContent* prototype = cached("snod", scene);
    ASSERT_NE(nullptr, prototype);
    EXPECT_NE(prototype, first.get());
    // Held by the cache alone: handing out clones leaves no reference on the prototype.
    EXPECT_EQ(1, prototype->getReferenceCount());
    const BaseNode* tree = static_cast<BaseNode*>(second.get());
    EXPECT_EQ(core::stringc("Main"), tree->getName().getString());
    EXPECT_EQ(1u, tree->getChildCount());
    EXPECT_EQ(1u, log.count("Loaded scene node"));

    // With a template collection as the root, the same content type is shared instead of cloned,
    // so both requests and the cache give one object.
    const std::string templates = writeText("scenes/Templates.qscn",
                                            "<SceneNode Type=\"TemplateCollectionNode\">"
                                            "<SceneNode Type=\"BaseNode\"><Properties>"
                                            "<string Name=\"Name\" Value=\"Panel\"/></Properties></SceneNode>"
                                            "</SceneNode>");
    CSharedRef<IContent> collection = get("snod", templates);
    CSharedRef<IContent> again = get("snod", templates);
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection.get(), again.get());
    EXPECT_EQ(collection.get(), cached("snod", templates));
    // The cache, collection and again hold one reference each.
    EXPECT_EQ(3, collection->getReferenceCount());
    EXPECT_EQ(1u, static_cast<TemplateCollectionNode*>(collection.get())->getTemplateCount());
}

TEST_F(CContentManagerEngineContent, AnAtlasCollectionIsReadAnewOnEveryRequest)
{
    // The collection names its sheet relative to its own file, so the picture has to lie in the
    // same folder before the first request.
    writePicture("atlases/sheet.png", 16, 16);
    const std::string path = writeText("atlases/Sheet.xml", "<AtlasTextureCollection><a f=\"sheet.png\"/>"
                                                            "<t n=\"door.png\" r=\"0,0,8,8\"/>"
                                                            "</AtlasTextureCollection>");
    CSharedRef<IContent> first = get("atxc", path);
    CSharedRef<IContent> second = get("atxc", path);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(1, first->getReferenceCount());
    // The collection itself never enters the cache, which is why the file is read and logged twice
    // and the caller's reference is the sole one.
    EXPECT_EQ(nullptr, cached("atxc", path));
    EXPECT_EQ(2u, log.count("Loaded atlas texture collection"));
    // Its frames are cached content of their own.
    EXPECT_NE(nullptr, cached("atex", "door.png"));
}

TEST_F(CContentManagerEngineContent, RelativeNamesResolveAgainstADocumentOnlyWhileItLoads)
{
    const std::string scene = writeText("scenes/menu/Main.qscn", "<SceneNode Type=\"FolderProbeNode\">"
                                                                 "<SceneNode Type=\"FolderProbeNode\"/>"
                                                                 "</SceneNode>");
    CSharedRef<IContent> tree = get("snod", scene);
    ASSERT_TRUE(tree);
    // The probe asks for pics/a.png; seen from scenes/menu/Main.qscn that lies under scenes/menu.
    // The picture need not exist, as only the name is worked out.
    const std::string inFolder = folder.at("scenes/menu/pics/a.png").c_str();
    // Child and root while loading, then the clone handed out afterwards.
    const std::vector<FolderProbeNode::SSeen>& seen = FolderProbeNode::seen();
    // Two nodes in the document, each noted once when loaded and once when cloned, give four
    // notes.
    ASSERT_EQ(4u, seen.size());
    // During the load the document is on top of the folder stack, for the child as well as for the
    // root.
    for (u32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scene, seen[i].folder);
        EXPECT_EQ(inFolder, seen[i].resolved);
    }
    // The clone is made after the document has left the stack, so a relative name stays as it is.
    // A node that resolves names in onLoaded gets a different answer here than during the load.
    for (u32 i = 2; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ("", seen[i].folder);
        EXPECT_EQ("pics/a.png", seen[i].resolved);
    }
    EXPECT_EQ(core::stringc(), manager->getCurrentFolder());
    EXPECT_EQ(core::stringc("pics/a.png"), manager->makePath("pics/a.png"));
}

TEST_F(CContentManagerEngineContent, ASaveNoProcessorCanMakeLeavesTheFileAsItWas)
{
    const std::string picture = writePicture("pics/hero.png", 4, 4);
    CSharedRef<IContent> texture = get("itex", picture);
    ASSERT_TRUE(texture);
    // Known old text in the target makes any opening for writing visible, even one that leaves the
    // file empty.
    const std::string target = writeText("saved/hero.tex", "precious");
    EXPECT_FALSE(manager->saveContent(textureContentType, texture.get(), target.c_str(), 0));
    EXPECT_EQ("precious", folder.read("saved/hero.tex"));

    // The image writer refuses PCX after its message.
    CSharedRef<IContent> image = get("imag", picture);
    const std::string pcx = writeText("saved/hero.pcx", "old pcx");
    EXPECT_FALSE(manager->saveContent(imageContentType, image.get(), pcx.c_str(), 0));
    EXPECT_EQ("old pcx", folder.read("saved/hero.pcx"));
}

// An image saved by the manager reads back as the same picture, in the
// format of its name; what no writer can make leaves the file as it was.
TEST_F(CContentManagerEngineContent, SaveImageWritesTheFormatOfTheName)
{
    const std::string picture = writePicture("pics/hero.png", 6, 3);
    CSharedRef<IContent> image = get("imag", picture);
    ASSERT_TRUE(image);
    ImageContent* content = static_cast<ImageContent*>(image.get());
    // The ending of the name picks the format; the PCX row is refused and must return false.
    const struct {
        const char* name;
        bool saved;
    } cases[] = {{"saved/copy.png", true}, {"saved/copy.jpg", true}, {"saved/copy.pcx", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The target exists beforehand in each row, so a good save has to replace it and a refused
        // one has to leave "old" in place.
        const std::string target = writeText(c.name, "old");
        EXPECT_EQ(c.saved, manager->saveImage(content, target.c_str(), 90));
        if (!c.saved) {
            EXPECT_EQ("old", folder.read(c.name));
            continue;
        }
        // Emptying the cache makes the next request read the file just written. The local
        // reference keeps the source image alive for the rows that follow.
        manager->clearCache();
        CSharedRef<IContent> back = get("imag", target);
        ASSERT_TRUE(back);
        video::IImage* read = static_cast<ImageContent*>(back.get())->getImage();
        EXPECT_EQ(core::dimension2du(6, 3), read->getDimension());
        const video::SColor pixel = read->getPixel(2, 1);
        // JPEG loses some precision, so the channels may be off by up to 4.
        EXPECT_NEAR(10, static_cast<int>(pixel.getRed()), 4);
        EXPECT_NEAR(30, static_cast<int>(pixel.getBlue()), 4);
    }
    // A null image is refused with false instead of being written.
    EXPECT_FALSE(manager->saveImage(nullptr, folder.at("saved/none.png"), 0));
}

TEST_F(CContentManagerEngineContent, TexturesComeBackAfterADriverChangeAlsoWhenTheirImageWasSwept)
{
    const std::string path = writePicture("pics/hero.png", 20, 10);
    CSharedRef<IContent> atlas = get("atex", path);
    ASSERT_TRUE(atlas);
    // A plain pointer without a reference of its own; the atlas texture has to stay held while it
    // is used.
    const TextureContent* content = static_cast<AtlasTexture*>(atlas.get())->getTextureContent();
    get("imag", path); // cached, then held by the cache alone
    ASSERT_NE(nullptr, cached("imag", path));
    // The image goes because nothing but the cache holds it, while the texture stays since the
    // atlas texture still uses it. The later driver change then has no cached image to start from.
    manager->sweepCache();
    EXPECT_EQ(nullptr, cached("imag", path));
    EXPECT_EQ(content, cached("itex", path));

    // Losing the driver empties the texture content but keeps the object. The new driver fills
    // that same object again, so the atlas texture needs no change and stays cached.
    loseDriver();
    EXPECT_EQ(nullptr, content->getTexture());
    gainDriver(driver);
    EXPECT_NE(nullptr, content->getTexture());
    EXPECT_EQ(core::dimension2du(20, 10), content->getImageSize());
    EXPECT_EQ(atlas.get(), cached("atex", path));
}

// A screen keeps its pictures through a cache clear; a driver change must
// make their textures again all the same.
TEST_F(CContentManagerEngineContent, TexturesHeldOutsideTheCacheComeBackAfterADriverChange)
{
    const std::string hero = writePicture("pics/hero.png", 20, 10);
    const std::string logo = writePicture("pics/logo.png", 8, 4);
    CSharedRef<IContent> heroAtlas = get("atex", hero);
    CSharedRef<IContent> logoAtlas = get("atex", logo);
    ASSERT_TRUE(heroAtlas && logoAtlas);
    // Takes both textures out of the cache while heroAtlas and logoAtlas keep them alive, so a
    // search through the cache alone would miss them at the driver change.
    manager->clearCache();
    ASSERT_EQ(nullptr, cached("itex", hero));
    const std::string kept = writePicture("pics/kept.png", 6, 6);
    CSharedRef<IContent> keptAtlas = get("atex", kept); // cached, beside the two that are not
    ASSERT_TRUE(keptAtlas);

    loseDriver();
    // The loop goes over pointers because a list of the references themselves would copy them and
    // raise their counts.
    for (const CSharedRef<IContent>* held : {&heroAtlas, &logoAtlas, &keptAtlas})
        EXPECT_EQ(nullptr, static_cast<AtlasTexture*>(held->get())->getTextureContent()->getTexture());
    gainDriver(driver);
    const TextureContent* heroTexture = static_cast<AtlasTexture*>(heroAtlas.get())->getTextureContent();
    ASSERT_NE(nullptr, heroTexture->getTexture());
    // The size is that of the picture file again, 20 by 10.
    EXPECT_EQ(core::dimension2du(20, 10), heroTexture->getImageSize());
    EXPECT_NE(nullptr, static_cast<AtlasTexture*>(logoAtlas.get())->getTextureContent()->getTexture());
    EXPECT_NE(nullptr, static_cast<AtlasTexture*>(keptAtlas.get())->getTextureContent()->getTexture());
    // Made again from the file: the image is back in the cache.
    EXPECT_NE(nullptr, cached("imag", hero));
}

} // namespace
} // namespace testing
} // namespace corvado
