/*
 * Checks how scene documents become node trees and go back to files, mostly through the content
 * manager. The tests write a document under the fixture's folder, load it by type code and path,
 * and look at the node, the cache, the log and the folder stack. The save tests hand content back
 * to the manager and read the target file afterwards. The last one also calls a processor
 * directly, because it is about null arguments.
 */
#include "engine/platform/content/CSceneNodeProcessor.h"

#include "engine/core/BaseNode.h"
#include "tests/engine/platform/graphics/TextureContentSupport.h"

#include <gtest/gtest.h>

namespace corvado {
namespace testing {
namespace {

class CSceneNodeProcessorTest : public CTextureContentFixture {
protected:
    // Gives null for no content and for content of another type; static_cast checks nothing at run
    // time, so the type code must be compared first. The pointer is borrowed, so keep the shared
    // reference as long as it is used.
    BaseNode* node(const CSharedRef<IContent>& content)
    {
        return content && content->getContentType() == sceneNodeContentType ? static_cast<BaseNode*>(content.get())
                                                                             : nullptr;
    }
};

TEST_F(CSceneNodeProcessorTest, IsTheEnginesProcessorOfSceneDocuments)
{
    IContentProcessor* processor = processors->getProcessor(sceneNodeContentType);
    ASSERT_NE(nullptr, processor);
    EXPECT_EQ(sceneNodeContentType, processor->getContentType());
    EXPECT_EQ(0, processor->getPriority());
    EXPECT_NE(nullptr, processors->getProcessor(makeContentType("imag")));
}

TEST_F(CSceneNodeProcessorTest, AnOverrideNobodyRegisteredFallsBackToTheType)
{
    const std::string path = writeText("scenes/A.qscn", "<SceneNode Type=\"BaseNode\" ClassOverride=\"NoSuchNode\">"
                                                        "<Properties><string Name=\"Name\" Value=\"A\"/></Properties>"
                                                        "</SceneNode>");
    CSharedRef<IContent> loaded = get("snod", path);
    ASSERT_NE(nullptr, node(loaded));
    EXPECT_EQ(0, node(loaded)->getType());
    EXPECT_EQ(core::stringc("A"), node(loaded)->getName().getString());
    EXPECT_EQ(core::stringc(path.c_str()), node(loaded)->getContentKey().getName());
}

TEST_F(CSceneNodeProcessorTest, AMalformedDocumentGivesNullAndLeavesTheFolderStackAsItWas)
{
    const char* const documents[] = {
        "<SceneNode Type=\"BaseNode\"><SceneNode Type=\"BaseNode\">", // truncated
        "<Nothing/>",                                                // no SceneNode
        "<SceneNode Type=\"NoSuchNode\"/>",                          // unknown class
        "",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        log.lines.clear();
        const std::string path = writeText("bad.qscn", text);
        // Each round reuses the path bad.qscn, so an entry left in the cache could answer in place
        // of the new text.
        manager->clearCache();
        EXPECT_FALSE(get("snod", path));
        EXPECT_EQ(nullptr, cached("snod", path));
        // One folder is the resting depth. A load that pushed the document's folder and returned
        // early without popping it would leave 2 here, and later relative names would resolve
        // against the wrong folder.
        EXPECT_EQ(1u, manager->getFolderDepth());
        // The load is reported whatever it gave; the reader said what was wrong.
        EXPECT_EQ(1u, log.count("Loaded scene node"));
    }
}

TEST_F(CSceneNodeProcessorTest, SavesATreeThatLoadsBackTheSame)
{
    const std::string path = writeText("scenes/Main.qscn",
                                       "<SceneNode Type=\"BaseNode\"><Properties>"
                                       "<string Name=\"Name\" Value=\"Main\"/>"
                                       "<vector3d Name=\"Position\" Value=\"1;2;3\"/></Properties>"
                                       "<SceneNode Type=\"BaseNode\"><Properties>"
                                       "<string Name=\"Name\" Value=\"Child\"/></Properties></SceneNode>"
                                       "</SceneNode>");
    CSharedRef<IContent> loaded = get("snod", path);
    ASSERT_NE(nullptr, node(loaded));
    const std::string target = folder.at("saved/Main.qscn").c_str();
    // The target starts out empty, and an empty document loads as null, so a save that reported
    // success without writing is caught when the file is read back.
    folder.write("saved/Main.qscn", "");
    ASSERT_TRUE(manager->saveContent(sceneNodeContentType, loaded.get(), target.c_str(), 0));
    EXPECT_EQ(1u, manager->getFolderDepth());

    CSharedRef<IContent> back = get("snod", target);
    ASSERT_NE(nullptr, node(back));
    EXPECT_EQ(core::stringc("Main"), node(back)->getName().getString());
    EXPECT_EQ(core::vector3df(1.f, 2.f, 3.f), node(back)->getPosition());
    ASSERT_EQ(1u, node(back)->getChildCount());
    EXPECT_EQ(core::stringc("Child"), node(back)->getChild(0)->getName().getString());
}

TEST_F(CSceneNodeProcessorTest, RefusesToSaveWhatIsNoNode)
{
    const std::string picture = writePicture("hero.png", 4, 4);
    CSharedRef<IContent> texture = get("itex", picture);
    ASSERT_TRUE(texture);
    const std::string target = writeText("kept.qscn", "kept");
    EXPECT_FALSE(manager->saveContent(sceneNodeContentType, texture.get(), target.c_str(), 0));
    // The refusal has to come before the target is replaced: the old text must survive.
    EXPECT_EQ("kept", folder.read("kept.qscn"));
    // Called without the manager's saveContent in between, the processor itself must answer null
    // content and a null file with false or null.
    CSceneNodeProcessor processor(files.get(), nullptr);
    EXPECT_FALSE(processor.save(manager.get(), nullptr, nullptr, 0));
    EXPECT_EQ(nullptr, processor.load(manager.get(), nullptr, CContentKey()));
}

} // namespace
} // namespace testing
} // namespace corvado
