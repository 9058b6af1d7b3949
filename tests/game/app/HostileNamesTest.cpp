// File names as hostile documents write them, inside every kind of document
// that names a file, with the assets in a folder and in an archive: an
// absolute name, or one that climbs above the top of the assets (at its start,
// in its middle, with either separator), opens nothing and is one line,
// "Refused a file name outside the assets". None is trimmed into another
// name: a decoy stands at the name a trimmed climb would give, and is never
// asked for, while the same reader reaches it by a name that stays inside.
#include "engine/core/BaseNode.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/platform/files/CFileSystem.h"
#include "engine/platform/files/FilePaths.h"
#include "engine/platform/graphics/AtlasTextureCollection.h"
#include "engine/platform/graphics/CImagePrefetch.h"
#include "engine/platform/sound/CSoundPack.h"
#include "engine/widgets/WidgetClasses.h"
#include "game/app/GGameApplication.h"
#include "game/app/GIntroScene.h"
#include "game/app/GLogosList.h"
#include "game/app/GNodeClassRow.h"
#include "game/minigames/GHiddenObjects.h"
#include "game/minigames/GMiniGameHidden2Scene.h"
#include "game/model/GComicsConfiguration.h"
#include "game/model/GXmlReading.h"
#include "game/nodes/GLevelPaths.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/engine/platform/files/ZipTestWriter.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace quorvane {
namespace hostilenames {
namespace {

using namespace corvado;
using corvado::testing::CLogCapture;
using corvado::testing::CTempFolder;

const char* const refusal = "Refused a file name outside the assets";

// The real file system, noting every name it is asked to open.
class CRecordingFileSystem : public CFileSystem {
public:
    IReadFile* createAndOpenFile(const core::stringc& path) override
    {
        asked.push_back(path.c_str());
        return CFileSystem::createAndOpenFile(path);
    }

    std::vector<std::string> asked;
};

struct SServices {
    CRecordingFileSystem* files;
    CContentManager* manager;
};

// One kind of document-named file: the document that names it (written at
// document, with NAME where the name stands; none for a name the game is
// given whole), the folders the name is resolved from, and the reader.
struct SNamedKind {
    const char* kind;
    const char* document;
    std::string text;
    // Folders between the top of the assets and where the name starts.
    int depth;
    // The extension of the file named; the reader adds it itself when
    // nameHasExtension is false.
    const char* extension;
    bool nameHasExtension;
    std::function<void(const SServices&, const std::string& name)> read;
};

std::string replaced(std::string text, const std::string& name)
{
    const size_t at = text.find("NAME");
    return at == std::string::npos ? text : text.replace(at, 4, name);
}

std::string sceneNode(const std::string& type, const std::string& properties)
{
    return "<SceneNode Type=\"" + type + "\"><Properties>" + properties + "</Properties></SceneNode>";
}

void loadContent(const SServices& s, u32 type, const char* document)
{
    CSharedRef<IContent> made(s.manager->getContentByPath(type, document, false));
}

std::vector<SNamedKind> namedKinds()
{
    const auto scene = [](const SServices& s, const std::string&) {
        CSharedRef<BaseNode> root(s.manager->getSceneNode("scenes/menu/Named.qscn", false));
    };
    return {
        {"a scene's font", "scenes/menu/Named.qscn", sceneNode("TextNode", "<font Name=\"Font\" Value=\"NAME\"/>"),
         2, "qfnt", true, scene},
        {"a scene's image", "scenes/menu/Named.qscn",
         sceneNode("SpriteNode", "<atlasTexture Name=\"AtlasTexture\" Value=\"NAME\"/>"), 2, "png", true, scene},
        {"a template's image", "scenes/menu/Named.qscn",
         "<SceneNode Type=\"TemplateCollectionNode\">" +
             sceneNode("SpriteNode", "<atlasTexture Name=\"AtlasTexture\" Value=\"NAME\"/>") + "</SceneNode>",
         2, "png", true, scene},
        {"a particle node's configuration", "scenes/menu/Named.qscn",
         sceneNode("GWeatherParticlesNode", "<string Name=\"ConfigurationFilename\" Value=\"NAME\"/>"), 2, "xml",
         true, scene},
        {"a font's atlas page", "scenes/fonts/Named.qfnt",
         "<Font Type=\"Bitmap\"><Texture Filename=\"NAME\"/><c c=\"a\" r=\"0,0,1,1\"/></Font>", 2, "png", true,
         [](const SServices& s, const std::string&) {
             CSharedRef<BaseFont> font(s.manager->getFont("scenes/fonts/Named.qfnt", false));
         }},
        {"an atlas collection's page", "atlases/menu/Named.xml",
         "<AtlasTextureCollection><a f=\"NAME\"/><t n=\"x.png\" i=\"0\" r=\"0,0,1,1\"/></AtlasTextureCollection>", 2,
         "png", true,
         [](const SServices& s, const std::string&) {
             loadContent(s, atlasTextureCollectionContentType, "atlases/menu/Named.xml");
         }},
        {"a sound pack's sound", "sounds/pack/Named.xml",
         "<SoundPack><SoundCue Name=\"Cue\"><Sound Filename=\"NAME\"/></SoundCue></SoundPack>", 2, "wav", true,
         [](const SServices& s, const std::string&) { loadContent(s, soundPackContentType, "sounds/pack/Named.xml"); }},
        {"a logo", nullptr, "", 0, "png", true,
         [](const SServices& s, const std::string& name) {
             CSharedRef<IXMLReader> reader = fixtures::readerFor("<Logos><Logo Image=\"" + name + "\"/></Logos>");
             GLogosList logos;
             if (!logos.load(reader.get()) || logos.logos.empty())
                 return;
             CImagePrefetch prefetch;
             prefetch.start(s.files, logos.logos[0].image);
             prefetch.adopt(s.manager);
             CSharedRef<IContent> image(
                 s.manager->getContentByPath(makeContentType("imag"), logos.logos[0].image.c_str(), true));
         }},
        {"a comic", nullptr, "", 0, "qscn", true,
         [](const SServices& s, const std::string& name) {
             CSharedRef<IXMLReader> reader = fixtures::readerFor(
                 "<ComicsConfiguration><Comics><Level Value=\"1\"/><ScenePath Value=\"" + name +
                 "\"/></Comics></ComicsConfiguration>");
             GComicsConfiguration comics;
             if (!comics.load(reader.get()) || !comics.findByLevel(1))
                 return;
             CSharedRef<BaseNode> root(s.manager->getSceneNode(comics.findByLevel(1)->scenePath, true));
         }},
        {"level paths", nullptr, "", 0, "xml", true,
         [](const SServices& s, const std::string& name) {
             CSharedRef<GLevelPaths> paths(new GLevelPaths);
             loadDocument(s.files, paths.get(), name.c_str());
         }},
        {"hint paths", nullptr, "", 0, "xml", true,
         [](const SServices& s, const std::string& name) {
             CSharedRef<IXMLReader> reader = fixtures::readerFor("<HintPaths Value=\"" + name + "\"/>");
             if (!fixtures::moveToElement(reader.get(), L"HintPaths"))
                 return;
             CSharedRef<GLevelPaths> paths(new GLevelPaths);
             hiddenObjects::readHintPaths(reader.get(), s.files, *paths);
         }},
        // The hidden objects' preview pictures: an item's file name under the
        // preview folder, ".png" added.
        {"an item's picture", nullptr, "", 3, "png", false,
         [](const SServices& s, const std::string& name) {
             CSharedRef<AtlasTexture> picture(s.manager->getAtlasTexture(
                 core::stringc(GMiniGameHidden2Scene::previewFolder) + name.c_str() + ".png", false));
         }},
    };
}

// Whether asked names the decoy, in any spelling that stays inside.
bool namesDecoy(const std::string& asked, const std::string& decoy)
{
    core::stringc folded;
    return normalizeInsidePath(asked.c_str(), folded) && decoy == folded.c_str();
}

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

class HostileNames : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CNodeFactory& factory = CNodeFactory::Instance();
        registerWidgetClasses(factory);
        registerNodeClassRows(factory, GGameApplication::getNodeClassRows());
        registerNodeClassRows(factory, GIntroScene::getNodeClassRows());
    }

    // The assets' files for kind, with name written into its document, in a
    // folder or as one ZIP archive; a decoy at every name a trimmed climb
    // could give.
    void writeAssets(const SNamedKind& kind, const std::string& name, bool archive)
    {
        std::vector<corvado::testing::SZipInput> entries = {
            {std::string("decoy/secret.") + kind.extension, "decoy"},
            {"scenes/decoy.qscn", "<SceneNode Type=\"SceneNode\"/>"},
        };
        if (kind.document)
            entries.push_back({kind.document, replaced(kind.text, name)});
        const std::string assets = archive ? "assets" + std::to_string(++made) + ".zip"
                                           : "assets" + std::to_string(++made);
        if (archive) {
            root.write(assets, corvado::testing::makeZip(entries).bytes);
        } else {
            for (const auto& entry : entries)
                root.write(assets + "/" + entry.name, entry.data);
        }
        files = CSharedRef<CRecordingFileSystem>(new CRecordingFileSystem);
        files->setAssetNamesConfined(true);
        ASSERT_TRUE(files->addFileArchive(root.at(assets.c_str()), false, false));
        processors = CSharedRef<CContentProcessorsManager>(
            new CContentProcessorsManager(nullptr, nullptr, files.get(), &CNodeFactory::Instance()));
        manager = CSharedRef<CContentManager>(new CContentManager(nullptr, files.get(), processors.get()));
        files->asked.clear();
    }

    CTempFolder root;
    CSharedRef<CRecordingFileSystem> files;
    CSharedRef<CContentProcessorsManager> processors;
    CSharedRef<CContentManager> manager;
    int made = 0;
};

TEST_F(HostileNames, EveryKindRefusesANameOutsideTheAssetsWithOneLineAndOpensNothing)
{
    for (const SNamedKind& kind : namedKinds()) {
        const std::string extension = kind.nameHasExtension ? std::string(".") + kind.extension : std::string();
        const std::string decoy = std::string("decoy/secret.") + kind.extension;
        root.write(std::string("outside/secret.") + kind.extension, "outside");
        const std::string outside = root.at((std::string("outside/secret.") + kind.extension).c_str()).c_str();
        const std::string up = repeated("../", kind.depth);
        const struct {
            const char* form;
            std::string name;
        } forms[] = {
            {"absolute", outside},
            {"a climb above the top", "../" + up + "decoy/secret" + extension},
            {"a climb in the middle", "x/../" + up + "../decoy/secret" + extension},
            {"a climb with backslashes", "..\\" + repeated("..\\", kind.depth) + "decoy\\secret" + extension},
        };
        for (bool archive : {false, true}) {
            for (const auto& form : forms) {
                // A name the game joins under a folder of its own cannot be absolute.
                if (!kind.nameHasExtension && std::string(form.form) == "absolute")
                    continue;
                SCOPED_TRACE(std::string(kind.kind) + ", " + form.form + (archive ? ", archive" : ", folder") +
                             ": " + form.name);
                ASSERT_NO_FATAL_FAILURE(writeAssets(kind, form.name, archive));
                CLogCapture log;
                kind.read(SServices{files.get(), manager.get()}, form.name);
                EXPECT_EQ(1u, log.count(refusal));
                EXPECT_EQ(0u, log.count("Missing content"));
                for (const std::string& asked : files->asked) {
                    EXPECT_TRUE(isAssetName(asked.c_str())) << "opened " << asked;
                    EXPECT_FALSE(namesDecoy(asked, decoy)) << "trimmed into another name: " << asked;
                }
            }
            // The same reader reaches the decoy by a name that stays inside.
            SCOPED_TRACE(std::string(kind.kind) + (archive ? ", archive" : ", folder") + ": inside");
            ASSERT_NO_FATAL_FAILURE(writeAssets(kind, up + "decoy/secret" + extension, archive));
            CLogCapture log;
            kind.read(SServices{files.get(), manager.get()}, up + "decoy/secret" + extension);
            EXPECT_EQ(0u, log.count(refusal));
            EXPECT_TRUE(std::any_of(files->asked.begin(), files->asked.end(),
                                    [&](const std::string& asked) { return namesDecoy(asked, decoy); }));
        }
    }
}

} // namespace
} // namespace hostilenames
} // namespace quorvane
