// The demo asset set: every document under assets/ is read by the engine's own
// readers (on the process device's NULL video driver and, where OpenAL opens
// its null backend, real sounds), each scene is shown in a pumped
// SceneManager with the templates of its folder, and nothing may log an
// error: no missing frame, font, sound or emitter, no unknown node class, no
// property that the node's class does not have, no text whose dictionary key
// is missing. The game's classes of the application's and the intro's tables
// are registered first, so a node whose ClassOverride names one of them is
// made and checked as it.
//
// A new screen: its root class joins gameRootClasses (until the intro's table
// registers it), and every node its class binds becomes a row of
// GameScreensHoldWhatTheirClassesBind (document, path, kind, states, shown).
#include "engine/core/CEngineLog.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/ControlNode.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/RenderList.h"
#include "engine/core/SceneDocument.h"
#include "engine/core/SceneNode.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/XMLFactory.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/AtlasTextureCollection.h"
#include "engine/platform/graphics/BaseFont.h"
#include "engine/platform/particles/ParticleCollection.h"
#include "engine/platform/sound/CSoundPack.h"
#include "engine/platform/sound/SoundCue.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/ParticleSystemNode.h"
#include "engine/widgets/SpriteNode.h"
#include "engine/widgets/TextNode.h"
#include "engine/widgets/WidgetClasses.h"
#include "game/app/GGameApplication.h"
#include "game/app/GIntroScene.h"
#include "game/app/GLogosList.h"
#include "game/app/GNodeClassRow.h"
#include "game/model/GBuildMenuLists.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GComicsConfiguration.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GLevelScores.h"
#include "game/model/GLevelUpgradeEffects.h"
#include "game/model/GUpgrade.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/nodes/GCircularBirdNode.h"
#include "game/nodes/GHOHintParticlesNode.h"
#include "game/nodes/GLevelPaths.h"
#include "game/nodes/GWeatherParticlesNode.h"
#include "game/nodes/GameNodeTypes.h"
#include "game/model/GAchievements.h"
#include "game/play/GGamePlayScene.h"
#include "game/screens/GAchievementUnlockedScene.h"
#include "game/screens/GAchievementsScene.h"
#include "game/screens/GCreditsScene.h"
#include "game/screens/GInGameMenuScene.h"
#include "game/screens/GLevelCompletedScene.h"
#include "game/screens/GLevelObjectivesScene.h"
#include "game/screens/GLoadingLevelScene.h"
#include "game/screens/GMainMenuScene.h"
#include "game/screens/GMapLocationButton.h"
#include "game/screens/GMapScene.h"
#include "game/screens/GMiniCompletedScene.h"
#include "game/screens/GOptionsScene.h"
#include "game/screens/GSelectPlayerScene.h"
#include "game/screens/GShopButton.h"
#include "game/screens/GShopScene.h"
#include "tests/tools/DemoDocumentsTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace corvado {
namespace {

// Every upgrade of the shop, the three second features last.
const char* const shopUpgradeNames[] = {"Camping",  "Hostel",   "GuestHouse",       "BusinessHotel",        "HotelN5",
                                        "HotelN6",  "Cafe",     "CityMall",         "AquaPark",             "Statue",
                                        "Garden",   "Memorial", "TruckStation",     "REAgency",             "PRAgency",
                                        "AquaParkFeature2",     "TruckStationFeature2", "REAgencyFeature2"};

// The level folders of the demo, the map's first locations.
const char* const demoLevels[] = {"level1", "level2", "level3", "level4"};

// Bag keys that differ from their descriptor's name.
const char* const bagOnlyKeys[] = {"DefaultFocusObjectName", "ParticleTexture"};

// The game's screen classes the documents name as ClassOverride before the
// intro's table registers them; until then their documents load as plain
// scenes here.
const char* const gameRootClasses[] = {"GLogosScene",           "GIntroScene",          "GMainMenuScene",
                                       "GLoadingLevelScene",    "GLevelObjectivesScene", "GLevelCompletedScene",
                                       "GMiniCompletedScene",   "GComicsScene",          "GMapScene",
                                       "GShopScene",            "GGameLevelScene",       "GGamePlayScene",
                                       "GMiniGameAuctionScene", "GMiniGameHiddenScene",
                                       "GMiniGameHidden2Scene"};

// The template collection a document is shown with: the level scene
// manager's for the documents under levels/, else the screens' (a mini-game
// under levels/ runs in the screens' manager too).
const char* const levelsFolder = "levels/";
// The level's collection has two readers in this program: loadTemplates, which keeps it in
// levelTemplates for showDocument, and GameScreensHoldWhatTheirClassesBind, which opens it as a
// plain document and looks up the building pictures, vehicles and effects in it by name.
const char* const levelTemplatesPath = "levels/common/TemplateCollection.qscn";
const char* const screenTemplatesPath = "scenes/TemplateCollection.qscn";

// One message caught by the log sink that SetUp installs. The strings are copies, because the sink
// is handed bare character pointers and the messages are first looked at by errors(), usually at
// the end of a test.
struct SLine {
    s32 level;
    std::string text;
    std::string hint;
};

// Narrows engine text for comparisons and failure messages. Characters below 128 are kept and any
// other becomes '?', so "Café" turns into "Caf?". Two texts that differ only beyond ASCII would
// compare equal, but a '%' survives, which is what expectTextsResolved searches for.
std::string narrow(const core::stringw& text)
{
    std::string out;
    for (u32 i = 0; i < text.size(); ++i)
        out += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return out;
}

// Every document of a kind under assets/, as paths relative to it.
std::vector<std::string> documents(const char* extension, const char* under = "")
{
    // The extension is given with its dot, as path::extension() returns it. The results stay
    // relative to assets/ even when a subfolder is searched: asking for ".qscn" under "scenes"
    // gives "scenes/MapScene.qscn", not "MapScene.qscn", so they can be passed to the content
    // manager and compared with the tables' paths.
    std::vector<std::string> found;
    const std::filesystem::path root(QUORVANE_SOURCE_ASSETS);
    // With the default empty subfolder this walks the whole of assets/. A folder that does not
    // exist makes the iterator throw, so a misspelt name ends the test instead of yielding an
    // empty list that would let its loops pass unnoticed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / under))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            found.push_back(std::filesystem::relative(entry.path(), root).generic_string());
    // Directory iteration has no fixed order. Sorting makes the tests show the documents, and
    // report their problems, in the same order on every machine.
    std::sort(found.begin(), found.end());
    return found;
}

bool isGameRootClass(const core::stringw& name)
{
    // An exact comparison against the table. The answer excuses a class from being reported as
    // unregistered by unknownProperties; it does not make the class, so its node is still made and
    // checked as its Type.
    return std::any_of(std::begin(gameRootClasses), std::end(gameRootClasses),
                       [&](const char* known) { return name == core::stringw(known); });
}

// The nodes of a scene document whose properties their classes do not have,
// as "path: Class has no property Key", the path being the node names from
// the root with '/' between them ("(Type)" for a node without a name). A node
// is made by its ClassOverride when that class is registered, else by its
// Type; a Type nobody registered, and a ClassOverride neither registered nor
// one of gameRootClasses, are problems too. A bag inside a value of the bag
// and the entries of a text list (which have no name) are passed over.
std::vector<std::string> unknownProperties(IXMLReader* reader)
{
    // A SceneNode element whose end has not been read yet. The problems wait here without their
    // path, because the node's own name is a property inside the element and is not known when the
    // element opens. "made" stays null when neither the ClassOverride nor the Type could be made.
    struct SOpenNode {
        CSharedRef<BaseNode> made;
        std::string type;
        std::string name;
        std::vector<std::string> problems;
    };
    // Filled as nodes close, so the problems of a child come before those of its parent, and
    // siblings keep the order of the document. Tests that compare with a list of expected problems
    // depend on this order.
    std::vector<std::string> found;
    // A stack: the root is first and the node being read is last, so its contents at any moment
    // spell the path of the current node.
    std::vector<SOpenNode> open;
    // For a root named Root holding an unnamed node of type NoSuchNode this gives
    // "Root/(NoSuchNode)". A parent's name appears only if its bag was read before the child
    // closed, which holds for documents that write Properties ahead of the child nodes.
    auto pathOf = [&](const std::vector<SOpenNode>& nodes) {
        std::string path;
        for (const SOpenNode& node : nodes)
            path += (path.empty() ? "" : "/") + (node.name.empty() ? "(" + node.type + ")" : node.name);
        return path;
    };
    // Ends the innermost node. The path has to be built before the pop, since the node itself is
    // its last part.
    auto close = [&]() {
        const std::string path = pathOf(open);
        for (const std::string& problem : open.back().problems)
            found.push_back(path + ": " + problem);
        open.pop_back();
    };
    // True only while the reader is inside the outermost bag of a node that could be made. Without
    // a made node there is no property table to compare with, so that bag is skipped.
    bool inProperties = false;
    // How many Properties elements are open. Entries are checked at depth 1 alone; a bag that is
    // the value of an entry raises the depth to 2, and its entries are passed over until it ends.
    u32 depth = 0;
    while (reader->read()) {
        const core::stringw name = reader->getNodeName();
        // End elements undo what their start did. The guards on the stack and on depth keep an
        // unmatched end from popping an empty stack or taking the unsigned counter below zero.
        if (reader->getNodeType() == EXN_ELEMENT_END) {
            if (name == L"SceneNode" && !open.empty())
                close();
            else if (name == L"Properties" && depth > 0 && --depth == 0)
                inProperties = false;
            continue;
        }
        // Text, comments and other reader events carry nothing to check.
        if (reader->getNodeType() != EXN_ELEMENT)
            continue;
        if (name == L"SceneNode") {
            const core::stringw override = reader->getAttributeValue(core::stringw(L"ClassOverride"));
            const core::stringw type = reader->getAttributeValue(core::stringw(L"Type"));
            CNodeFactory& factory = CNodeFactory::Instance();
            // The message type starts as the Type attribute and is replaced below when the
            // override is made, so a problem names the class whose table was really searched.
            SOpenNode node{CSharedRef<BaseNode>(), narrow(type), std::string(), {}};
            // A null content manager and an empty name are enough here: the node is made for its
            // property table and is not given the document's properties, so this check needs no
            // loaded assets.
            if (!override.empty())
                node.made = CSharedRef<BaseNode>(factory.createNode(override, CContentKey(nullptr, "")));
            if (node.made)
                node.type = narrow(override);
            else if (!override.empty() && !isGameRootClass(override))
                node.problems.push_back("no class " + narrow(override) + " for its ClassOverride");
            // The fallback also runs after a ClassOverride that could not be made, so the rest of
            // the node is still checked, now against the table of its Type. An unregistered game
            // screen is checked that way too.
            if (!node.made)
                node.made = CSharedRef<BaseNode>(factory.createNode(type, CContentKey(nullptr, "")));
            // Reached with nothing made at all. The node is still pushed, so that its children get
            // the right path and its end element has something to close.
            if (!node.made)
                node.problems.push_back("no class " + narrow(type));
            open.push_back(node);
            // An element written as <SceneNode .../> is closed at once, because the loop expects
            // no end element for it. Left on the stack it would become the parent of every node
            // that follows.
            if (reader->isEmptyElement())
                close();
        } else if (name == L"Properties") {
            // An empty <Properties/> is not counted, for the same reason: no end would bring depth
            // down again. The increment happens after the comparison, so only the outermost bag
            // decides inProperties, and a nested bag leaves that decision alone.
            if (!reader->isEmptyElement() && depth++ == 0)
                inProperties = !open.empty() && open.back().made;
        } else if (name == L"stringw" && reader->getAttributeValue(core::stringw(L"Name")).empty()) {
            // An entry of a text list has no Name. It must be left out before the next branch,
            // which would otherwise look up an empty key and report it as an unknown property.
            continue;
        } else if (inProperties && depth == 1) {
            SOpenNode& node = open.back();
            const std::string key = narrow(reader->getAttributeValue(core::stringw(L"Name")));
            // The name is kept for the path, and the entry then goes through the same lookup as
            // the others, so a class without a Name property would be reported for it.
            if (key == "Name")
                node.name = narrow(reader->getAttributeValue(core::stringw(L"Value")));
            // The two keys of bagOnlyKeys are accepted for a node of any class. Every other key
            // has to equal a descriptor's name exactly, capitals included.
            bool known = std::find(std::begin(bagOnlyKeys), std::end(bagOnlyKeys), key) != std::end(bagOnlyKeys);
            // getPropertyTable is called on the made node, so a node made by its ClassOverride is
            // compared with that class's own table. This is how BadgeLevel is known for a
            // GTestBadgeNode and Glitter is not.
            for (const SPropertyDescriptor& descriptor : node.made->getPropertyTable())
                known = known || key == descriptor.name.c_str();
            if (!known)
                node.problems.push_back(node.type + " has no property " + key);
        }
    }
    return found;
}

// An XML reader over a document held in memory, for tests that need a document not under assets/.
// The text is passed by pointer and length, so the caller keeps the string alive while reading;
// each use here reads to the end within the statement that makes the reader.
CSharedRef<IXMLReader> readerOver(const std::string& text)
{
    CSharedRef<IReadFile> file(new CMemoryReadFile(text.data(), static_cast<long>(text.size()), "fixture.qscn", false));
    return CSharedRef<IXMLReader>(createXMLReader(file.get()));
}

// The fixture adds three things to its base: the captured log, the level's template collection and
// the sound pack. Most tests first call loadSharedContent, then load documents through content and
// show them in manager, and finish by comparing errors() with an empty list, so that a failure
// prints the messages themselves.
class DemoAssets : public DemoDocumentsTest {
protected:
    void SetUp() override
    {
        // The sink goes in before the base class sets up, so that what is logged while the device
        // and the content manager are made is caught as well. Null texts and hints are stored as
        // empty strings, since a std::string cannot be built from a null pointer.
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            lines.push_back(SLine{level, text ? text : "", hint ? hint : ""});
        });
        DemoDocumentsTest::SetUp();
    }
    // The hook through which the base class has documents let go. It drops the two references that
    // this fixture holds beyond those of the base.
    void releaseDocuments() override
    {
        levelTemplates.reset();
        sounds.reset();
    }

    // The game's own screen classes (G...) are not registered here: their
    // screens load as their Type, which the log reports.
    std::vector<std::string> errors() const
    {
        // Messages of level 2 and above count as errors. Each is returned as "text [hint]", in the
        // order it was logged, and lower levels are ignored.
        std::vector<std::string> found;
        for (const SLine& line : lines) {
            // Passes over the message for a game class that is not registered, recognised by a
            // hint containing ": G". This would also hide a misspelt G... class, but
            // EveryNodeNamesOnlyPropertiesOfItsClass reports any that is neither registered nor
            // listed in gameRootClasses.
            const bool gameClass = line.text == "Unknown ClassOverride, the node is made as its Type"
                && line.hint.find(": G") != std::string::npos;
            if (line.level >= 2 && !gameClass)
                found.push_back(line.text + " [" + line.hint + "]");
        }
        return found;
    }

    // The shared content, in the order the game's start-up loads it.
    void loadSharedContent()
    {
        // A dictionary that does not load ends the helper here. Otherwise each "%Key%" text shown
        // later would fail separately and bury the cause.
        ASSERT_TRUE(IDevice::Instance().getDictionary()->load("strings/Dictionary.xml"));
        // The atlases are found by searching the folder, so a new atlas file is loaded and checked
        // without a change to this test.
        for (const std::string& atlas : documents(".xml", "atlases")) {
            CSharedRef<IContent> made(content->getContentByPath(atlasTextureCollectionContentType, atlas.c_str(), false));
            ASSERT_TRUE(made) << atlas;
            // A collection that loads but holds no frames would let sprites fail one by one later,
            // so it is caught here, where the file can be named.
            EXPECT_LT(0u, static_cast<AtlasTextureCollection*>(made.get())->getFrameCount()) << atlas;
        }
        // The screens' emitters and the level's are in separate files, and both are loaded because
        // the documents shown afterwards come from both folders.
        for (const char* path : {"scenes/ParticleCollection.xml", "levels/common/ParticleCollection.xml"}) {
            CSharedRef<IContent> made(content->getContentByPath(particleCollectionContentType, path, false));
            ASSERT_TRUE(made) << path;
            EXPECT_LT(0u, static_cast<ParticleCollection*>(made.get())->getEmitterCount()) << path;
        }
        CSharedRef<IContent> pack(content->getContentByPath(soundPackContentType, "sounds/SoundPack.xml", false));
        ASSERT_TRUE(pack);
        // The local reference ends with this function, so the member takes a shared one of its own
        // and the cues stay readable for the test.
        sounds = CSharedRef<CSoundPack>::share(static_cast<CSoundPack*>(pack.get()));
        // A fatal assertion inside loadTemplates only returns from loadTemplates. The wrapper
        // turns it into a return from here too, so nothing goes on with an empty collection.
        ASSERT_NO_FATAL_FAILURE(loadTemplates(screenTemplatesPath, collection));
        ASSERT_NO_FATAL_FAILURE(loadTemplates(levelTemplatesPath, levelTemplates));
        // The screens' collection is the one in force between documents. Code that switches to the
        // level's templates puts this one back afterwards.
        manager->setTemplateCollection(collection.get());
    }

    // The result goes into a reference parameter because the fatal assertions of GoogleTest need a
    // function that returns void.
    void loadTemplates(const char* path, CSharedRef<TemplateCollectionNode>& into)
    {
        CSharedRef<BaseNode> templates(content->getSceneNode(path, false));
        // The kind is checked before the cast, so a document whose root is some other node fails
        // with its path instead of leaving an empty collection behind.
        ASSERT_TRUE(templates && templates->isKindOf(ENT_TEMPLATE_COLLECTION_NODE)) << path;
        into = CSharedRef<TemplateCollectionNode>::share(nodeCast<TemplateCollectionNode>(templates.get()));
    }

    // A document's root shown for 400 ms with the templates of its folder,
    // every text resolved. A root that is no scene (a template collection, a
    // firework) is a template: loading it was its check.
    void showDocument(BaseNode* root, const std::string& path)
    {
        ASSERT_NE(nullptr, root) << path;
        SceneNode* scene = nodeCast<SceneNode>(root);
        // The collection is excluded by its kind as well as by the cast, so it is passed over even
        // if it can be cast to a scene.
        if (!scene || root->isKindOf(ENT_TEMPLATE_COLLECTION_NODE))
            return;
        // For example, "levels/level1/Level.qscn" gets the level's templates, while
        // "levels/minigame_auction/Level.qscn" lies in the same folder but has a mini-game root
        // and gets the screens'. The decision rests on the class of the loaded root, not on the
        // folder's name.
        const bool level = path.compare(0, std::strlen(levelsFolder), levelsFolder) == 0 &&
                           !root->isKindOf(quorvane::EGT_MINI_GAME_SCENE);
        // Chosen before the scene is set, so that templates looked up from the moment it becomes
        // current come from the right collection.
        manager->setTemplateCollection(level ? levelTemplates.get() : collection.get());
        ASSERT_TRUE(manager->setScene(scene));
        scene->updateAbsoluteTransform();
        // The scene runs for 40 steps of 10 ms, so the errors of its first updates, and not only
        // those of loading, reach the log.
        step(40);
        expectTextsResolved(scene, path);
        // The scene is taken out and the manager steps once without it before the collection is
        // switched back, so the scene never runs with templates of the other folder.
        manager->setScene(nullptr);
        step();
        manager->setTemplateCollection(collection.get());
    }

    // Every text of the tree, template parts included, shown with a font and
    // with every dictionary reference found, and never drawn larger than its
    // font was made (a bitmap font scaled up looks blocky).
    void expectTextsResolved(const BaseNode* node, const std::string& where)
    {
        // Null is accepted because a control without a template passes its null template root
        // straight in.
        if (!node)
            return;
        if (const TextNode* text = nodeCast<TextNode>(node)) {
            // The display text is what the dictionary lookup left, while getText, used below, is
            // what the document wrote.
            const std::string shown = narrow(text->getDisplayText());
            // A reference is written as "%Key%", so a percent sign still present in the shown text
            // means its key was not found. A text that is meant to show a percent sign would fail
            // here too.
            EXPECT_EQ(std::string::npos, shown.find('%')) << where << ": " << shown;
            // A text node that is empty in the document, often one the game fills in later, needs
            // no font yet.
            if (!text->getText().empty()) {
                EXPECT_NE(nullptr, text->getFont()) << where << ": " << shown;
                EXPECT_LE(text->getScale(), 1.f) << where << ": " << shown << " at " << text->getFontSize();
            }
        }
        // A control's template parts hang from its template root and are not among its children,
        // so they are walked separately. Without this the label of a templated button would go
        // unchecked.
        if (const ControlNode* control = nodeCast<ControlNode>(node))
            expectTextsResolved(control->getTemplateRoot(), where);
        for (u32 i = 0; i < node->getChildCount(); ++i)
            expectTextsResolved(node->getChild(i), where);
    }

    // Grows from SetUp to the end of the test and is never cleared between documents, so one
    // errors() call at the end covers everything the test did.
    std::vector<SLine> lines;
    CSharedRef<CSoundPack> sounds;
    CSharedRef<TemplateCollectionNode> levelTemplates;
};

// Besides loading everything, this spot-checks what a document can get wrong without an error in
// the log: a cue's group and looping, the size of the streamed music, and the glyphs of the fonts.
TEST_F(DemoAssets, SharedContentLoadsWhole)
{
    loadSharedContent();
    // A fatal failure in loadSharedContent only leaves that helper, so the pack is asked for again
    // before it is used.
    ASSERT_TRUE(sounds);
    // In this table the two looping cues have groups of their own, 1 and 2, and the cues that play
    // once share group 0.
    const struct {
        const char* cue;
        s32 group;
        bool loop;
    } cues[] = {
        {"MenuMusic", 1, true}, {"MainMenuAmbient", 2, true}, {"ButtonClick", 0, false},
        {"ButtonOver", 0, false}, {"DemoBeep", 0, false}, {"MainMenuCarOut", 0, false},
        {"MainMenuCarTo", 0, false},
    };
    for (const auto& expected : cues) {
        SCOPED_TRACE(expected.cue);
        const SoundCue* found = nullptr;
        // Cues are compared by the id of their name. The search does not stop at the first match,
        // so of two cues with the same name the later one is checked.
        for (u32 i = 0; i < sounds->getCueCount(); ++i)
            if (sounds->getCue(i)->getNameId() == CStringId(expected.cue))
                found = sounds->getCue(i);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(expected.group, found->getGroupId());
        EXPECT_EQ(expected.loop, found->isLooping());
        // Sounds are decoded only where there is an audio driver. On a machine without one the
        // group and the loop flag are still checked, and the number of sounds is left alone.
        if (IDevice::Instance().getAudioDriver()) {
            EXPECT_EQ(1u, found->getSoundCount()) << "the sound decodes";
        }
    }
    // Longer than the streaming threshold, so that it is streamed.
    EXPECT_LT(131072u, std::filesystem::file_size(std::filesystem::path(QUORVANE_SOURCE_ASSETS) /
                                                  "sounds/MenuMusic.ogg"));
    // Three fonts are checked here by name. The content manager reads them as it would for a text
    // node.
    for (const char* font :
         {"scenes/fonts/arial_14_crisp.qfnt", "scenes/fonts/menu_24.qfnt", "scenes/fonts/menu_48.qfnt"}) {
        CSharedRef<IContent> made(content->getContentByPath(fontContentType, font, false));
        ASSERT_TRUE(made) << font;
        // The Latin-1 glyphs, one character each: the document says UTF-8 by its mark.
        const BaseFont* loaded = static_cast<BaseFont*>(made.get());
        // 191 is the number of printing characters in Latin-1: 95 from U+0020 to U+007E and 96
        // from U+00A0 to U+00FF. If the file were read byte by byte, a character such as é would
        // arrive as two and the glyphs would not come out as this set.
        EXPECT_EQ(191u, loaded->getGlyphCount()) << font;
        // A character the font lacks is given the default glyph, so getting a different index
        // proves that the glyph exists. The three samples are the inverted exclamation mark, é and
        // ÿ, the last at the very end of the range. The message shows the code as a number, 233
        // for é.
        for (wchar_t ch : {L'\u00A1', L'\u00E9', L'\u00FF'})
            EXPECT_NE(loaded->getDefaultGlyph(), loaded->getGlyphIndex(ch)) << font << " " << static_cast<u32>(ch);
    }
    EXPECT_EQ(std::vector<std::string>(), errors());
}

// Without a mark the reader takes every byte for a character: a document with
// other than ASCII text says UTF-8 by its mark.
TEST_F(DemoAssets, DocumentsBeyondAsciiBeginWithTheUtf8Mark)
{
    for (const char* extension : {".xml", ".qscn", ".qfnt"}) {
        for (const std::string& name : documents(extension)) {
            // Opened as binary so that the bytes are compared as they are on disk, with no
            // translation of line ends.
            std::ifstream in(std::filesystem::path(QUORVANE_SOURCE_ASSETS) / name, std::ios::binary);
            // The extra parentheses around the first iterator keep this a variable; without them
            // it would declare a function.
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The bit test works whether char is signed or not. An é in UTF-8 begins with the byte
            // C3, whose top bit is set. An empty file has no such byte and counts as ASCII, so it
            // needs no mark.
            const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
            if (!ascii) {
                // The position must be 0: the mark is required at the very start, and the same
                // three bytes further on would not do.
                EXPECT_EQ(0u, bytes.find("\xEF\xBB\xBF")) << name;
            }
        }
    }
}

// Works on the XML text alone, without loadSharedContent: unknownProperties makes each node only
// to ask for its property table. It therefore finds entries that loading may simply ignore, such
// as a misspelt key.
TEST_F(DemoAssets, EveryNodeNamesOnlyPropertiesOfItsClass)
{
    for (const std::string& path : documents(".qscn")) {
        SCOPED_TRACE(path);
        CSharedRef<IXMLReader> reader(files->createXMLReader(path.c_str()));
        ASSERT_TRUE(reader);
        // Comparing with an empty list, rather than checking a count, prints each problem with its
        // path when the test fails.
        EXPECT_EQ(std::vector<std::string>(), unknownProperties(reader.get()));
    }
}

// The broadest check: each .qscn document, templates and levels included, is loaded and, if its
// root is a scene, shown. New documents join it by lying under assets/.
TEST_F(DemoAssets, EveryScreenShowsWithoutAnError)
{
    loadSharedContent();
    for (const std::string& path : documents(".qscn")) {
        SCOPED_TRACE(path);
        CSharedRef<BaseNode> root(content->getSceneNode(path.c_str(), false));
        // A document that cannot be loaded or set ends the test at once. Texts that fail inside
        // showDocument do not, so several documents can be reported in one run.
        ASSERT_NO_FATAL_FAILURE(showDocument(root.get(), path));
    }
    // The log is judged once, after all the documents, so these messages have to identify their
    // document by their own hint.
    EXPECT_EQ(std::vector<std::string>(), errors());
}

// A game class of this test only, registered by a row as the intro's are: a
// sprite with a property of its own.
class GTestBadgeNode : public TNodeClass<GTestBadgeNode, SpriteNode, 1999> {
public:
    // The name that nodeClassRow registers, and the one badgeScreen writes as ClassOverride. The
    // two must stay the same, or the factory makes a plain SpriteNode.
    static const wchar_t* staticClassName() { return L"GTestBadgeNode"; }
    GTestBadgeNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
    // The class's own table: the sprite's entries followed by BadgeLevel. It is what tells
    // unknownProperties that BadgeLevel is allowed and Glitter is not.
    static const CPropertyTable& getClassPropertyTable()
    {
        // Built on the first call and then shared. The table is created with new and never
        // deleted, so it remains usable while other static objects are destroyed at exit.
        static const CPropertyTable& table = *new CPropertyTable([] {
            // Starting from the sprite's table keeps inherited keys such as Name and Position
            // known for the badge.
            CPropertyTable made = appendPropertyTable(SpriteNode::getClassPropertyTable());
            // The setter and getter receive the general owner type and cast it down without a
            // check. This is sound as long as the table is used with badges only, and
            // getPropertyTable hands it out for no other class shown here.
            made.push_back({"BadgeLevel",
                            [](IPropertyTableOwner& owner, const CPropertyRef& value) {
                                static_cast<GTestBadgeNode&>(owner).level = propertyAsInt(value);
                            },
                            [](const IPropertyTableOwner& owner) -> CPropertyRef {
                                return CPropertyDataInt::create(static_cast<const GTestBadgeNode&>(owner).level);
                            }});
            return made;
        }());
        return table;
    }
    // The static table belongs to the class; this override lets code that holds only a BaseNode,
    // as unknownProperties does, reach it.
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }
    void setProperties(CProperties* bag) override
    {
        // The sprite takes its share of the bag first. The badge then reads its one key on top.
        SpriteNode::setProperties(bag);
        // A missing bag or key leaves the level as it was, 0 for a new node, so a badge written
        // without BadgeLevel is valid.
        if (bag && bag->indexOf("BadgeLevel") >= 0)
            level = propertyAsInt(bag->get("BadgeLevel"));
    }

    // Public so that the test can read it directly. Starting at 0, it can show 3 after loading
    // only if the value in the document arrived.
    s32 level = 0;
};

// A screen holding a badge by ClassOverride, with extra entries in the
// badge's own bag.
std::string badgeScreen(const std::string& extra)
{
    // Builds the tree BadgeScreen / Scene / Badge, the same shape as the game's screens, whose
    // content sits under a node named Scene. The extra text is inserted inside the badge's bag
    // after BadgeLevel, so a test can add one entry, valid or not, and expect problems at
    // "BadgeScreen/Scene/Badge".
    return "<SceneNode Type=\"SceneNode\"><Properties><string Name=\"Name\" Value=\"BadgeScreen\"/>"
           "<vector3d Name=\"Bounds\" Value=\"1024;768;0\"/></Properties>"
           "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Scene\"/></Properties>"
           "<SceneNode Type=\"SpriteNode\" ClassOverride=\"GTestBadgeNode\"><Properties>"
           "<string Name=\"Name\" Value=\"Badge\"/><int Name=\"BadgeLevel\" Value=\"3\"/>" +
           extra + "</Properties></SceneNode></SceneNode></SceneNode>";
}

// Mouse messages only pass through nodes that take them: every control of a
// screen or a level lies under controls (or scenes) alone, so that a click
// reaches it.
TEST_F(DemoAssets, EveryControlOfAScreenIsReachedByTheMouse)
{
    loadSharedContent();
    // Both walks add to this one list, so a single failure shows all controls and list templates
    // that a click would miss.
    std::vector<std::string> unreached;
    // A std::function, because the lambda has to call itself by name, which a lambda held in an
    // auto variable cannot do.
    std::function<void(const BaseNode*, const std::string&, bool)> walk = [&](const BaseNode* node,
                                                                              const std::string& path, bool reached) {
        const std::string here = path + "/" + node->getName().getString().c_str();
        // "reached" tells whether everything above the node passes the mouse on. The control's own
        // acceptance matters only for what lies below it.
        if (!reached && node->isKindOf(ENT_CONTROL_NODE))
            unreached.push_back(here);
        // Once false it stays false for the whole subtree. If a button lies under a group that
        // does not take the mouse, the button is reported, and so is any control inside that
        // button.
        const bool passes = reached && node->acceptsCategory(EEC_MOUSE);
        for (u32 i = 0; i < node->getChildCount(); ++i)
            walk(node->getChild(i), here, passes);
    };
    // A list selects only when an element's control reports its click: the
    // elements its template makes, and its step buttons, are controls too.
    std::function<void(const BaseNode*, const std::string&)> listsIn = [&](const BaseNode* node,
                                                                         const std::string& path) {
        // The path grows the same way in both walks, so an entry of either kind can be found in
        // its document: the file, a colon, then the node names.
        const std::string here = path + "/" + node->getName().getString().c_str();
        if (const ListNode* list = nodeCast<ListNode>(node)) {
            // Element and step buttons are not in the document itself: they come from the template
            // the list names, so they are examined there. The screens' collection is searched for
            // lists of either folder.
            const BaseNode* shape = collection->findTemplate(list->getTemplateName());
            if (!shape)
                unreached.push_back(here + ": no template");
            for (const char* part : {"Element", "PrevButton", "NextButton"}) {
                // The element is required, and a template without one is reported below. The step
                // buttons are optional here; ListsThatHoldMoreThanTheyShowHaveStepButtons decides
                // when a list needs them.
                const BaseNode* made = shape ? shape->findChild(CStringId(part), 1) : nullptr;
                // Both conditions must hold: a part that is no control reports no click, and a
                // control that does not accept the mouse never receives one.
                if (made && !(made->isKindOf(ENT_CONTROL_NODE) && made->acceptsCategory(EEC_MOUSE)))
                    unreached.push_back(here + ": " + part);
                if (!made && std::strcmp(part, "Element") == 0)
                    unreached.push_back(here + ": no Element");
            }
        }
        for (u32 i = 0; i < node->getChildCount(); ++i)
            listsIn(node->getChild(i), here);
    };
    for (const char* folder : {"scenes", "levels"}) {
        for (const std::string& path : documents(".qscn", folder)) {
            // The document is only loaded, not shown, because whether a node accepts the mouse can
            // be asked of the tree as it stands.
            CSharedRef<BaseNode> root(content->getSceneNode(path.c_str(), false));
            ASSERT_TRUE(root) << path;
            // Template collections and other documents that are no scenes are skipped: their parts
            // are never under the mouse where they are written.
            if (root->isKindOf(ENT_SCENE_NODE)) {
                // The root starts as reached, since it is the node the mouse messages arrive at
                // first.
                walk(root.get(), path + ":", true);
                listsIn(root.get(), path + ":");
            }
        }
    }
    EXPECT_EQ(std::vector<std::string>(), unreached);
}

// A button of the screens' templates is hit at the same points in each look
// it takes: a part that shows only while pointed at (a see-through shade)
// would widen the hit area while hovered, and a press on that edge would end
// off the button once the pressed look clears the part again.
TEST_F(DemoAssets, ButtonTemplatesAreHitAtTheSamePointsInEveryLook)
{
    // For each button template a probe button is put on an otherwise empty screen, and its hit
    // area is sampled three times: untouched, hovered and pressed. The three samples must be
    // identical.
    loadSharedContent();
    std::vector<std::string> shifting;
    u32 buttons = 0;
    // One index runs over both collections. With 30 screen templates, i = 29 is the last of those
    // and i = 30 is the level's template 0, which is why the child index below has the first count
    // taken off.
    for (u32 i = 0; i < collection->getChildCount() + levelTemplates->getChildCount(); ++i) {
        // The screens' templates, then the level's.
        TemplateCollectionNode* from = i < collection->getChildCount() ? collection.get() : levelTemplates.get();
        const BaseNode* shape = from->getChild(from == collection.get() ? i : i - collection->getChildCount());
        // Collections also hold lists, cars, icons and other templates; only buttons have the
        // looks compared here.
        if (!shape || !shape->isKindOf(ENT_BUTTON_NODE))
            continue;
        // The probe finds its template by name in the manager's collection, so the collection the
        // template came from has to be the current one.
        manager->setTemplateCollection(from);
        const std::string name = shape->getName().getString().c_str();
        const core::vector3df size = shape->getBounds();
        // The probe stands at 100, 100 with the template's own size, so nothing is stretched and
        // the sampled area follows directly from that size.
        controls::SceneRef screen = loadScene(controls::node("ButtonNode", "Probe",
                                        controls::vectorProperty("Position", 100, 100) +
                                            controls::vectorProperty("Bounds", size.X, size.Y) +
                                            controls::stringProperty("TemplateName", name)));
        ASSERT_TRUE(screen) << name;
        ASSERT_NO_FATAL_FAILURE(show(screen.get()));
        ControlNode* probe = nodeCast<ControlNode>(screen->findChild(CStringId("Probe"), 1));
        ASSERT_NE(nullptr, probe) << name;
        // Counted before the masks are taken, so a template that is later skipped for having no
        // hit points still counts towards the minimum at the end.
        ++buttons;
        // The points hit, on a 2-unit grid over the button and a margin.
        auto hits = [&] {
            // The margin is 10 units on each side. A button 200 wide is sampled at x = 90, 92 and
            // so on to 308, which makes 110 columns. The grid depends on the size alone, so two
            // masks of one button always have the same length and can be compared as a whole.
            std::vector<bool> mask;
            for (s32 y = 90; y < 110 + s32(size.Y); y += 2)
                for (s32 x = 90; x < 110 + s32(size.X); x += 2)
                    mask.push_back(probe->hitTest(core::vector3df(f32(x), f32(y), 0.f)) != nullptr);
            return mask;
        };
        // Taken before any mouse message is sent to the probe, so this is the normal look the
        // other two are measured against.
        const std::vector<bool> normal = hits();
        if (std::find(normal.begin(), normal.end(), true) == normal.end())
            continue; // a look drawn by its control's own image only
        // The middle is cut to whole units: a width of 75 gives x = 137. The press below uses the
        // same point, so moving between points cannot be the cause of a difference.
        const s32 middleX = 100 + s32(size.X / 2.f), middleY = 100 + s32(size.Y / 2.f);
        CSharedRef<CEvent> move(new CEventMouseMove(middleX, middleY));
        manager->dispatch(EDM_SELF_THEN_CHILDREN, move.get());
        // A few steps let the button react and take its new look before it is sampled.
        step(5);
        // Without this check a button that ignored the message would give an unchanged mask and
        // pass for the wrong reason. The pressed state is checked in the same way below.
        EXPECT_TRUE(probe->isHovered()) << name;
        const std::vector<bool> hovered = hits();
        // Sent while the button is hovered, as a real click would be. No release follows; the
        // probe's scene is simply taken away.
        CSharedRef<CEvent> down(new CEventLeftButtonDown(middleX, middleY));
        manager->dispatch(EDM_SELF_THEN_CHILDREN, down.get());
        step(5);
        EXPECT_TRUE(probe->isPressed()) << name;
        const std::vector<bool> pressed = hits();
        // Differences are collected by name and judged after the loop, so one run lists all the
        // templates that shift.
        if (hovered != normal)
            shifting.push_back(name + ": hovered");
        if (pressed != normal)
            shifting.push_back(name + ": pressed");
        // The probe's scene leaves before the next round changes the template collection.
        manager->setScene(nullptr);
        step();
    }
    // Puts back the collection that loadSharedContent had set.
    manager->setTemplateCollection(collection.get());
    // Guards the loop itself: if the templates were no longer recognised as buttons, nothing would
    // be compared and the list of shifting ones would be empty all the same.
    EXPECT_LT(10u, buttons);
    EXPECT_EQ(std::vector<std::string>(), shifting);
}

// A list that can hold more items than its elements show steps through them
// by its buttons (the mouse wheel moves no list).
TEST_F(DemoAssets, ListsThatHoldMoreThanTheyShowHaveStepButtons)
{
    loadSharedContent();
    // mostItems is taken from the game's own limits where there is one, so raising such a limit
    // makes this test ask for step buttons as soon as the list becomes too short.
    const struct {
        const char* document;
        const char* path;
        u32 mostItems;
    } rows[] = {
        {"scenes/AchievementsScene.qscn", "Scene/TabScene/Tab1/AchievementsList", quorvane::GAchievements::count},
        {"scenes/AchievementsScene.qscn", "Scene/TabScene/Tab2/AchievementsList", quorvane::GAchievements::count},
        {"scenes/AchievementsScene.qscn", "Scene/TabScene/Tab3/AchievementsList", quorvane::GAchievements::count},
        {"scenes/SelectPlayerScene.qscn", "Scene/PlayersList", quorvane::GSelectPlayerScene::maxPlayers},
        {"scenes/DemoMenuScene.qscn", "ItemList", 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.document) + ": " + row.path);
        CSharedRef<BaseNode> root(content->getSceneNode(row.document, false));
        ASSERT_TRUE(root);
        const BaseNode* node = root.get();
        const std::string path = row.path;
        // Follows the path one name at a time. "Scene/PlayersList" gives "Scene" from 0 to 5, then
        // "PlayersList" from 6 to 17, and the next start, 18, lies past the length and ends the
        // loop. A name that is not found makes the node null, which ends it too.
        for (size_t at = 0; node && at <= path.size();) {
            const size_t end = std::min(path.find('/', at), path.size());
            node = node->findChild(CStringId(path.substr(at, end - at).c_str()), 1);
            at = end + 1;
        }
        // A wrong path and a node that is no list both arrive here as null, so one assertion
        // covers the two.
        const ListNode* list = nodeCast<ListNode>(node);
        ASSERT_NE(nullptr, list);
        const BaseNode* shape = collection->findTemplate(list->getTemplateName());
        const BaseNode* element = shape ? shape->findChild(CStringId("Element"), 1) : nullptr;
        ASSERT_NE(nullptr, element);
        // The number shown is worked out from heights, which is only right for a list that runs
        // downwards.
        ASSERT_EQ(0, list->getOrientation()) << "a column";
        // Cut to whole elements: a list 300 high with elements of 70 shows 4, and the part of a
        // fifth does not count. With 4 items at most it would need no buttons, with 5 it would.
        const u32 shown = static_cast<u32>(list->getBounds().Y / element->getBounds().Y);
        if (row.mostItems > shown) {
            for (const char* part : {"PrevButton", "NextButton"}) {
                // The buttons are looked up in the template, because the list makes its own from
                // there.
                const BaseNode* button = shape->findChild(CStringId(part), 1);
                EXPECT_TRUE(button && button->isKindOf(ENT_CONTROL_NODE)) << part;
            }
        }
    }
}

// The render list is sorted by depth over the whole screen manager: a message
// box a screen opens draws in front of that screen only when all of it lies
// deeper than all of the screen.
TEST_F(DemoAssets, MessageBoxesAScreenOpensDrawInFrontOfIt)
{
    loadSharedContent();
    const struct {
        const char* screen;
        const char* box;
    } rows[] = {
        {"scenes/SelectPlayerScene.qscn", "MessageBox2Buttons"},
        // The notice of a failed save opens over whichever screen is current.
        {"scenes/SelectPlayerScene.qscn", "MessageBox1Button"},
        {"scenes/MainMenuScene.qscn", "MessageBox1Button"},
        {"scenes/MapScene.qscn", "MessageBox1Button"},
        {"scenes/ShopScene.qscn", "MessageBox1Button"},
    };
    // The depths of a tree, the parts of its controls' templates included.
    std::function<void(const BaseNode*, f32&, f32&)> widen = [&](const BaseNode* node, f32& lowest, f32& highest) {
        // The two limits are passed by reference and only ever widened, so one pair collects the
        // range of a whole tree.
        lowest = std::min(lowest, node->getAbsoluteDepth());
        highest = std::max(highest, node->getAbsoluteDepth());
        // Template parts can lie at depths of their own, so a control's range has to include them
        // as well as its children.
        if (const ControlNode* control = nodeCast<ControlNode>(node))
            if (control->getTemplateRoot())
                widen(control->getTemplateRoot(), lowest, highest);
        for (u32 i = 0; i < node->getChildCount(); ++i)
            widen(node->getChild(i), lowest, highest);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.screen) + " with " + row.box);
        // Loaded afresh for each row, so a box opened for one row cannot still hang from the next
        // row's screen.
        CSharedRef<BaseNode> root(content->getSceneNode(row.screen, false));
        SceneNode* scene = nodeCast<SceneNode>(root.get());
        ASSERT_NE(nullptr, scene);
        ASSERT_TRUE(manager->setScene(scene));
        // 60 steps, 600 ms, let the screen come in before the box is asked for.
        step(60);
        // Two texts are passed for either kind of box, the one with a single button included. The
        // texts and the message are dictionary references, so a missing key would also show up in
        // the log.
        core::array<core::stringw> texts;
        texts.push_back(L"%Yes%");
        texts.push_back(L"%No%");
        SceneNode* box = scene->showMessageBox(CStringId(row.box), texts, core::stringw(), L"%SelectPlayer_WantDelete%");
        ASSERT_NE(nullptr, box);
        step(60);
        // Depths are read from the absolute transforms, so both trees are brought up to date right
        // before they are measured.
        scene->updateAbsoluteTransform();
        box->updateAbsoluteTransform();
        // The limits start inside out, the lowest at the largest value and the highest at the
        // smallest, so the first node visited sets both. lowest() is needed here: min() of a
        // floating type is the smallest positive value, and depths below zero would be missed.
        f32 screenLowest = std::numeric_limits<f32>::max(), screenHighest = std::numeric_limits<f32>::lowest();
        // Copied before the screen is measured, so the box's range also starts inside out.
        f32 boxLowest = screenLowest, boxHighest = screenHighest;
        widen(scene, screenLowest, screenHighest);
        widen(box, boxLowest, boxHighest);
        // A greater depth is drawn later, hence in front. If the screen reaches 50, the box has to
        // begin above 50; at exactly 50 the sort would have no depth to order them by.
        EXPECT_LT(screenHighest, boxLowest);
        manager->setScene(nullptr);
        step();
    }
    EXPECT_EQ(std::vector<std::string>(), errors());
}

// Proves the checks used by the other tests rather than an asset. A class registered through a row
// must be made from its ClassOverride, read its own property, be checked against its own table,
// and still have an unknown property reported.
TEST_F(DemoAssets, AGameClassOfATestRowIsCheckedAsItselfByItsClassOverride)
{
    // Registered before any document is read, since the factory decides at that moment whether an
    // override can be made.
    quorvane::registerNodeClassRows(CNodeFactory::Instance(), {quorvane::nodeClassRow<GTestBadgeNode>()});
    loadSharedContent();
    // Position belongs to the sprite, so this shows that inherited properties are accepted beside
    // the badge's own.
    const std::string good = badgeScreen("<vector3d Name=\"Position\" Value=\"10;20;5\"/>");
    EXPECT_EQ(std::vector<std::string>(), unknownProperties(readerOver(good).get()));
    // The same text goes through the engine's real loader, because unknownProperties only looks at
    // names and never sets a value.
    CSharedRef<BaseNode> root(loadSceneDocument(readerOver(good).get(), CContentKey(content.get(), "badge.qscn")));
    const GTestBadgeNode* badge = nullptr;
    // Scene and then Badge are looked up one level at a time. If a step fails the badge stays null
    // and the assertion below reports it.
    if (const BaseNode* scene = root ? root->findChild(CStringId("Scene"), 1) : nullptr)
        badge = nodeCast<GTestBadgeNode>(scene->findChild(CStringId("Badge"), 1));
    ASSERT_NE(nullptr, badge) << "made by its ClassOverride";
    // 3 is the BadgeLevel that badgeScreen writes.
    EXPECT_EQ(3, badge->level);
    // The path decides the templates only: "scenes/" selects the screens' collection. No such file
    // has to exist, as the root is already loaded.
    ASSERT_NO_FATAL_FAILURE(showDocument(root.get(), "scenes/Badge.qscn"));
    // A template document whose root is no scene, as a firework's, is loaded but not shown.
    CSharedRef<BaseNode> lone(loadSceneDocument(
        readerOver("<SceneNode Type=\"SpriteNode\" ClassOverride=\"GTestBadgeNode\"/>").get(),
        CContentKey(content.get(), "levels/common/Badge/b.qscn")));
    // The root itself is the badge here, which a cast of the loaded root confirms.
    ASSERT_TRUE(nodeCast<GTestBadgeNode>(lone.get()));
    ASSERT_NO_FATAL_FAILURE(showDocument(lone.get(), "levels/common/Badge/b.qscn"));
    // The first call ended by taking its scene out, and the second returned before setting one, so
    // no scene may be current.
    EXPECT_EQ(nullptr, manager->getCurrentScene());
    EXPECT_EQ(std::vector<std::string>(), errors());

    // Glitter is the one key no table has. The expected text shows the whole format: the path, a
    // colon, the class actually made and the key.
    EXPECT_EQ(std::vector<std::string>{"BadgeScreen/Scene/Badge: GTestBadgeNode has no property Glitter"},
              unknownProperties(readerOver(badgeScreen("<int Name=\"Glitter\" Value=\"1\"/>")).get()));
}

// Checks the two kinds of unknown class. A Type nobody registered leaves no node at all, while an
// unknown ClassOverride falls back to its Type, so the sprite's bag is still read and supplies the
// name Orphan for the path.
TEST_F(DemoAssets, ClassesNobodyRegisteredAreNamedWithTheirPlace)
{
    // The first child is an empty element without a name, so it also exercises closing a node with
    // no end element and writing its type in brackets.
    const std::string document =
        "<SceneNode Type=\"SceneNode\"><Properties><string Name=\"Name\" Value=\"Root\"/></Properties>"
        "<SceneNode Type=\"NoSuchNode\"/>"
        "<SceneNode Type=\"SpriteNode\" ClassOverride=\"GNoSuchClass\">"
        "<Properties><string Name=\"Name\" Value=\"Orphan\"/></Properties></SceneNode></SceneNode>";
    // The extra parentheses keep the comma between the two strings from being taken as a separator
    // of the macro's arguments. The order is that in which the nodes close.
    EXPECT_EQ((std::vector<std::string>{"Root/(NoSuchNode): no class NoSuchNode",
                                        "Root/Orphan: no class GNoSuchClass for its ClassOverride"}),
              unknownProperties(readerOver(document).get()));
}

// What each button of the game's screens opens, as the screens' click
// handlers open it: the document and the class its root must be of. A row
// without a document is a button that opens no screen (it goes back, closes
// or acts in place). A row's button is a node name or a button class.
struct SButtonOpens {
    // Compared as text with the paths documents() returns, so it must be written relative to
    // assets/ with forward slashes.
    const char* screen;
    const char* button;
    // Null for a button that opens no screen. The className is then null too and is not looked at.
    const char* opens;
    const wchar_t* className;
};

// A row for a button that opens Screen. The class name is taken from the class itself, and so is
// the document unless a path is given. The path is given where the opening screen has a constant
// of its own, such as GMapScene::shopScenePath, so that the constant really used is the one
// tested.
template <class Screen>
SButtonOpens opening(const char* screen, const char* button, const char* path = Screen::documentPath)
{
    return SButtonOpens{screen, button, path, Screen::staticClassName()};
}

// A row that only declares that the button exists and opens nothing. It is still needed, since a
// button without a row is reported.
SButtonOpens inPlace(const char* screen, const char* button)
{
    return SButtonOpens{screen, button, nullptr, nullptr};
}

// The rows are written by hand, and EveryButtonOfAScreenOpensADocumentOfItsClass holds them
// against the documents from both sides. A button added to a screen needs a row here, and a button
// removed from one needs its row removed.
std::vector<SButtonOpens> screenButtons()
{
    using namespace quorvane;
    const char* const mainMenu = GMainMenuScene::documentPath;
    const char* const inGameMenu = GInGameMenuScene::documentPath;
    const char* const map = GMapScene::documentPath;
    const char* const options = GOptionsScene::documentPath;
    // The first row that matches a button is used. One row can serve many buttons through their
    // class: the GMapLocationButton row covers all the locations of the map, whatever their names,
    // and the GShopButton row does the same for the shop.
    return {
        opening<GQuitConfirmationScene>(mainMenu, "QuitButton"),
        opening<GSelectPlayerScene>(mainMenu, "ChangePlayerButton"),
        opening<GMapScene>(mainMenu, "NewGameButton", GMainMenuScene::mapScenePath),
        opening<GCreditsScene>(mainMenu, "CreditsButton"),
        opening<GOptionsScene>(mainMenu, "OptionsButton"),
        opening<GAchievementsScene>(mainMenu, "AchievementsButton"),
        inPlace(mainMenu, "Baloon"),
        inPlace(mainMenu, "Baloon2"),
        inPlace(mainMenu, "BackButton"),
        opening<GOptionsScene>(inGameMenu, "OptionsButton"),
        opening<GHelpScene>(inGameMenu, "HelpButton"),
        opening<GQuitConfirmationScene>(inGameMenu, "ExitGameButton"),
        inPlace(inGameMenu, "ResumeButton"),
        inPlace(inGameMenu, "RestartButton"),
        inPlace(inGameMenu, "MainMenuButton"),
        opening<GSelectPlayerInputNameScene>(GSelectPlayerScene::documentPath, "NewPlayerButton",
                                             GSelectPlayerScene::inputNamePath),
        inPlace(GSelectPlayerScene::documentPath, "OkButton"),
        inPlace(GSelectPlayerScene::documentPath, "DeletePlayerButton"),
        inPlace(GSelectPlayerInputNameScene::documentPath, "OkButton"),
        inPlace(GSelectPlayerInputNameScene::documentPath, "CancelButton"),
        opening<GShopScene>(map, "ShopButton", GMapScene::shopScenePath),
        opening<GLoadingLevelScene>(map, "PlayButton"),
        // A location whose obligatory upgrades are not bought opens the shop.
        opening<GShopScene>(map, "GMapLocationButton", GMapScene::shopScenePath),
        inPlace(map, "BackButton"),
        opening<GMapScene>(GLevelCompletedScene::documentPath, "OkButton", GLevelCompletedScene::mapScenePath),
        inPlace(GShopScene::documentPath, "GShopButton"),
        inPlace(GShopScene::documentPath, "BackButton"),
        inPlace(options, "MuteSoundButton"),
        inPlace(options, "MuteMusicButton"),
        inPlace(options, "FullscreenButton"),
        inPlace(options, "CursorButton"),
        inPlace(options, "BackButton"),
        inPlace(GAchievementsScene::documentPath, "Tab1Button"),
        inPlace(GAchievementsScene::documentPath, "Tab2Button"),
        inPlace(GAchievementsScene::documentPath, "Tab3Button"),
        inPlace(GAchievementsScene::documentPath, "BackButton"),
        inPlace(GAchievementUnlockedScene::documentPath, "OkButton"),
        inPlace("scenes/ComicsScene1.qscn", "BackButton"),
        inPlace(GCreditsScene::documentPath, "BackButton"),
        inPlace(GHelpScene::documentPath, "BackButton"),
        inPlace(GHelpScene::documentPath, "NextButton"),
        inPlace(GHelpScene::documentPath, "CloseButton"),
        inPlace(GLevelObjectivesScene::documentPath, "OkButton"),
        inPlace(GMiniCompletedScene::documentPath, "OkButton"),
        inPlace(GQuitConfirmationScene::documentPath, "YesButton"),
        inPlace(GQuitConfirmationScene::documentPath, "NoButton"),
        opening<GInGameMenuScene>(GGamePlayScene::documentPath, "MenuButton"),
        opening<GHelpScene>(GGamePlayScene::documentPath, "HelpButton"),
        opening<GLevelObjectivesScene>(GGamePlayScene::documentPath, "GoalsButton"),
        // The building menu's buttons and the goal lines act on the level in place.
        inPlace(GGamePlayScene::documentPath, "AbortButton"),
        inPlace(GGamePlayScene::documentPath, "UpgradeButton"),
        inPlace(GGamePlayScene::documentPath, "DestroyButton"),
        inPlace(GGamePlayScene::documentPath, "SellButton"),
        inPlace(GGamePlayScene::documentPath, "RepairButton"),
        inPlace(GGamePlayScene::documentPath, "CustomAction1Button"),
        inPlace(GGamePlayScene::documentPath, "ActiveFeature1Button"),
        inPlace(GGamePlayScene::documentPath, "ActiveFeature2Button"),
        inPlace(GGamePlayScene::documentPath, "CleanButton"),
        inPlace(GGamePlayScene::documentPath, "CustomServeButton"),
        inPlace(GGamePlayScene::documentPath, "BuyButton"),
        inPlace(GGamePlayScene::documentPath, "AcceptSellOfferButton"),
        inPlace(GGamePlayScene::documentPath, "DeclineSellOfferButton"),
        inPlace(GGamePlayScene::documentPath, "Goal1"),
        inPlace(GGamePlayScene::documentPath, "Goal2"),
        inPlace(GGamePlayScene::documentPath, "Goal3"),
        inPlace(GGamePlayScene::documentPath, "Goal4"),
        inPlace(GGamePlayScene::documentPath, "BackToBuildButton"),
        inPlace(GGamePlayScene::documentPath, "HotelsButton"),
        inPlace(GGamePlayScene::documentPath, "JoysButton"),
        inPlace(GGamePlayScene::documentPath, "FactoriesButton"),
        // The tab scene's own buttons of the materials and workers tabs.
        inPlace(GGamePlayScene::documentPath, "Tab4Button"),
        inPlace(GGamePlayScene::documentPath, "Tab5Button"),
    };
}

// Every button of every game screen has its row, and every screen a row opens
// loads as the class the opening screen asks for: a missing document or a
// misspelt ClassOverride would leave the player on a screen that does nothing.
TEST_F(DemoAssets, EveryButtonOfAScreenOpensADocumentOfItsClass)
{
    const std::vector<SButtonOpens> rows = screenButtons();
    std::vector<std::string> problems;
    // Remembers rows, not buttons: the key is built from the row's own text, so a row matched by
    // class counts as used after its first button.
    std::set<std::string> seen;
    std::function<void(const std::string&, const BaseNode*)> walk = [&](const std::string& path,
                                                                        const BaseNode* node) {
        if (node->isKindOf(ENT_BUTTON_NODE)) {
            const std::string name = node->getName().getString().c_str();
            const std::string className = narrow(node->getClassName());
            // The screen must match first, because names such as BackButton occur on many screens
            // with different meanings.
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const SButtonOpens& entry) {
                return path == entry.screen && (name == entry.button || className == entry.button);
            });
            // Reported rather than asserted, so that a new screen shows all its missing rows at
            // once.
            if (row == rows.end())
                problems.push_back(path + ": " + name + " has no row");
            else
                seen.insert(path + ":" + row->button);
        }
        // Only children are walked, so a button that exists inside a control's template needs no
        // row here.
        for (u32 i = 0; i < node->getChildCount(); ++i)
            walk(path, node->getChild(i));
    };
    for (const std::string& path : documents(".qscn", "scenes")) {
        CSharedRef<BaseNode> root(content->getSceneNode(path.c_str(), false));
        ASSERT_TRUE(root) << path;
        // Template collections and scenes that are not of the game's own screen class have no
        // click handlers described by the table and are left out.
        if (root->isKindOf(quorvane::EGT_BASE_SCENE))
            walk(path, root.get());
    }
    // The other direction: a row that no button matched is out of date or misspelt, and a row with
    // a document has that document loaded.
    for (const SButtonOpens& row : rows) {
        const std::string where = std::string(row.screen) + ":" + row.button;
        if (!seen.count(where))
            problems.push_back(where + ": no such button");
        if (!row.opens)
            continue;
        CSharedRef<BaseNode> opened(content->getSceneNode(row.opens, false));
        // The class is compared by name after loading. A document whose ClassOverride is not
        // registered still loads, as its Type, so checking that it loads would not be enough.
        if (!opened)
            problems.push_back(where + " opens " + row.opens + ", which does not load");
        else if (narrow(opened->getClassName()) != narrow(row.className))
            problems.push_back(where + " opens " + row.opens + " as " + narrow(opened->getClassName()) + ", not "
                               + narrow(row.className));
    }
    EXPECT_EQ(std::vector<std::string>(), problems);
}

// The demo menu as the end-to-end test and the benchmarks use it: drawn
// back to front in the order of its document, its sparks flying.
TEST_F(DemoAssets, DemoMenuDrawsBackToFrontAndItsSparksFly)
{
    loadSharedContent();
    CSharedRef<BaseNode> root(content->getSceneNode("scenes/DemoMenuScene.qscn", false));
    SceneNode* scene = nodeCast<SceneNode>(root.get());
    ASSERT_NE(nullptr, scene);
    ASSERT_TRUE(manager->setScene(scene));
    scene->updateAbsoluteTransform();
    // Holds what the scene would draw in one frame. It is replaced in each round below, so the
    // order is judged on the last frame registered, after the scene has run for a while.
    RenderList list;
    for (int i = 0; i < 60; ++i) {
        list = RenderList();
        scene->registerForRender(&list);
        step();
    }
    // Nodes register in the order of the tree; sorting brings them into the order in which they
    // are drawn.
    list.sort();
    // The place of a node in the drawing order, or -1 when it is not drawn at all.
    auto drawnAt = [&](const BaseNode* node) {
        for (u32 i = 0; i < list.size(); ++i)
            if (list[i].node == node)
                return static_cast<int>(i);
        return -1;
    };
    // Finds a named part inside a control's template, such as the Frame of PlayButton. Null when
    // the control, its template or the part is missing, which the assertions below catch.
    auto part = [&](const char* control, const char* name) -> BaseNode* {
        const ControlNode* owner = nodeCast<ControlNode>(controls::childNamed(scene, control));
        return owner && owner->getTemplateRoot() ? owner->getTemplateRoot()->findChild(CStringId(name), 1) : nullptr;
    };
    // The second of each pair is drawn over the first.
    const struct {
        // A null control means that the node belongs to the document itself; otherwise it is a
        // template part of the named control.
        const char* lowerControl;
        const char* lower;
        const char* upperControl;
        const char* upper;
    } pairs[] = {
        {nullptr, "Background", nullptr, "Panel"},
        {nullptr, "Panel", nullptr, "Title"},
        {nullptr, "Panel", "PlayButton", "Frame"},
        {"PlayButton", "Frame", "PlayButton", "Text"},
        {"QuitButton", "Frame", "QuitButton", "Text"},
        {nullptr, "Panel", "SoundCheck", "Box"},
        {"SoundCheck", "Box", "SoundCheck", "Text"},
        {nullptr, "Panel", "VolumeSlider", "SlidingArea"},
        {"VolumeSlider", "SlidingArea", "VolumeSlider", "Knob"},
        {nullptr, "Panel", nullptr, "Sparkles"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(pair.lower) + " under " + pair.upper);
        const BaseNode* lower =
            pair.lowerControl ? part(pair.lowerControl, pair.lower) : controls::childNamed(scene, pair.lower);
        const BaseNode* upper =
            pair.upperControl ? part(pair.upperControl, pair.upper) : controls::childNamed(scene, pair.upper);
        ASSERT_NE(nullptr, lower);
        ASSERT_NE(nullptr, upper);
        // Only the lower node is checked for being drawn. The upper one must then have a greater
        // index, so it cannot be the -1 of a node that is missing.
        EXPECT_LE(0, drawnAt(lower));
        EXPECT_LT(drawnAt(lower), drawnAt(upper));
    }
    // OptionsButton has not been touched by the mouse, so its frame must show the normal picture.
    const SpriteNode* frame = nodeCast<SpriteNode>(part("OptionsButton", "Frame"));
    ASSERT_NE(nullptr, frame);
    // Without a texture the comparison is made with an empty text, so the test fails with a
    // readable message instead of following a null pointer.
    EXPECT_EQ(CStringId("scenes/images/MainMenu/ButtonNormal.png").getString(),
              frame->getAtlasTexture() ? frame->getAtlasTexture()->getContentKey().getName() : "");
    const ParticleSystemNode* sparks = nodeCast<ParticleSystemNode>(controls::childNamed(scene, "Sparkles"));
    ASSERT_NE(nullptr, sparks);
    ASSERT_NE(nullptr, sparks->getEmitter());
    // Particles must be alive after the 60 steps. An emitter alone would not prove that it emits.
    EXPECT_LT(0u, sparks->getParticles().size());
    EXPECT_EQ(std::vector<std::string>(), errors());
}

// The render list is sorted by depth over the whole screen manager, so a
// screen opened over the running menu draws in front of it only when all of
// its own drawing lies deeper than all of the menu's (its walkers included).
TEST_F(DemoAssets, ScreensOpenedOverTheMenuDrawInFrontOfIt)
{
    loadSharedContent();
    // Each screen with the one it opens over.
    const struct {
        // The two documents are shown one after the other, never together; it is their depth
        // ranges that are compared.
        const char* screen;
        const char* over;
    } rows[] = {
        {"scenes/OptionsScene.qscn", "scenes/MainMenuScene.qscn"},
        {"scenes/CreditsScene.qscn", "scenes/MainMenuScene.qscn"},
        {"scenes/AchievementsScene.qscn", "scenes/MainMenuScene.qscn"},
        {"scenes/SelectPlayerScene.qscn", "scenes/MainMenuScene.qscn"},
        {"scenes/QuitConfirmationScene.qscn", "scenes/MainMenuScene.qscn"},
        {"scenes/SelectPlayerInputNameScene.qscn", "scenes/SelectPlayerScene.qscn"},
        {"scenes/LevelObjectivesScene.qscn", "scenes/GamePlayScene.qscn"},
        {"scenes/InGameMenuScene.qscn", "scenes/GamePlayScene.qscn"},
        {"scenes/HelpScene.qscn", "scenes/GamePlayScene.qscn"},
        {"scenes/AchievementUnlockedScene.qscn", "scenes/GamePlayScene.qscn"},
    };
    // The depths a document's leaves (the nodes that draw) lie at, after it
    // ran for a while.
    auto depths = [&](const char* path, f32& lowest, f32& highest) {
        // Returns its results through references, because the fatal assertions inside need a
        // function without a return value.
        CSharedRef<BaseNode> root(content->getSceneNode(path, false));
        SceneNode* scene = nodeCast<SceneNode>(root.get());
        ASSERT_NE(nullptr, scene) << path;
        ASSERT_TRUE(manager->setScene(scene));
        // Running first matters because moving or spawned nodes, such as the menu's walkers, may
        // lie at other depths than the document writes.
        step(60);
        scene->updateAbsoluteTransform();
        lowest = std::numeric_limits<f32>::max();
        highest = std::numeric_limits<f32>::lowest();
        // A plain stack instead of recursion. The order of the visit does not matter, since only
        // the smallest and the largest depth are kept.
        std::vector<const BaseNode*> open{scene};
        while (!open.empty()) {
            const BaseNode* node = open.back();
            open.pop_back();
            for (u32 i = 0; i < node->getChildren().size(); ++i)
                open.push_back(node->getChildren()[i]);
            // A node with children is treated as a group that draws nothing, so its own depth must
            // not widen the range.
            if (node->getChildren().empty()) {
                lowest = std::min(lowest, node->getAbsoluteDepth());
                highest = std::max(highest, node->getAbsoluteDepth());
            }
        }
        manager->setScene(nullptr);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.screen);
        // The starting values are overwritten by depths(). The wrappers below stop the test if a
        // document failed, so that they are never compared as results.
        f32 screenLowest = 0, screenHighest = 0, underLowest = 0, underHighest = 0;
        ASSERT_NO_FATAL_FAILURE(depths(row.screen, screenLowest, screenHighest));
        ASSERT_NO_FATAL_FAILURE(depths(row.over, underLowest, underHighest));
        // The deepest leaf of the screen underneath must lie below the shallowest leaf of the
        // screen on top. A menu from 0 to 40 needs an upper screen that begins above 40.
        EXPECT_LT(underHighest, screenLowest) << row.over;
    }
}

// The screens of the game hold every node and state their classes look for.
TEST_F(DemoAssets, GameScreensHoldWhatTheirClassesBind)
{
    loadSharedContent();
    // One node a class looks up by name. The path does not name the root itself, and inside a
    // template collection it begins with the template's name.
    struct SBoundNode {
        std::string document;
        std::string path; // names from the root, '/' between levels
        // Checked with isKindOf, so a base kind is enough: ENT_CONTROL_NODE accepts a button, and
        // ENT_BASE_NODE accepts a node of any kind.
        s32 kind;
        // Empty when no state is looked for. States the node has beyond these are not reported.
        std::string states; // ';' between names
        // The node's own flag in a freshly loaded document, before any scene has run. A child can
        // be visible here while its parent is hidden, as with the ProgressNode of the offer tabs
        // and its bar.
        bool visible;
    };
    // The fixed rows come first. The blocks that follow append rows for nodes that repeat by
    // number or by name, and one loop at the end checks them all in the same way.
    std::vector<SBoundNode> nodes = {
        {"scenes/LogosScene.qscn", "Scene/Logo1", ENT_SPRITE_NODE, "Swap", true},
        {"scenes/LogosScene.qscn", "Scene/Logo2", ENT_SPRITE_NODE, "Swap;Swap0", true},
        {"scenes/IntroScene.qscn", "Scene/ProgressBg", ENT_BASE_NODE, "", true},
        {"scenes/IntroScene.qscn", "Scene/Progress", ENT_BASE_NODE, "", true},
        {"scenes/MainMenuScene.qscn", "Scene", ENT_BASE_NODE, "NavTo;NavFrom;NavFromSlide;NavBackTo;NavBackToSlide;NoTransTo", true},
        {"scenes/MainMenuScene.qscn", "Scene/WelcomeText", ENT_TEXT_NODE, "", true},
        // Back from the player list, the town shows again.
        {"scenes/MainMenuScene.qscn", "BgScene", ENT_CONTROL_NODE, "NavTo;NavFrom;NavBackTo;NavBackToSlide", true},
        {"scenes/MainMenuScene.qscn", "BgScene/ActiveBg/BackButton", ENT_CONTROL_NODE, "Appear;Disappear", false},
        {"scenes/MainMenuScene.qscn", "BgScene/ActiveBg/ClipNode", ENT_BASE_NODE, "", false},
        {"scenes/MainMenuScene.qscn", "BgScene/ActiveBg/ClipNode/ScrollPanel", ENT_BASE_NODE, "Scrolling", true},
        {"scenes/MainMenuScene.qscn", "Scene/NewGameButton", ENT_BUTTON_NODE, "", true},
        {"scenes/MainMenuScene.qscn", "Scene/ChangePlayerButton", ENT_BUTTON_NODE, "", true},
        {"scenes/MainMenuScene.qscn", "Scene/OptionsButton", ENT_BUTTON_NODE, "", true},
        {"scenes/MainMenuScene.qscn", "Scene/AchievementsButton", ENT_BUTTON_NODE, "", true},
        {"scenes/MainMenuScene.qscn", "Scene/CreditsButton", ENT_BUTTON_NODE, "", true},
        {"scenes/MainMenuScene.qscn", "Scene/QuitButton", ENT_BUTTON_NODE, "", true},
        {"scenes/MainMenuScene.qscn", "BgScene/Baloon", ENT_CONTROL_NODE, "", true},
        {"scenes/MainMenuScene.qscn", "BgScene/Baloon2", ENT_CONTROL_NODE, "", true},
        {"scenes/MainMenuScene.qscn", "BgScene/Traffic/Layer/Bike", quorvane::EGT_MAIN_MENU_BIKE_NODE, "", true},
        {"scenes/MainMenuScene.qscn", "BgScene/Traffic/Layer/Bike/Body", ENT_SPRITE_NODE,
         "Right;RightRightRightUp;RightRightUp;RightUp;RightUpUp;RightUpUpUp;Up;LeftUpUpUp;LeftUpUp;LeftUp;LeftLeftUp;LeftLeftLeftUp;Left;LeftLeftDown;LeftLeftLeftDown;LeftDown;LeftDownDown;LeftDownDownDown;Down;RightDownDownDown;RightDownDown;RightDown;RightRightDown;RightRightRightDown", true},
        {"scenes/MainMenuScene.qscn", "BgScene/Traffic/Layer/Cars", ENT_SPAWNER_NODE, "", true},
        {"scenes/MainMenuScene.qscn", "BgScene/Traffic/Layer/Cars/Car", quorvane::EGT_MAIN_MENU_CAR_NODE, "", true},
        {"scenes/MainMenuScene.qscn", "BgScene/Traffic/Layer/Cars/Car/Body", ENT_SPRITE_NODE,
         "Up1;Up2;Up3;Up4;Up5;Up6;Down1;Down2;Down3;Down4;Down5;Down6", true},
        {"scenes/MainMenuScene.qscn", "BgScene/Traffic/Layer/Clouds/Cloud1", quorvane::EGT_MAIN_MENU_CLOUD_NODE, "", true},
        {"scenes/MainMenuScene.qscn", "BgScene/Traffic/Layer/Pedestrians/Pedestrian1",
         quorvane::EGT_MAIN_MENU_PEDESTRIAN_NODE, "", true},
        {"scenes/MainMenuScene.qscn", "BgScene/Traffic/Layer/Pedestrians/Pedestrian1/Body", ENT_SPRITE_NODE,
         "Up;Down", true},
        {"scenes/TemplateCollection.qscn", "MenuCar/Body", ENT_SPRITE_NODE,
         "Up1;Up2;Up3;Up4;Up5;Up6;Down1;Down2;Down3;Down4;Down5;Down6", true},
        {"scenes/TemplateCollection.qscn", "MenuCloud", quorvane::EGT_MAIN_MENU_CLOUD_NODE, "", true},
        {"scenes/TemplateCollection.qscn", "MenuPedestrian/Body", ENT_SPRITE_NODE, "Up;Down", true},
        {"scenes/TemplateCollection.qscn", "MapBird", quorvane::EGT_BIRD_NODE, "", true},
        {"scenes/TemplateCollection.qscn", "MapBird/Body", ENT_SPRITE_NODE,
         "Right;RightUp;Up;LeftUp;Left;LeftDown;Down;RightDown;Right_Flap;RightUp_Flap;Up_Flap;LeftUp_Flap;Left_Flap;LeftDown_Flap;Down_Flap;RightDown_Flap", true},
        {"scenes/TemplateCollection.qscn", "TextTrailStar", quorvane::EGT_TEXT_TRAIL_NODE, "Start", true},
        {"scenes/TemplateCollection.qscn", "TextTrailStar/Text", ENT_TEXT_NODE, "Start;Stop;Die", true},
        {"scenes/MapScene.qscn", "Scene/CircularBird", quorvane::EGT_CIRCULAR_BIRD_NODE, "", true},
        {"scenes/CreditsScene.qscn", "Scene/Frame", quorvane::EGT_RECTANGLE_NODE, "", true},
        {"scenes/LoadingLevelScene.qscn", "Scene", ENT_BASE_NODE, "NavTo;NavFrom;NavBackTo;NavBackFrom;NavToComics3", true},
        {"scenes/LoadingLevelScene.qscn", "Scene/ProgressBg", ENT_BASE_NODE, "", true},
        {"scenes/LoadingLevelScene.qscn", "Scene/Progress", ENT_BASE_NODE, "", true},
        {"scenes/LevelObjectivesScene.qscn", "Scene", ENT_BASE_NODE, "NavTo;NavFrom;NavBackTo;NavBackFrom", true},
        {"scenes/LevelObjectivesScene.qscn", "Scene/LevelText", ENT_TEXT_NODE, "", true},
        {"scenes/LevelObjectivesScene.qscn", "Scene/WelcomeText", ENT_TEXT_NODE, "", true},
        {"scenes/LevelObjectivesScene.qscn", "Scene/InfoText", ENT_TEXT_NODE, "", true},
        {"scenes/LevelObjectivesScene.qscn", "Scene/Clock", ENT_SPRITE_NODE, "", true},
        {"scenes/LevelObjectivesScene.qscn", "Scene/ExpertTimeText", ENT_TEXT_NODE, "", true},
        {"scenes/LevelObjectivesScene.qscn", "Scene/GStar", ENT_SPRITE_NODE, "", true},
        {"scenes/LevelObjectivesScene.qscn", "Scene/ExpertScoreText", ENT_TEXT_NODE, "", true},
        {"scenes/LevelObjectivesScene.qscn", "Scene/SStar", ENT_SPRITE_NODE, "", true},
        {"scenes/LevelObjectivesScene.qscn", "Scene/ScoreText", ENT_TEXT_NODE, "", true},
        {"scenes/LevelObjectivesScene.qscn", "Scene/OkButton", ENT_BUTTON_NODE, "", true},
        {"scenes/LevelCompletedScene.qscn", "Scene", ENT_BASE_NODE, "NavTo;NavFrom;NavBackTo;NavBackFrom", true},
        {"scenes/LevelCompletedScene.qscn", "Scene/ExpertTimeNode", ENT_BASE_NODE, "", true},
        {"scenes/LevelCompletedScene.qscn", "Scene/ExpertTimeNode/Text", ENT_TEXT_NODE, "", true},
        {"scenes/LevelCompletedScene.qscn", "Scene/TimeNode", ENT_BASE_NODE, "", true},
        {"scenes/LevelCompletedScene.qscn", "Scene/TimeNode/Text", ENT_TEXT_NODE, "", true},
        {"scenes/LevelCompletedScene.qscn", "Scene/TimeScoreNode", ENT_BASE_NODE, "", true},
        {"scenes/LevelCompletedScene.qscn", "Scene/TimeScoreNode/Text", ENT_TEXT_NODE, "", true},
        {"scenes/LevelCompletedScene.qscn", "Scene/ExpertScoreNode", ENT_BASE_NODE, "", true},
        {"scenes/LevelCompletedScene.qscn", "Scene/ExpertScoreNode/Text", ENT_TEXT_NODE, "", true},
        {"scenes/LevelCompletedScene.qscn", "Scene/ScoreNode", ENT_BASE_NODE, "", true},
        {"scenes/LevelCompletedScene.qscn", "Scene/ScoreNode/Text", ENT_TEXT_NODE, "", true},
        {"scenes/LevelCompletedScene.qscn", "Scene/DoneText", ENT_TEXT_NODE, "", true},
        {"scenes/LevelCompletedScene.qscn", "Scene/OkButton", ENT_BUTTON_NODE, "", true},
        {"scenes/MiniCompletedScene.qscn", "Scene", ENT_BASE_NODE, "NavTo;NavFrom;NavBackTo;NavBackFrom", true},
        {"scenes/MiniCompletedScene.qscn", "Scene/TimeNode", ENT_BASE_NODE, "", true},
        {"scenes/MiniCompletedScene.qscn", "Scene/TimeNode/Text", ENT_TEXT_NODE, "", true},
        {"scenes/MiniCompletedScene.qscn", "Scene/ScoreNode", ENT_BASE_NODE, "", true},
        {"scenes/MiniCompletedScene.qscn", "Scene/ScoreNode/Text", ENT_TEXT_NODE, "", true},
        {"scenes/MiniCompletedScene.qscn", "Scene/DoneText", ENT_TEXT_NODE, "", true},
        {"scenes/MiniCompletedScene.qscn", "Scene/OkButton", ENT_BUTTON_NODE, "", true},
        {"scenes/ComicsScene1.qscn", "Scene", ENT_BASE_NODE, "NavTo;NavFrom;NavBackTo;NavBackFrom;NavFromComics3", true},
        {"scenes/ComicsScene1.qscn", "Scene/DarkBg", ENT_BASE_NODE, "OnAppear;OnDisappear", true},
        {"scenes/ComicsScene1.qscn", "Scene/BackButton", ENT_BUTTON_NODE, "OnAppear", false},
        {"scenes/ComicsScene1.qscn", "Scene/Parts", ENT_BASE_NODE, "", true},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part1", ENT_BASE_NODE, "", false},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part1/Picture", ENT_SPRITE_NODE, "OnAppear;OnDisappear;Unhide", true},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part1/Bg", ENT_BASE_NODE, "OnAppear;OnDisappear;Unhide", true},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part1/Bg/TextBgNoDisappear", ENT_BASE_NODE, "OnAppear;OnDisappear", true},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part1/Bg/TextBg", ENT_BASE_NODE, "OnAppear;OnDisappear", true},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part2", ENT_BASE_NODE, "", false},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part2/Picture", ENT_SPRITE_NODE, "OnAppear;OnDisappear;Unhide", true},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part2/Bg", ENT_BASE_NODE, "OnAppear;OnDisappear;Unhide", true},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part2/Bg/TextBgNoWait", ENT_BASE_NODE, "OnAppear;OnDisappear", true},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part2/Bg/TextBg", ENT_BASE_NODE, "OnAppear;OnDisappear", true},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part3", ENT_BASE_NODE, "", false},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part3/Picture", ENT_SPRITE_NODE, "OnAppear;OnDisappear;Unhide", true},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part3/Bg", ENT_BASE_NODE, "OnAppear;OnDisappear;Unhide", true},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part3/Bg/TextBgNoDisappear", ENT_BASE_NODE, "OnAppear;OnDisappear", true},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part3/Bg/TextBg", ENT_BASE_NODE, "OnAppear;OnDisappear", true},
        {"scenes/ComicsScene1.qscn", "Scene/Parts/Part2/NavToMini3Marker", ENT_BASE_NODE, "", true},
        {"scenes/SelectPlayerScene.qscn", "Scene", ENT_BASE_NODE, "NavTo;NavFrom;NavBackTo;NavBackFrom", true},
        {"scenes/SelectPlayerScene.qscn", "Scene/PlayersList", ENT_LIST_NODE, "", true},
        {"scenes/SelectPlayerScene.qscn", "Scene/OkButton", ENT_CONTROL_NODE, "", true},
        {"scenes/SelectPlayerScene.qscn", "Scene/NewPlayerButton", ENT_CONTROL_NODE, "", true},
        {"scenes/SelectPlayerScene.qscn", "Scene/DeletePlayerButton", ENT_CONTROL_NODE, "", true},
        {"scenes/SelectPlayerInputNameScene.qscn", "Scene", ENT_BASE_NODE, "NavTo;NavFrom;NavBackTo;NavBackFrom", true},
        {"scenes/SelectPlayerInputNameScene.qscn", "Scene/NameEdit", ENT_EDIT_NODE, "", true},
        {"scenes/SelectPlayerInputNameScene.qscn", "Scene/OkButton", ENT_CONTROL_NODE, "", true},
        {"scenes/SelectPlayerInputNameScene.qscn", "Scene/ReasonText", ENT_TEXT_NODE, "", true},
        {"scenes/SelectPlayerInputNameScene.qscn", "Scene/CancelButton", ENT_CONTROL_NODE, "", true},
        {"scenes/OptionsScene.qscn", "Scene/SoundSlider", ENT_SLIDER_NODE, "", true},
        {"scenes/OptionsScene.qscn", "Scene/MusicSlider", ENT_SLIDER_NODE, "", true},
        {"scenes/OptionsScene.qscn", "Scene/FullscreenButton", ENT_BUTTON_NODE, "", true},
        {"scenes/OptionsScene.qscn", "Scene/CursorButton", ENT_BUTTON_NODE, "", true},
        {"scenes/OptionsScene.qscn", "Scene/MuteSoundButton", ENT_BUTTON_NODE, "", true},
        {"scenes/OptionsScene.qscn", "Scene/MuteMusicButton", ENT_BUTTON_NODE, "", true},
        {"scenes/OptionsScene.qscn", "Scene/BackButton", ENT_BUTTON_NODE, "", true},
        {"scenes/OptionsScene.qscn", "Scene", ENT_BASE_NODE, "NavToSlide;NavBackFromSlide;NavBackFrom", true},
        {"scenes/CreditsScene.qscn", "Scene/BackButton", ENT_CONTROL_NODE, "", true},
        {"scenes/HelpScene.qscn", "Scene/TabScene", ENT_TAB_SCENE_NODE, "", true},
        {"scenes/HelpScene.qscn", "Scene/BackButton", ENT_BUTTON_NODE, "", true},
        {"scenes/HelpScene.qscn", "Scene/NextButton", ENT_BUTTON_NODE, "", true},
        {"scenes/HelpScene.qscn", "Scene/CloseButton", ENT_CONTROL_NODE, "", true},
        {"scenes/InGameMenuScene.qscn", "Scene/ResumeButton", ENT_CONTROL_NODE, "", true},
        {"scenes/InGameMenuScene.qscn", "Scene/RestartButton", ENT_CONTROL_NODE, "", true},
        {"scenes/InGameMenuScene.qscn", "Scene/OptionsButton", ENT_CONTROL_NODE, "", true},
        {"scenes/InGameMenuScene.qscn", "Scene/HelpButton", ENT_CONTROL_NODE, "", true},
        {"scenes/InGameMenuScene.qscn", "Scene/MainMenuButton", ENT_CONTROL_NODE, "", true},
        {"scenes/InGameMenuScene.qscn", "Scene/ExitGameButton", ENT_CONTROL_NODE, "", true},
        {"scenes/QuitConfirmationScene.qscn", "Scene/YesButton", ENT_CONTROL_NODE, "", true},
        {"scenes/QuitConfirmationScene.qscn", "Scene/NoButton", ENT_CONTROL_NODE, "", true},
        {"scenes/AchievementsScene.qscn", "Scene/TabScene/Tab1/AchievementsList", ENT_LIST_NODE, "", true},
        {"scenes/AchievementsScene.qscn", "Scene/TabScene/Tab2/AchievementsList", ENT_LIST_NODE, "", true},
        {"scenes/AchievementsScene.qscn", "Scene/TabScene/Tab3/AchievementsList", ENT_LIST_NODE, "", true},
        {"scenes/AchievementsScene.qscn", "Scene/EarnedText", ENT_TEXT_NODE, "", true},
        {"scenes/AchievementsScene.qscn", "Scene/BackButton", ENT_CONTROL_NODE, "", true},
        {"scenes/AchievementUnlockedScene.qscn", "Scene/AchImage", ENT_SPRITE_NODE, "", true},
        {"scenes/AchievementUnlockedScene.qscn", "Scene/AchName", ENT_TEXT_NODE, "", true},
        {"scenes/AchievementUnlockedScene.qscn", "Scene/AchDesc", ENT_TEXT_NODE, "", true},
        {"scenes/AchievementUnlockedScene.qscn", "Scene/OkButton", ENT_CONTROL_NODE, "", true},
        {"scenes/GamePlayScene.qscn", "InternalGamePlayScene", ENT_CONTROL_NODE, "", true},
        {"scenes/GamePlayScene.qscn", "InternalGamePlayScene/GameMenu", ENT_BASE_NODE, "", true},
        {"scenes/GamePlayScene.qscn", "InternalGamePlayScene/GameMenu/ActionsTabScene", ENT_TAB_SCENE_NODE, "", true},
        {"scenes/GamePlayScene.qscn", "InternalGamePlayScene/GameMenu/RatingNode", ENT_BASE_NODE, "", true},
        {"scenes/GamePlayScene.qscn", "InternalGamePlayScene/GameMenu/TimeNode", ENT_BASE_NODE, "", true},
        {"scenes/GamePlayScene.qscn", "InternalGamePlayScene/GameMenu/TimeNode/TimeText", ENT_TEXT_NODE, "", true},
        {"scenes/GamePlayScene.qscn", "InternalGamePlayScene/GameMenu/TimeNode/Ellipse",
         quorvane::EGT_ELLIPSE_SECTOR_NODE, "", true},
        {"scenes/GamePlayScene.qscn", "InternalGamePlayScene/GameMenu/MenuButton", ENT_CONTROL_NODE, "", true},
        {"scenes/GamePlayScene.qscn", "InternalGamePlayScene/GameMenu/HelpButton", ENT_CONTROL_NODE, "", true},
        {"scenes/GamePlayScene.qscn", "InternalGamePlayScene/GameMenu/GoalsButton", ENT_CONTROL_NODE, "", true},
        {"scenes/TemplateCollection.qscn", "TutorialWindow", ENT_BASE_NODE, "NavTo;NavFrom", true},
        {"scenes/TemplateCollection.qscn", "TutorialWindow/Text", ENT_TEXT_NODE, "", true},
        {"scenes/TemplateCollection.qscn", "TutorialWindow/SkipTutorialButton", ENT_CONTROL_NODE, "", true},
        {"scenes/TemplateCollection.qscn", "TutorialWindow/SkipTutorialButton/bg", ENT_BASE_NODE, "", false},
        {"scenes/MapScene.qscn", "Scene", ENT_BASE_NODE, "NavTo;NavFrom;NavBackTo;NavBackFrom", true},
        {"scenes/MapScene.qscn", "Scene/LocationButtons", ENT_BASE_NODE, "", true},
        {"scenes/MapScene.qscn", "Scene/PlayButton", ENT_CONTROL_NODE, "", true},
        {"scenes/MapScene.qscn", "Scene/ShopButton", ENT_CONTROL_NODE, "", true},
        {"scenes/MapScene.qscn", "Scene/BackButton", ENT_CONTROL_NODE, "", true},
        {"scenes/TemplateCollection.qscn", "MapLocation/Selector", ENT_BASE_NODE, "", false},
        {"scenes/TemplateCollection.qscn", "MapLocation/Star", ENT_BASE_NODE, "Wave", true},
        {"scenes/TemplateCollection.qscn", "MapLocation/Star/Star", ENT_SPRITE_NODE, "", true},
        {"scenes/TemplateCollection.qscn", "MapLocation/Star/Platform", ENT_SPRITE_NODE, "", true},
        {"scenes/ShopScene.qscn", "Scene", ENT_BASE_NODE, "NavTo;NavFrom;NavBackTo;NavBackFrom", true},
        {"scenes/ShopScene.qscn", "Scene/ShopButtons", ENT_BASE_NODE, "", true},
        {"scenes/ShopScene.qscn", "Scene/ScoreText", ENT_TEXT_NODE, "", true},
        {"scenes/ShopScene.qscn", "Scene/Hint1Node", ENT_BASE_NODE, "", false},
        {"scenes/ShopScene.qscn", "Scene/Hint1Node/Title", ENT_TEXT_NODE, "", true},
        {"scenes/ShopScene.qscn", "Scene/Hint1Node/Info", ENT_TEXT_NODE, "", true},
        {"scenes/ShopScene.qscn", "Scene/ShopButtonHLNode", ENT_BASE_NODE, "", true},
        {"scenes/ShopScene.qscn", "Scene/ShopButtonHLNode/Frame", ENT_BASE_NODE, "On;Off", true},
        {"scenes/ShopScene.qscn", "Scene/BackButton", ENT_CONTROL_NODE, "", true},
    };
    // The play screen's display, tabs and information cards.
    {
        const std::string play = "scenes/GamePlayScene.qscn";
        const std::string menu = "InternalGamePlayScene/GameMenu/";
        const std::string tabs = menu + "ActionsTabScene/";
        // Nodes that have to be visible and need no states, so a path and a kind are enough. The
        // loop below fills in the rest of the row.
        const std::vector<std::pair<std::string, s32>> parts = {
            {menu + "MoneyNode", ENT_BASE_NODE},
            {menu + "MoneyNode/MoneyText", ENT_TEXT_NODE},
            {menu + "MoneyNode/IncomeText", ENT_TEXT_NODE},
            {menu + "MoneyNode/ProgressBar", ENT_BASE_PROGRESS_BAR_NODE},
            {menu + "RatingNode/ProgressBarText", ENT_TEXT_NODE},
            {menu + "RatingNode/ProgressBar", ENT_BASE_PROGRESS_BAR_NODE},
            {menu + "TimeNode/TargetTimeText", ENT_TEXT_NODE},
            {menu + "TimeNode/LongArrow", ENT_BASE_NODE},
            {menu + "GoalsNode", ENT_BASE_NODE},
            {menu + "MaterialsAmountTabText", ENT_TEXT_NODE},
            {menu + "WorkersAmountTabText", ENT_TEXT_NODE},
            {tabs + "Tab6/ProgressNode", ENT_BASE_NODE},
            {tabs + "Tab6/ProgressNode/AbortButton", ENT_CONTROL_NODE},
            {tabs + "Tab6/ProgressNode/ProgressBar", ENT_BASE_PROGRESS_BAR_NODE},
            {tabs + "Tab6/ProgressNode/Text", ENT_TEXT_NODE},
            {tabs + "Tab6/ProgressNode/HintText", ENT_TEXT_NODE},
            {tabs + "Tab6/HintText", ENT_TEXT_NODE},
            {tabs + "Tab6/HotelButtonsNode", ENT_CONTROL_NODE},
            {tabs + "Tab6/JoyButtonsNode", ENT_CONTROL_NODE},
            {tabs + "Tab6/CustomServiceButtonsNode", ENT_CONTROL_NODE},
            {tabs + "Tab6/CustomServiceButtonsNode/CustomServeButton", ENT_CONTROL_NODE},
            {tabs + "Tab7/BuyButton", ENT_CONTROL_NODE},
            {tabs + "Tab7/PriceText", ENT_TEXT_NODE},
            {tabs + "Tab7/HintText", ENT_TEXT_NODE},
            {tabs + "Tab9/OfferPriceText", ENT_TEXT_NODE},
            {tabs + "Tab9/AcceptSellOfferButton", ENT_CONTROL_NODE},
            {tabs + "Tab9/DeclineSellOfferButton", ENT_CONTROL_NODE},
            {tabs + "Tab9/HintText", ENT_TEXT_NODE},
        };
        for (const auto& [path, kind] : parts)
            nodes.push_back({play, path, kind, "", true});
        // The tab scene must have Tab1 to Tab10, even those with no further rows of their own.
        for (int i = 1; i <= 10; ++i)
            nodes.push_back({play, tabs + "Tab" + std::to_string(i), ENT_BASE_NODE, "", true});
        // The hotel and joy groups both have a DestroyButton and a SellButton, so the group is
        // part of the path and each copy is checked.
        for (const char* button : {"UpgradeButton", "DestroyButton", "SellButton", "RepairButton", "CustomAction1Button"})
            nodes.push_back({play, tabs + "Tab6/HotelButtonsNode/" + button, ENT_CONTROL_NODE, "", true});
        for (const char* button :
             {"DestroyButton", "SellButton", "ActiveFeature1Button", "ActiveFeature2Button", "CleanButton"})
            nodes.push_back({play, tabs + "Tab6/JoyButtonsNode/" + button, ENT_CONTROL_NODE, "", true});
        for (const char* text : {"LevelText", "MoneyText", "IncomeText", "GuestsText", "PossibleIncomeText",
                                 "PossibleGuestsText"})
            nodes.push_back({play, tabs + "Tab8/" + text, ENT_TEXT_NODE, "", true});
        // Six stars stand in the rating display and six more on the card of Tab8. Each needs both
        // states, as a star is shown either full or empty.
        for (int i = 1; i <= 6; ++i) {
            nodes.push_back({play, menu + "RatingNode/Star" + std::to_string(i), ENT_BASE_NODE, "Full;Empty", true});
            nodes.push_back({play, tabs + "Tab8/RatingNode/Star" + std::to_string(i), ENT_BASE_NODE, "Full;Empty", true});
        }
        // The four goal lines exist twice as well, in the menu and on the card, and must be check
        // boxes.
        for (int i = 1; i <= 4; ++i) {
            nodes.push_back({play, menu + "GoalsNode/Goal" + std::to_string(i), ENT_CHECK_BOX_NODE, "", true});
            nodes.push_back({play, tabs + "Tab8/GoalsNode/Goal" + std::to_string(i), ENT_CHECK_BOX_NODE, "", true});
        }
        // Three tabs carry the same building card, so one set of rows is added for each. A part
        // added to the card has to be added in all three.
        for (const char* tab : {"Tab6", "Tab7", "Tab9"}) {
            const std::string card = tabs + tab + "/BuildingInfoNode/";
            for (const char* text : {"NameText", "StatsText", "AfterUpgradeNode/IncomeNode/Text",
                                     "AfterUpgradeNode/GuestsNode/Text", "DescriptionNode/Text"})
                nodes.push_back({play, card + text, ENT_TEXT_NODE, "", true});
            nodes.push_back({play, card + "BrokenNode", ENT_BASE_NODE, "", true});
            nodes.push_back({play, card + "Preview", ENT_SPRITE_NODE, "", true});
            nodes.push_back({play, card + "Preview/Star1", ENT_SPRITE_NODE, "", true});
        }
        // These templates share one build, a Fill and a Cap. Game_U has an AddImage besides, which
        // gets its own row below.
        for (const char* name : {"Game_SellButton", "Game_UnSellButton", "Game_RestoreButton", "Game_CafeOrderButton",
                                 "Game_U", "CafeFeature1Button", "AquaParkFeature1Button", "AquaParkFeature2Button",
                                 "TruckStationFeature1Button"}) {
            nodes.push_back({"scenes/TemplateCollection.qscn", std::string(name) + "/Fill", ENT_SPRITE_NODE, "", true});
            nodes.push_back({"scenes/TemplateCollection.qscn", std::string(name) + "/Cap", ENT_SPRITE_NODE, "", true});
        }
        nodes.push_back({"scenes/TemplateCollection.qscn", "Game_U/AddImage", ENT_SPRITE_NODE, "", true});
    }
    // The play screen's build menu, offers panels, tooltips and popups, and the
    // templates of their lists.
    {
        const std::string play = "scenes/GamePlayScene.qscn";
        const std::string menu = "InternalGamePlayScene/GameMenu/";
        const std::string tabs = menu + "ActionsTabScene/";
        // Each build tab is paired with its list, since the lists differ in name while the texts
        // around them do not.
        const std::pair<const char*, const char*> buildTabs[] = {
            {"Tab1", "HotelsBuildList"}, {"Tab2", "FactoriesBuildList"}, {"Tab3", "JoysBuildList"}};
        for (const auto& [tab, list] : buildTabs) {
            nodes.push_back({play, tabs + tab + "/" + list, ENT_LIST_NODE, "", true});
            for (const char* text : {"HintText", "Label", "LabelText"})
                nodes.push_back({play, tabs + tab + "/" + text, ENT_TEXT_NODE, "", true});
            nodes.push_back({play, tabs + tab + "/BuildingInfoNode/NameText", ENT_TEXT_NODE, "", true});
            nodes.push_back({play, tabs + tab + "/BackToBuildButton", ENT_CONTROL_NODE, "", true});
        }
        for (const char* button : {"HotelsButton", "JoysButton", "FactoriesButton", "SellButton"})
            nodes.push_back({play, tabs + "Tab10/" + button, ENT_CONTROL_NODE, "", true});
        nodes.push_back({play, tabs + "Tab10/HintText", ENT_TEXT_NODE, "", true});
        nodes.push_back({play, tabs + "Tab10/BuildingInfoNode/NameText", ENT_TEXT_NODE, "", true});
        const std::pair<const char*, const char*> offerTabs[] = {{"Tab4", "BuyMaterialsList"},
                                                                 {"Tab5", "TrainWorkersList"}};
        // The progress display is hidden until it is needed, while the parts inside it keep their
        // own flag visible, so that showing the parent shows them all.
        for (const auto& [tab, list] : offerTabs) {
            nodes.push_back({play, tabs + tab + "/ProgressNode", ENT_BASE_NODE, "", false});
            nodes.push_back({play, tabs + tab + "/ProgressNode/ProgressBar", ENT_BASE_PROGRESS_BAR_NODE, "", true});
            nodes.push_back({play, tabs + tab + "/ProgressNode/Text", ENT_TEXT_NODE, "", true});
            nodes.push_back({play, tabs + tab + "/ButtonsNode/" + list, ENT_LIST_NODE, "", true});
            nodes.push_back({play, tabs + tab + "/HintText", ENT_TEXT_NODE, "", true});
        }
        // The tooltips and the texts each one has filled in. The tooltip itself starts hidden and
        // its texts do not.
        const std::pair<const char*, std::vector<const char*>> tips[] = {
            {"MaterialsWorkersTooltipNode", {"NameText", "MaterialsText", "WorkersText"}},
            {"WorkersInfoNode", {"NameText", "WorkersText"}},
            {"MoneyInfoNode", {"NameText", "MoneyText"}},
            {"FeatureInfoNode", {"NameText"}},
            {"IncomeGuestsInfoNode", {"NameText", "IncomeText", "GuestsText"}},
            {"GuestsInfoNode", {"NameText", "IncomeText", "GuestsText"}}};
        for (const auto& [tip, texts] : tips) {
            nodes.push_back({play, menu + tip, ENT_BASE_NODE, "", false});
            for (const char* text : texts)
                nodes.push_back({play, menu + tip + "/" + text, ENT_TEXT_NODE, "", true});
        }
        const std::string templates = "scenes/TemplateCollection.qscn";
        for (const char* list : {"Game_HotelsBuildList", "Game_JoysBuildList", "Game_FactoriesBuildList"})
            nodes.push_back({templates, std::string(list) + "/Element/Image", ENT_SPRITE_NODE, "", true});
        for (const char* list : {"Game_BuyMaterialsList", "Game_TrainWorkersList"})
            nodes.push_back({templates, std::string(list) + "/Element/Text", ENT_TEXT_NODE, "", true});
        // Five buttons of each kind, for instance "Game_MaterialsButton1/Frame". The frame needs a
        // normal and a disabled look.
        for (int i = 1; i <= 5; ++i) {
            for (const char* kind : {"Game_MaterialsButton", "Game_WorkersButton"})
                nodes.push_back({templates, kind + std::to_string(i) + "/Frame", ENT_SPRITE_NODE,
                                 "Normal;NormalDisable", true});
        }
        nodes.push_back({templates, "MoneyStar", ENT_BASE_NODE, "", true});
    }
    // The nine locations, from the first level past the auction at 7.
    for (int i = 1; i <= 9; ++i)
        nodes.push_back({"scenes/MapScene.qscn", "Scene/LocationButtons/Location" + std::to_string(i),
                         quorvane::EGT_MAP_LOCATION_BUTTON, "", true});
    // The six panels; the first two list no upgrade, the next two one.
    for (int panel = 1; panel <= 6; ++panel) {
        // The panel is hidden as loaded, while its arrows and its level, time and rank texts are
        // visible inside it.
        const std::string at = "Scene/LevelHint" + std::to_string(panel) + "Node";
        nodes.push_back({"scenes/MapScene.qscn", at, ENT_BASE_NODE, "", false});
        for (const char* part : {"Arrow", "ArrowL", "ArrowR"})
            nodes.push_back({"scenes/MapScene.qscn", at + "/" + part, ENT_BASE_NODE, "", true});
        for (const char* part : {"LevelText", "TimeText", "RankText"})
            nodes.push_back({"scenes/MapScene.qscn", at + "/" + part, ENT_TEXT_NODE, "", true});
        for (int place = 1; place <= 2; ++place) {
            // Whole-number division gives the count of upgrades a panel lists: panels 1 and 2 give
            // 0, panels 3 and 4 give 1, panels 5 and 6 give 2. On panel 3, place 1 is therefore
            // visible and place 2 is not.
            const bool listed = place <= (panel - 1) / 2;
            const std::string number = std::to_string(place);
            // The text, sign and icon of a place always share one visibility, so an unused place
            // leaves nothing behind on the panel.
            nodes.push_back({"scenes/MapScene.qscn", at + "/Place" + number + "Text", ENT_TEXT_NODE, "", listed});
            nodes.push_back({"scenes/MapScene.qscn", at + "/Place" + number + "Sign", ENT_SPRITE_NODE, "", listed});
            nodes.push_back({"scenes/MapScene.qscn", at + "/Icon" + number, ENT_SPRITE_NODE, "", listed});
        }
    }
    for (const char* upgrade : shopUpgradeNames) {
        // The buttons are named after the upgrades, so the list of names also gives the paths.
        // GameConfigurationsReadWhole checks the same names in the upgrade configuration.
        const std::string at = std::string("Scene/ShopButtons/") + upgrade;
        nodes.push_back({"scenes/ShopScene.qscn", at, quorvane::EGT_SHOP_BUTTON, "", true});
        nodes.push_back({"scenes/ShopScene.qscn", at + "/PriceText", ENT_TEXT_NODE, "Normal;Bought;Locked", true});
        // Hidden as loaded, although it has the same three states as the price.
        nodes.push_back({"scenes/ShopScene.qscn", at + "/Bought", ENT_BASE_NODE, "Normal;Bought;Locked", false});
    }
    // The demo levels: their places and layers, loaded as the level scene loads them.
    for (const char* folder : demoLevels) {
        const std::string level = std::string("levels/") + folder + "/Level.qscn";
        nodes.push_back({level, "Background", ENT_SPRITE_NODE, "", true});
        nodes.push_back({level, "Buildings", ENT_CONTROL_NODE, "", true});
        // The short level has three places.
        const int places = std::string(folder) == "level2" ? 3 : 6;
        // The places are numbered from 1 without gaps, three in level2 and six in the other demo
        // levels.
        for (int place = 1; place <= places; ++place)
            nodes.push_back({level, "Buildings/Place" + std::to_string(place), quorvane::EGT_BUILDING_NODE, "", true});
        nodes.push_back({level, "CargosNode", ENT_BASE_NODE, "", true});
        // Present but hidden in each of the demo levels.
        nodes.push_back({level, "Pedestrians", ENT_BASE_NODE, "", false});
    }
    nodes.push_back({"levels/level1/Level.qscn", "Spawner", quorvane::EGT_ONCE_SPAWNER_NODE, "", true});
    // The short level's decoration: walkers three levels below the level.
    for (const char* walker : {"Street/Walker1", "Street/Walker2"})
        nodes.push_back({"levels/level2/Level.qscn", std::string("Decorations/") + walker, quorvane::EGT_PEDESTRIAN_NODE,
                         "", true});
    for (const char* bird : {"Sky/Bird1", "Sky/Bird2"})
        nodes.push_back({"levels/level2/Level.qscn", std::string("Decorations/") + bird, quorvane::EGT_BIRD_NODE, "", true});
    // The auction: what its class and the mini-game base bind.
    const std::string auction = "levels/minigame_auction/Level.qscn";
    nodes.push_back({auction, "Scene", ENT_CONTROL_NODE, "NavTo;NavFrom;NavBackTo;NavBackFrom", true});
    nodes.push_back({auction, "Scene/Game", ENT_CONTROL_NODE, "", true});
    for (int zone = 1; zone <= 3; ++zone) {
        const std::string at = "Scene/Game/Zone" + std::to_string(zone);
        nodes.push_back({auction, at, ENT_CONTROL_NODE, "", true});
        // Each zone has one object, which needs looks for resting, hovering and both sides of a
        // press.
        nodes.push_back({auction, at + "/Obj", ENT_SPRITE_NODE, "Normal;NormalHover;Pressed;Press", true});
    }
    nodes.push_back({auction, "Scene/UI", ENT_CONTROL_NODE, "", true});
    nodes.push_back({auction, "Scene/UI/TimeLeft", ENT_TEXT_NODE, "", true});
    nodes.push_back({auction, "Scene/UI/LongArrow", ENT_BASE_NODE, "", true});
    nodes.push_back({auction, "Scene/UI/Ellipse", quorvane::EGT_ELLIPSE_SECTOR_NODE, "", true});
    nodes.push_back({auction, "Scene/UI/ScoreText", ENT_TEXT_NODE, "", true});
    nodes.push_back({auction, "Scene/UI/Zuvor", ENT_BASE_NODE, "Disappear", true});
    nodes.push_back({auction, "Scene/UI/ZuvorText", ENT_BASE_NODE, "Appear;Disappear", true});
    nodes.push_back({auction, "Scene/MenuButton", ENT_BUTTON_NODE, "", true});
    // The hidden-object games: what their classes and the base bind.
    for (const char* folder : {"minigame_hidden", "minigame_hidden2"}) {
        const std::string hidden = std::string("levels/") + folder + "/Level.qscn";
        nodes.push_back({hidden, "Scene", ENT_CONTROL_NODE, "NavTo;NavFrom;NavBackTo;NavBackFrom", true});
        nodes.push_back({hidden, "Scene/Game/BgObjects/HintTrailNode", quorvane::EGT_PATH_MOVABLE_NODE, "", true});
        nodes.push_back({hidden, "Scene/Game/BgObjects/HintTrailNode/Particles", ENT_PARTICLE_SYSTEM_NODE, "", true});
        nodes.push_back({hidden, "Scene/Game/BgObjects/FoundNode", ENT_SPAWNER_NODE, "On", true});
        nodes.push_back({hidden, "Scene/Game/HitObjects", ENT_BASE_NODE, "", true});
        // The same five objects must be in both hidden-object games, directly under HitObjects.
        for (const char* object : {"Key", "Vase", "Lamp", "Clock", "Book"})
            nodes.push_back({hidden, std::string("Scene/Game/HitObjects/") + object, ENT_SPRITE_NODE, "", true});
        nodes.push_back({hidden, "Scene/UI", ENT_CONTROL_NODE, "", true});
        for (const char* text : {"TimeTarg", "TimeCurr", "ObjCount"})
            nodes.push_back({hidden, std::string("Scene/UI/") + text, ENT_TEXT_NODE, "", true});
        nodes.push_back({hidden, "Scene/UI/Zuvor", ENT_BASE_NODE, "Disappear", true});
        nodes.push_back({hidden, "Scene/UI/ZuvorText", ENT_BASE_NODE, "Appear;Disappear", true});
        nodes.push_back({hidden, "Scene/MenuButton", ENT_BUTTON_NODE, "", true});
        nodes.push_back({hidden, "Scene/HintButton", ENT_BUTTON_NODE, "", true});
    }
    // Expected in the second hidden-object game alone, so it stands outside the loop over the two
    // folders.
    nodes.push_back({"levels/minigame_hidden2/Level.qscn", "Scene/UI/PrevewImage", ENT_SPRITE_NODE, "", true});
    // Looked up in the screens' collection although the games lie under levels/, because
    // mini-games run with the screens' templates.
    nodes.push_back({screenTemplatesPath, "HOFoundStarNode", quorvane::EGT_SHIELD_STAR_NODE, "", true});
    // The building pictures and the overlays the buildings clone.
    const std::string templates = levelTemplatesPath;
    for (const char* type : {"BuildingPlace", "Camping1", "Camping2", "Hostel1", "GuestHouse1", "BusinessHotel1",
                             "HotelN51", "HotelN61", "Cafe", "CityMall", "AquaPark", "Statue", "Garden", "Memorial",
                             "TruckStation", "REAgency", "PRAgency", "Pyramid", "Station"}) {
        const std::string at = type;
        // The list mixes building types with and without a tier number, and the empty
        // BuildingPlace. Each needs the whole set of parts, so a new building type needs a
        // template as complete as these and a name in the list above.
        nodes.push_back({templates, at + "/Ground", ENT_SPRITE_NODE,
                         "Setting1;Setting2;Setting3;Setting4;DestroySetting1;DoneSetting1", true});
        // Hidden in the template, unlike the ground and the selector, so a cloned building does
        // not show its picture merely by being made.
        nodes.push_back({templates, at + "/Picture", ENT_SPRITE_NODE,
                         "Done;Owned;NotOwned;Restoring;CancelRestoring;Destroy;AfterBuild", false});
        nodes.push_back({templates, at + "/Selector", ENT_SPRITE_NODE,
                         "Focus;KillFocus;FocusHover;NormalHover;FocusKillHover;NormalKillHover;Press", true});
        nodes.push_back({templates, at + "/StarIcons", ENT_BASE_NODE, "", false});
        nodes.push_back({templates, at + "/StarIcons/Star1", ENT_SPRITE_NODE, "", true});
        // A text node with the smile as a sprite below it. Only the text node is hidden, which
        // hides the pair.
        nodes.push_back({templates, at + "/SmileIcon", ENT_TEXT_NODE, "", false});
        nodes.push_back({templates, at + "/SmileIcon/Smile", ENT_SPRITE_NODE, "", true});
    }
    nodes.push_back({templates, "SmileIcon/Smile", ENT_SPRITE_NODE, "", true});
    for (const char* dial : {"PhoneIcon/Progress", "ForSaleNode/Progress", "MoneyLetter/Progress"}) {
        const std::string at = dial;
        nodes.push_back({templates, at + "/Face", ENT_SPRITE_NODE, "", true});
        // The three dials share one build, and the sector needs an ordinary and an alert look.
        nodes.push_back({templates, at + "/Sector", quorvane::EGT_ELLIPSE_SECTOR_NODE, "Normal;Alert", true});
        nodes.push_back({templates, at + "/Hand", ENT_SPRITE_NODE, "", true});
    }
    nodes.push_back({templates, "ForSaleNode/Bg", ENT_SPRITE_NODE, "", true});
    nodes.push_back({templates, "ForSaleNode/PriceText", ENT_TEXT_NODE, "", true});
    nodes.push_back({templates, "ServeArea/Blue", ENT_SPRITE_NODE, "", true});
    nodes.push_back({templates, "ServeArea/Green", ENT_SPRITE_NODE, "", true});
    nodes.push_back({templates, "WorkersText", ENT_TEXT_NODE, "", false});
    for (const char* icon : {"Feature1Icon", "Feature2Icon"}) {
        // Fill and Cap take the same three states, but the cap starts hidden.
        nodes.push_back({templates, std::string(icon) + "/Fill", ENT_SPRITE_NODE, "Active;Recharging;Ready", true});
        nodes.push_back({templates, std::string(icon) + "/Cap", ENT_SPRITE_NODE, "Active;Recharging;Ready", false});
    }
    nodes.push_back({templates, "MoneyBurst", ENT_SPRITE_NODE, "MoneyBurst", true});
    nodes.push_back({templates, "RepairIcon", ENT_SPRITE_NODE, "Active", true});
    nodes.push_back({templates, "DirtyIcon", ENT_SPRITE_NODE, "Active", true});
    nodes.push_back({templates, "UnfinishedIcon/Bg", ENT_SPRITE_NODE, "", true});
    nodes.push_back({templates, "UnfinishedIcon/Text", ENT_TEXT_NODE, "", true});
    nodes.push_back({templates, "MoneyLetter/Icon", ENT_SPRITE_NODE, "Appear;Disappear;DisappearHit", true});
    nodes.push_back({templates, "MoneyLetter/Text", ENT_TEXT_NODE, "Appear;Disappear;DisappearHit", true});
    // The timed work's vehicles, site and effects, and the neutral cars.
    std::string flight, eight;
    // Four diagonal directions with four suffixes make 16 state names, beginning
    // "RightUp;RightUp_BeforeUnloading". A semicolon is put before every name except the first, so
    // the splitting below meets no empty name.
    for (const char* direction : {"RightUp", "RightDown", "LeftUp", "LeftDown"})
        for (const char* suffix : {"", "_BeforeUnloading", "_Unloading", "_AfterUnloading"})
            flight += std::string(flight.empty() ? "" : ";") + direction + suffix;
    // The eight directions, used for the bodies of the bus, the car and the truck.
    for (const char* direction : {"Right", "RightUp", "Up", "LeftUp", "Left", "LeftDown", "Down", "RightDown"})
        eight += std::string(eight.empty() ? "" : ";") + direction;
    nodes.push_back({templates, "Helicopter", quorvane::EGT_PATH_MOVABLE_NODE, "MovingTo;MovingFrom", false});
    nodes.push_back({templates, "Helicopter/Body", ENT_SPRITE_NODE, flight, true});
    nodes.push_back({templates, "Helicopter/Cargo", ENT_SPRITE_NODE, "", true});
    nodes.push_back({templates, "Helicopter/CargoShadow", ENT_SPRITE_NODE, "", true});
    nodes.push_back({templates, "Bus", quorvane::EGT_PATH_MOVABLE_NODE, "MovingFrom", false});
    nodes.push_back({templates, "Bus/Body", ENT_SPRITE_NODE, eight, true});
    nodes.push_back({templates, "Cargo", ENT_BASE_NODE, "", true});
    // The crate has the helicopter's four diagonals, without the suffixes.
    nodes.push_back({templates, "Cargo/Crate", ENT_SPRITE_NODE, "RightUp;RightDown;LeftUp;LeftDown", true});
    nodes.push_back({templates, "Construction", ENT_BASE_NODE, "", false});
    nodes.push_back({templates, "Construction/Scaffold", ENT_SPRITE_NODE,
                     "PreBuild1;PreBuild2;Build;Working;PostBuild1;PostBuild2", true});
    nodes.push_back({templates, "Construction/ProgressBar", ENT_PROGRESS_BAR_NODE, "", true});
    nodes.push_back({templates, "ProgressBarOverBuilding", ENT_PROGRESS_BAR_NODE, "", false});
    nodes.push_back({templates, "BuildingProgressBar/SlidingArea", ENT_SPRITE_NODE, "", true});
    nodes.push_back({templates, "BuildingProgressBar/Knob", ENT_SPRITE_NODE, "", true});
    nodes.push_back({templates, "ConstructionSelector", ENT_SPRITE_NODE, "Focus;KillFocus", true});
    nodes.push_back({templates, "LevelStarEffect", ENT_BASE_NODE, "", false});
    nodes.push_back({templates, "LevelStarEffect/Star", ENT_SPRITE_NODE, "Activate", true});
    for (const char* cloud : {"Cloud1", "Cloud2", "Cloud3"}) {
        // The clouds are hidden as loaded, their pictures are not, so making the cloud visible is
        // enough to show it.
        nodes.push_back({templates, cloud, quorvane::EGT_PATH_MOVABLE_NODE, "", false});
        nodes.push_back({templates, std::string(cloud) + "/Picture", ENT_SPRITE_NODE, "", true});
    }
    for (const char* car : {"LevelCar", "LevelTruck"}) {
        nodes.push_back({templates, car, quorvane::EGT_CAR_NODE, "", true});
        nodes.push_back({templates, std::string(car) + "/Body", ENT_SPRITE_NODE, eight, true});
    }
    // Checks one row at a time. A node that is missing ends the test, while a wrong kind,
    // visibility or state is reported and the loop goes on.
    for (const auto& row : nodes) {
        SCOPED_TRACE(row.document + ": " + row.path);
        // The document is asked for again for each row, so a row needs nothing from the row before
        // it and the rows can stand in any order.
        CSharedRef<BaseNode> root(content->getSceneNode(row.document.c_str(), false));
        ASSERT_TRUE(root);
        const BaseNode* node = root.get();
        std::string path = row.path;
        // The same walk as for the lists: one name per level, stopping at the first that is not
        // found.
        for (size_t at = 0; node && at <= path.size();) {
            const size_t end = std::min(path.find('/', at), path.size());
            node = node->findChild(CStringId(path.substr(at, end - at).c_str()), 1);
            at = end + 1;
        }
        ASSERT_NE(nullptr, node);
        EXPECT_TRUE(node->isKindOf(row.kind));
        EXPECT_EQ(row.visible, node->isVisible());
        std::string states = row.states;
        // Cuts the states at each ';'. "Swap;Swap0" gives "Swap" from 0 to 4 and "Swap0" from 5 to
        // 10. An empty text never enters the loop, unlike the path loop above, which runs once for
        // an empty path.
        for (size_t at = 0; at < states.size();) {
            const size_t end = std::min(states.find(';', at), states.size());
            const std::string state = states.substr(at, end - at);
            EXPECT_NE(nullptr, node->findState(CStringId(state.c_str()))) << "state " << state;
            at = end + 1;
        }
    }
    EXPECT_EQ(std::vector<std::string>(), errors());
}

// The map's locations are made as their class and name levels of the level
// scores, the mini-games at 7, 15 and 23; the shop's buttons name every upgrade once.
TEST_F(DemoAssets, MapAndShopButtonsNameTheirLevelsAndUpgrades)
{
    loadSharedContent();
    // The scores serve as the list of known levels, so the map is compared with what the game
    // itself reads.
    CSharedRef<IXMLReader> scoresFile(files->createXMLReader("levels/common/LevelScores.xml"));
    CSharedRef<quorvane::GLevelScores> scores(new quorvane::GLevelScores());
    ASSERT_TRUE(scores->load(scoresFile.get()));
    CSharedRef<BaseNode> map(content->getSceneNode("scenes/MapScene.qscn", false));
    // Each step is guarded, so a missing document or node ends as a null that the assertion below
    // reports.
    const BaseNode* scene = map ? map->findChild(CStringId("Scene"), 1) : nullptr;
    const BaseNode* locations = scene ? scene->findChild(CStringId("LocationButtons"), 1) : nullptr;
    ASSERT_NE(nullptr, locations);
    // 21 locations of the business game and 3 mini-games. The positions checked below count from
    // 0.
    ASSERT_EQ(24u, locations->getChildCount());
    for (u32 i = 0; i < locations->getChildCount(); ++i) {
        const auto* location = nodeCast<quorvane::GMapLocationButton>(locations->getChild(i));
        ASSERT_NE(nullptr, location) << i;
        const core::stringc level = location->getAssociatedLevelName();
        quorvane::SLevelScore score;
        EXPECT_TRUE(scores->findScore(level, score)) << i << ": " << level.c_str();
        // Comparing two conditions tests both directions at once: the auction must be at position
        // 7 and must not be at any other. The next two do the same for the hidden-object games.
        EXPECT_EQ(i == 7, level == "minigame_auction") << i;
        EXPECT_EQ(i == 15, level == "minigame_hidden") << i;
        EXPECT_EQ(i == 23, level == "minigame_hidden2") << i;
        // Level L stands at (L - 1) + (L - 1) / 7, past the mini-games before
        // it; the last business location holds the final level, 35.
        if (level.find("level") == 0) {
            // The digits after "level": "level12" gives 12.
            const u32 number = static_cast<u32>(std::stoul(level.subString(5, level.size() - 5).c_str()));
            // The formula from the other side: i / 8 is the number of mini-games passed. Position
            // 6 is level 7, position 8 is (8 - 1) + 1 = level 8, and position 16 is (16 - 2) + 1 =
            // level 15. Position 22 would give 21 and is the exception.
            EXPECT_EQ(i == 22 ? 35u : (i - i / 8) + 1, number) << i << ": " << level.c_str();
        }
        // Every location's level is there.
        EXPECT_TRUE(files->existFile(quorvane::GLoadingLevelScene::levelDocumentPath(level))) << i << ": "
                                                                                             << level.c_str();
    }

    // The comics of the configuration are the ones the map's developer keys open.
    CSharedRef<IXMLReader> comicsFile(files->createXMLReader("scenes/ComicsConfiguration.xml"));
    quorvane::GComicsConfiguration comics;
    ASSERT_TRUE(comics.load(comicsFile.get()));
    ASSERT_LT(0u, comics.getCount());
    // The configuration is asked by level number, so a range of levels is tried and those without
    // a comic are skipped. A comic placed at level 40 or beyond would not be seen here.
    for (s32 comicLevel = 0; comicLevel < 40; ++comicLevel) {
        const quorvane::GComicsEntry* comic = comics.findByLevel(comicLevel);
        if (!comic)
            continue;
        SCOPED_TRACE(comic->scenePath.c_str());
        EXPECT_TRUE(files->existFile(comic->scenePath));
        bool keyed = false;
        // The developer keys are the digits 1 to 5. It is enough that one of them opens this
        // comic.
        for (u32 digit = 1; digit <= 5; ++digit)
            keyed = keyed || quorvane::GMapScene::developerComicPath(digit) == comic->scenePath.c_str();
        EXPECT_TRUE(keyed);
    }

    CSharedRef<IXMLReader> upgradesFile(files->createXMLReader("levels/common/UpgradesConfiguration.xml"));
    CSharedRef<quorvane::GUpgradesConfiguration> upgrades(new quorvane::GUpgradesConfiguration());
    ASSERT_TRUE(upgrades->load(upgradesFile.get()));
    CSharedRef<BaseNode> shop(content->getSceneNode("scenes/ShopScene.qscn", false));
    scene = shop ? shop->findChild(CStringId("Scene"), 1) : nullptr;
    const BaseNode* buttons = scene ? scene->findChild(CStringId("ShopButtons"), 1) : nullptr;
    ASSERT_NE(nullptr, buttons);
    std::set<std::string> named;
    for (u32 i = 0; i < buttons->getChildCount(); ++i) {
        const auto* button = nodeCast<quorvane::GShopButton>(buttons->getChild(i));
        ASSERT_NE(nullptr, button) << i;
        EXPECT_NE(nullptr, upgrades->findUpgrade(button->getUpgradeName())) << button->getUpgradeName().getString().c_str();
        // insert reports whether the name was new, so a second button for the same upgrade fails
        // here.
        EXPECT_TRUE(named.insert(button->getUpgradeName().getString().c_str()).second) << "once";
    }
    // Each name is a known upgrade and none occurs twice, so equal counts mean that no upgrade is
    // left without a button.
    EXPECT_EQ(upgrades->getUpgrades().size(), named.size());
    EXPECT_EQ(std::vector<std::string>(), errors());
}

// The map's circling bird names a template of the screens' collection that
// has the "Body" it flies.
TEST_F(DemoAssets, TheMapsCircularBirdNamesATemplateWithABody)
{
    loadSharedContent();
    CSharedRef<BaseNode> map(content->getSceneNode("scenes/MapScene.qscn", false));
    const BaseNode* scene = map ? map->findChild(CStringId("Scene"), 1) : nullptr;
    const auto* circle =
        nodeCast<quorvane::GCircularBirdNode>(scene ? scene->findChild(CStringId("CircularBird"), 1) : nullptr);
    ASSERT_NE(nullptr, circle);
    // The bird is not part of the map's document, only the id of its template is. A wrong id would
    // load without complaint, so it is resolved here in the collection the map is shown with.
    const BaseNode* bird = collection->findTemplate(circle->BirdTemplateID);
    ASSERT_NE(nullptr, bird) << circle->BirdTemplateID.getString().c_str();
    EXPECT_NE(nullptr, bird->findChild(CStringId("Body"), 1));
    EXPECT_EQ(std::vector<std::string>(), errors());
}

// The game's configurations, read by its own readers from the files the
// start-up reads.
TEST_F(DemoAssets, GameConfigurationsReadWhole)
{
    // Only EXPECT can be used here, as a fatal assertion is not allowed in a function that returns
    // a value. The returned reference lives until the end of the statement, which covers the load
    // it is passed to.
    auto reader = [&](const char* path) {
        CSharedRef<IXMLReader> made(files->createXMLReader(path));
        EXPECT_TRUE(made) << path;
        return made;
    };

    CSharedRef<quorvane::GLevelScores> scores(new quorvane::GLevelScores());
    ASSERT_TRUE(scores->load(reader("levels/common/LevelScores.xml").get()));
    for (const char* level : {"level1", "level2", "level3", "minigame_auction", "minigame_hidden", "minigame_hidden2"}) {
        quorvane::SLevelScore score;
        // The score is read only after the level was found. The ordinary target must be above zero
        // and below the expert target, and there must be some time to play in.
        ASSERT_TRUE(scores->findScore(level, score)) << level;
        EXPECT_LT(0, score.score) << level;
        EXPECT_LT(score.score, score.expertScore) << level;
        EXPECT_LT(0, score.time) << level;
    }

    // A few types of each build menu, every one of them with a name of its menu.
    CSharedRef<quorvane::GBuildingsConfiguration> buildings(new quorvane::GBuildingsConfiguration());
    ASSERT_TRUE(buildings->load(reader("levels/common/BuildingsConfiguration.xml").get()));
    // Where a demolition leaves a place.
    const quorvane::GBuildingType* place = buildings->findType(CStringId("BuildingPlace"));
    ASSERT_NE(nullptr, place);
    EXPECT_EQ(0, place->level);
    // One feature: no upgrade of the shop unlocks a second for it.
    const quorvane::GBuildingType* cafe = buildings->findType(CStringId("Cafe"));
    ASSERT_NE(nullptr, cafe);
    EXPECT_EQ(1u, cafe->activeFeatures.size());
    // Gathers the names from all the menus, also those the demo's configuration leaves out. The
    // upgrades are checked against it further down.
    std::set<std::string> menuTypes;
    for (s32 menu = 0; menu < quorvane::EBM_COUNT; ++menu) {
        // Filled in by getBuildMenuEntries together with the returned array, which carries no
        // length of its own.
        u32 count = 0;
        const quorvane::SBuildMenuEntry* entries = quorvane::getBuildMenuEntries(quorvane::EBuildMenu(menu), count);
        u32 present = 0;
        for (u32 i = 0; i < count; ++i) {
            menuTypes.insert(entries[i].typeName);
            present += buildings->findType(CStringId(entries[i].typeName)) ? 1 : 0;
        }
        // The demo needs at least two types in each menu, not the whole menu, so the ones present
        // are counted instead of requiring every entry.
        EXPECT_LE(2u, present) << "build menu " << menu;
    }
    for (const auto& entry : buildings->getTypes()) {
        const std::string name = entry.first.getString().c_str();
        const quorvane::GBuildingType* type = entry.second.get();
        SCOPED_TRACE(name);
        // An empty building place (Level 0) is built on, not built.
        if (type->level != 0) {
            EXPECT_LT(0.f, type->cost);
            EXPECT_LT(0.f, type->buildTime) << "written as a float";
        }
        // The last tier of a building names no next level. Any name that is given must lead to a
        // type, or upgrading would end nowhere.
        if (!type->nextLevelName.isEmpty()) {
            EXPECT_NE(nullptr, buildings->findType(type->nextLevelName)) << "its next level exists";
        }
    }

    // Every upgrade the shop counts; one free for everybody, some required
    // by a level, each allowing buildings the catalogue knows.
    CSharedRef<quorvane::GUpgradesConfiguration> upgrades(new quorvane::GUpgradesConfiguration());
    ASSERT_TRUE(upgrades->load(reader("levels/common/UpgradesConfiguration.xml").get()));
    // Counted over the loop and judged after it: exactly one upgrade may be free and at least two
    // must be required by a level.
    u32 free = 0, obligatory = 0;
    for (const char* name : shopUpgradeNames) {
        SCOPED_TRACE(name);
        const quorvane::GUpgrade* upgrade = upgrades->findUpgrade(CStringId(name));
        ASSERT_NE(nullptr, upgrade);
        free += upgrade->price == 0 ? 1 : 0;
        // A negative level marks an upgrade that no level requires; level 0 already counts as one.
        obligatory += upgrade->obligatoryLevel >= 0 ? 1 : 0;
        // An upgrade that allows neither a building nor a feature would be bought for nothing.
        EXPECT_FALSE(upgrade->allowsBuilding.empty() && upgrade->allowsBuildingFeature.empty());
        for (u32 i = 0; i < upgrade->allowsBuildingFeature.size(); ++i)
            EXPECT_NE(nullptr, buildings->findType(upgrade->allowsBuildingFeature[i].buildingType))
                << upgrade->allowsBuildingFeature[i].buildingType.getString().c_str();
        // An allowed building may be named by a menu without being in the demo's configuration, so
        // either place is accepted. A name found in neither is a misspelling.
        for (u32 i = 0; i < upgrade->allowsBuilding.size(); ++i)
            EXPECT_TRUE(menuTypes.count(upgrade->allowsBuilding[i].getString().c_str()) ||
                        buildings->findType(upgrade->allowsBuilding[i]))
                << upgrade->allowsBuilding[i].getString().c_str();
    }
    EXPECT_EQ(1u, free);
    EXPECT_LE(2u, obligatory);
    // The free one is "Camping": campings on every level, and money letters.
    const quorvane::GUpgrade* camping = upgrades->findUpgrade(CStringId("Camping"));
    ASSERT_NE(nullptr, camping);
    // With exactly one free upgrade counted above, a price of 0 here shows that Camping is that
    // one.
    EXPECT_EQ(0, camping->price);
    CSharedRef<quorvane::GLevelUpgradeEffects> unbought(new quorvane::GLevelUpgradeEffects());
    // Collects the effects with nothing bought, so what is allowed afterwards can only come from
    // the free upgrade: Camping1 is allowed and Hostel1 is not.
    unbought->collect(upgrades.get(), nullptr, 0, core::array<CStringId>());
    EXPECT_TRUE(unbought->isBuildingAllowed(CStringId("Camping1")));
    EXPECT_FALSE(unbought->isBuildingAllowed(CStringId("Hostel1")));
    CSharedRef<quorvane::GLevelConfiguration> level(new quorvane::GLevelConfiguration());
    // Reset first, so that apply works on default values and not on ones left unset.
    level->modifierValues.reset();
    unbought->apply(*level);
    EXPECT_TRUE(level->modifierValues.canReceiveMoneyLetters);

    quorvane::GComicsConfiguration comics;
    ASSERT_TRUE(comics.load(reader("scenes/ComicsConfiguration.xml").get()));
    EXPECT_LT(0u, comics.getCount());

    quorvane::GLogosList logos;
    ASSERT_TRUE(logos.load(reader("logos/Logos.xml").get()));
    // Asserted rather than expected, because the two entries are indexed further down.
    ASSERT_EQ(2u, logos.logos.size());

    // The main menu's town: a closed loop for the bike, roads one of which
    // may be driven backwards, clouds, pedestrians and points with spread.
    CSharedRef<quorvane::GLevelPaths> town(new quorvane::GLevelPaths());
    ASSERT_TRUE(town->load(reader("scenes/BgTrafficPaths.xml").get()));
    const std::vector<quorvane::GLevelPath*> bike = town->getCarPathsFor(CStringId("Bike"));
    // The loop is read through bike[0] next, so there must be exactly one path before that.
    ASSERT_EQ(1u, bike.size());
    // Fewer than three points could only be driven back and forth, not around.
    EXPECT_LE(3u, bike[0]->points.size()) << "a loop";
    const std::vector<quorvane::GLevelPath*> roads = town->getCarPathsFor(CStringId("Path"));
    EXPECT_LE(2u, roads.size());
    EXPECT_TRUE(std::any_of(roads.begin(), roads.end(), [](const quorvane::GLevelPath* road) { return road->b; }));
    EXPECT_FALSE(town->getCarPathsFor(CStringId("Clouds")).empty());
    EXPECT_LT(0u, town->getPedestrianPathCount());
    // One point on any road is enough, so the flag is only ever switched on while the roads are
    // searched.
    bool spread = false;
    for (const quorvane::GLevelPath* road : roads)
        for (u32 i = 0; i < road->points.size(); ++i)
            spread = spread || (road->points[i].d1 > 0.f && road->points[i].d2 > 0.f);
    EXPECT_TRUE(spread);
    EXPECT_TRUE(logos.logos[0].skippable);
    EXPECT_FALSE(logos.logos[1].skippable);
    for (const quorvane::GLogoEntry& logo : logos.logos) {
        // The picture's path is relative to assets/. Only the file's existence is checked, because
        // the list holds the name and not the loaded picture.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(QUORVANE_SOURCE_ASSETS) / logo.image.c_str()))
            << logo.image.c_str();
        // The limit is written first in both checks: together they ask for a time from 1000 to
        // 2000 ms, both included.
        EXPECT_GE(2000, logo.timeMs);
        EXPECT_LE(1000, logo.timeMs);
    }
    EXPECT_EQ(std::vector<std::string>(), errors());
}

// The particle files the level and the hint read, each element and timeline
// set, and their pictures, which load as one-frame atlas textures.
TEST_F(DemoAssets, ParticleFilesReadWholeWithTheirPictures)
{
    const CContentKey key(content.get(), "");
    for (const char* path : {"levels/common/Effects/Rain.xml", "levels/common/Effects/Snow.xml"}) {
        SCOPED_TRACE(path);
        // The node is used without a parent or a manager, simply as the reader of its
        // configuration file.
        CSharedRef<quorvane::GWeatherParticlesNode> weather(new quorvane::GWeatherParticlesNode(key, nullptr, nullptr));
        weather->setConfigurationFilename(path);
        // Read straight after the file name is set, without a step in between. Values above zero
        // and timelines with entries show that the elements were found in the file.
        const quorvane::SWeatherSettings& read = weather->getSettings();
        EXPECT_LT(0, read.particlesPerSecond);
        EXPECT_LT(0.f, read.lifetimeRange.X);
        EXPECT_FALSE(read.scaleX.empty() || read.scaleY.empty() || read.alpha.empty());
    }
    CSharedRef<quorvane::GHOHintParticlesNode> hint(new quorvane::GHOHintParticlesNode(key, nullptr, nullptr));
    hint->setConfigurationFilename("levels/common/Effects/Hint.xml");
    // The hint has a reader and settings of its own, so its elements are checked separately from
    // the weather's.
    const quorvane::SHintSettings& read = hint->getSettings();
    EXPECT_LT(0, read.burstsPerSecond);
    EXPECT_LT(0.f, read.lifetimeRange.X);
    EXPECT_LT(0.f, read.radiusXRange.X);
    EXPECT_FALSE(read.angularVelocity.empty() || read.scale.empty() || read.alpha.empty());

    for (const char* picture : {"particles/Rain.png", "particles/Snow.png", "particles/Hint.png"}) {
        // These pictures are asked for by file name, not by the name of a frame in one of the
        // atlases.
        AtlasTexture* texture = content->getAtlasTexture(picture, false);
        ASSERT_NE(nullptr, texture) << picture;
        EXPECT_NE(nullptr, texture->getTextureContent()) << picture;
        // The texture came as a plain pointer and not in a CSharedRef, so its use is handed back
        // explicitly.
        content->dropContent(texture);
    }
    EXPECT_EQ(std::vector<std::string>(), errors());
}

} // namespace
} // namespace corvado
