// Names that documents give for files, as a hostile document gives them: an
// absolute path and a climb above the assets. Every reader that takes such a
// name (images, sounds, scene documents, configurations, paths, hint paths,
// logos) opens nothing outside the assets, although a readable file stands
// there, and the refusal is one line.
#include "engine/core/BaseNode.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/platform/files/CFileSystem.h"
#include "engine/platform/files/FilePaths.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/graphics/CImagePrefetch.h"
#include "game/app/GLogosList.h"
#include "game/minigames/GHiddenObjects.h"
#include "game/model/GXmlReading.h"
#include "game/nodes/GLevelPaths.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;
using corvado::testing::CLogCapture;
using corvado::testing::CTempFolder;

// Both tests count this text in the captured log, so it has to match the logged wording: exactly
// one line for a hostile name, none for names that stay inside.
const char* const refusal = "Refused a file name outside the assets";

// One car path with two points. The same text serves as the bait outside the assets and as the
// mounted LevelPaths.xml that the second test does load, so an empty result for a hostile name is
// not down to the content.
const std::string pathsDocument = "<LevelPaths><CarPaths><Path ID=\"Place1\"><p p=\"0,0\"/><p p=\"10,0\"/></Path>"
                                  "</CarPaths></LevelPaths>";

// The real file system, recording every name it is asked to open.
class CCountingFileSystem : public CFileSystem {
public:
    // The name is noted before the open is tried, so an attempt that fails is listed too. The call
    // itself still opens absolute paths, as the end of the second test shows, so a hostile name
    // has to be stopped before it gets here.
    IReadFile* createAndOpenFile(const core::stringc& path) override
    {
        asked.push_back(path.c_str());
        return CFileSystem::createAndOpenFile(path);
    }

    std::vector<std::string> asked;
};

struct SReaderCase {
    const char* reader;
    // The file the hostile name leads to, with readable content of the kind.
    const char* outsideFile;
    // Written to outsideFile before the row is run. The picture rows hold text that is no picture,
    // so for them the log count and the names asked for say more than the result of read.
    std::string content;
    // Asks for name as the reader does; true when something was read.
    std::function<bool(CCountingFileSystem&, CContentManager&, const std::string& name)> read;
};

bool contentLoads(CContentManager& manager, u32 type, const std::string& name)
{
    CSharedRef<IContent> made(manager.getContentByPath(type, name.c_str(), false));
    return !made.isNull();
}

// The lambdas capture nothing. Each call is handed the file system and manager of its own run, so
// the rows can be built once and used with every name.
std::vector<SReaderCase> readerCases()
{
    return {
        {"image", "outside/secret.png", "not a picture, but there",
         [](CCountingFileSystem&, CContentManager& manager, const std::string& name) {
             return contentLoads(manager, makeContentType("imag"), name);
         }},
        {"sound", "outside/secret.wav", "RIFF....WAVE",
         [](CCountingFileSystem&, CContentManager& manager, const std::string& name) {
             return contentLoads(manager, makeContentType("isnd"), name);
         }},
        {"scene document", "outside/secret.qscn", "<SceneNode Type=\"SceneNode\" Name=\"Secret\"/>",
         [](CCountingFileSystem&, CContentManager& manager, const std::string& name) {
             CSharedRef<BaseNode> root(manager.getSceneNode(name.c_str(), false));
             return !root.isNull();
         }},
        {"configuration", "outside/secret.xml", "<Logos><Logo Image=\"a.png\"/></Logos>",
         [](CCountingFileSystem& files, CContentManager&, const std::string& name) {
             // The result is judged by the list alone: it starts empty, and a logo in it means
             // that the outside document was read.
             GLogosList list;
             loadDocument(&files, &list, name.c_str());
             return !list.logos.empty();
         }},
        {"configuration reader", "outside/secret.xml", "<Configuration/>",
         [](CCountingFileSystem& files, CContentManager&, const std::string& name) {
             CSharedRef<IXMLReader> reader(files.createXMLReader(name.c_str()));
             return !reader.isNull();
         }},
        // The play screen's and the tutorials' optional documents: asked
        // about first, read only when there.
        {"optional document", "outside/secret.xml", pathsDocument,
         [](CCountingFileSystem& files, CContentManager&, const std::string& name) {
             // A name that is not found ends here without a reader. Whichever way it goes, the
             // question and the read together may log only one refusal.
             if (!files.existFile(name.c_str()))
                 return false;
             CSharedRef<IXMLReader> reader(files.createXMLReader(name.c_str()));
             return !reader.isNull();
         }},
        {"paths", "outside/secret.xml", pathsDocument,
         [](CCountingFileSystem& files, CContentManager&, const std::string& name) {
             CSharedRef<GLevelPaths> paths(new GLevelPaths);
             loadDocument(&files, paths.get(), name.c_str());
             return !paths->getCarPaths().empty();
         }},
        {"hint paths", "outside/secret.xml", pathsDocument,
         [](CCountingFileSystem& files, CContentManager&, const std::string& name) {
             // The name travels through a parsed attribute, as it would from a real document. The
             // reader must stand on the HintPaths element before readHintPaths is called.
             CSharedRef<IXMLReader> reader = fixtures::readerFor("<HintPaths Value=\"" + name + "\"/>");
             if (!fixtures::moveToElement(reader.get(), L"HintPaths"))
                 return false;
             CSharedRef<GLevelPaths> paths(new GLevelPaths);
             hiddenObjects::readHintPaths(reader.get(), &files, *paths);
             return !paths->getCarPaths().empty();
         }},
        {"logo", "outside/secret.png", "not a picture, but there",
         [](CCountingFileSystem& files, CContentManager& manager, const std::string& name) {
             CSharedRef<IXMLReader> reader = fixtures::readerFor("<Logos><Logo Image=\"" + name + "\"/></Logos>");
             GLogosList list;
             // Leaving early also gives false, but it cannot pass unnoticed, because the test
             // still expects one refusal line.
             if (!list.load(reader.get()) || list.logos.empty())
                 return false;
             CImagePrefetch prefetch;
             // The name goes to the prefetch first and, if that did not start, to the manager as
             // well. Both steps together must leave a single refusal line.
             const bool started = prefetch.start(&files, list.logos[0].image);
             prefetch.adopt(&manager);
             return started || contentLoads(manager, makeContentType("imag"), list.logos[0].image.c_str());
         }},
    };
}

TEST(HostileDocumentNames, NoReaderOpensAFileOutsideTheAssetsAndEachRefusalIsOneLine)
{
    CTempFolder root;
    root.write("assets/scenes/Inside.qscn", "<SceneNode Type=\"SceneNode\"/>");
    const std::string assets = root.at("assets").c_str();
    // From any working folder: up to the root, then down to the file.
    const std::string climb = "../../../../../../../../../../../../../../../../../../../../..";
    for (const SReaderCase& c : readerCases()) {
        // Written anew for each row, since several rows share outside/secret.xml with different
        // content.
        root.write(c.outsideFile, c.content);
        const std::string outside = root.at(c.outsideFile).c_str();
        // Three forms: absolute, climbing from the start, and climbing in the middle. In the last,
        // "scenes" goes one folder down, the first ".." returns to the top and the second goes
        // above it.
        for (const std::string& name : {outside, climb + outside, std::string("scenes/../..") + outside}) {
            SCOPED_TRACE(std::string(c.reader) + ": " + name);
            CSharedRef<CCountingFileSystem> files(new CCountingFileSystem);
            files->setAssetNamesConfined(true);
            // The mount path is itself absolute and is accepted with the confinement already on.
            ASSERT_TRUE(files->addFileArchive(assets.c_str(), false, false));
            // Processors and manager share the recording file system, so names they open through
            // it show up in asked.
            CSharedRef<CContentProcessorsManager> processors(
                new CContentProcessorsManager(nullptr, nullptr, files.get(), nullptr));
            CSharedRef<CContentManager> manager(new CContentManager(nullptr, files.get(), processors.get()));
            // Drops names asked for while mounting, so that the loop below judges the reader
            // alone.
            files->asked.clear();

            CLogCapture log;
            EXPECT_FALSE(c.read(*files, *manager, name));
            EXPECT_EQ(1u, log.count(refusal));
            // A refused name must not be reported a second time as missing content.
            EXPECT_EQ(0u, log.count("Missing content"));
            for (const std::string& asked : files->asked)
                EXPECT_TRUE(isAssetName(asked.c_str())) << "opened " << asked;
        }
    }
}

TEST(HostileDocumentNames, NamesInsideTheAssetsStillOpenBesideTheGamesOwnFiles)
{
    CTempFolder root;
    root.write("assets/scenes/Inside.qscn", "<SceneNode Type=\"SceneNode\"/>");
    root.write("assets/levels/a/LevelPaths.xml", pathsDocument);
    // The two Loose.xml files differ in length, 5 bytes here and 13 in the assets, so the size
    // tells which one was opened.
    root.write("game/scenes/Loose.xml", "loose");
    root.write("assets/scenes/Loose.xml", "in the assets");
    CSharedRef<CCountingFileSystem> files(new CCountingFileSystem);
    // Taken before the change below, because the last line of the test puts it back.
    const core::stringc working = files->getWorkingDirectory();
    ASSERT_TRUE(files->changeWorkingDirectoryTo(root.at("game")));
    files->setAssetNamesConfined(true);
    ASSERT_TRUE(files->addFileArchive(root.at("assets"), false, false));
    CSharedRef<CContentProcessorsManager> processors(
        new CContentProcessorsManager(nullptr, nullptr, files.get(), nullptr));
    CSharedRef<CContentManager> manager(new CContentManager(nullptr, files.get(), processors.get()));

    CLogCapture log;
    // The "." step changes nothing: this is scenes/Inside.qscn.
    CSharedRef<BaseNode> scene(manager->getSceneNode("scenes/./Inside.qscn", false));
    EXPECT_TRUE(scene);
    // A loose file in the working folder still comes before the mounted one.
    CSharedRef<IReadFile> loose(files->openAssetFile("scenes/Loose.xml"));
    ASSERT_TRUE(loose);
    EXPECT_EQ(5, loose->getSize());
    CSharedRef<GLevelPaths> paths(new GLevelPaths);
    // Goes down to levels/a, back to levels and down to a again. It never rises above the top, so
    // the ".." is allowed.
    loadDocument(files.get(), paths.get(), "levels/a/../a/LevelPaths.xml");
    EXPECT_EQ(1u, paths->getCarPaths().size());
    // The game's own files keep opening where they are.
    root.write("data/profile.dat", "x");
    // This file lies outside both the assets and the working folder, and is opened by absolute
    // path while the confinement is on.
    CSharedRef<IReadFile> own(files->createAndOpenFile(root.at("data/profile.dat")));
    EXPECT_TRUE(own);
    // The capture began before the first read, so this covers every open in the test.
    EXPECT_EQ(0u, log.count(refusal));
    files->changeWorkingDirectoryTo(working);
}

} // namespace
} // namespace quorvane
