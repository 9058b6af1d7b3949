#pragma once
// Shared pieces of the tests of the screens around a level. Stand-ins for the
// classes of the later layers that these screens meet: a level, a mini-game
// and a play screen, each registered under a name of its own, so that a test
// program never fixes the creator of a real class name; what the screens ask
// of them goes into one journal, which a test clears before it starts. And
// scene documents of a class, a dictionary of given texts and an active
// player. Main thread only.
#include "engine/core/CNodeFactory.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GGameLevelScene.h"
#include "game/screens/GMiniGameSceneBase.h"
#include "game/screens/GPlaySceneBase.h"
#include "tests/engine/platform/files/TestFiles.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quorvane {
namespace testing {

struct SLevelRoadJournal {
    // The folders loadConfiguration was called with.
    std::vector<std::string> miniGameFolders;
    // The folders and levels startLevel was called with.
    std::vector<std::string> startedFolders;
    std::vector<const GGameLevelScene*> startedLevels;
    corvado::u32 playScenesMade = 0;
    // What startLevel answers.
    bool startLevelAnswer = true;
    // When set, a mini-game enters this manager without a scene before it
    // (playing its long "NavTo"), so that the switch to it is refused.
    corvado::SceneManager* enterEarly = nullptr;
};

inline SLevelRoadJournal& levelRoadJournal()
{
    static SLevelRoadJournal journal;
    return journal;
}

class FakeLevelScene : public corvado::TNodeClass<FakeLevelScene, GGameLevelScene, 1901> {
public:
    static const wchar_t* staticClassName() { return L"FakeLevelScene"; }
    FakeLevelScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
};

class FakeMiniGame : public corvado::TNodeClass<FakeMiniGame, GMiniGameSceneBase, 1902> {
public:
    static const wchar_t* staticClassName() { return L"FakeMiniGame"; }
    FakeMiniGame(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
    bool loadConfiguration(const corvado::core::stringc& folder) override
    {
        levelRoadJournal().miniGameFolders.push_back(folder.c_str());
        if (corvado::SceneManager* early = levelRoadJournal().enterEarly)
            early->switchScene(nullptr, this);
        return true;
    }
};

class FakePlayScene : public corvado::TNodeClass<FakePlayScene, GPlaySceneBase, 1903> {
public:
    static const wchar_t* staticClassName() { return L"FakePlayScene"; }
    static constexpr const char* musicCue = "GameMusicSetting1";
    FakePlayScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
        ++levelRoadJournal().playScenesMade;
    }
    bool startLevel(const corvado::core::stringc& folder, GGameLevelScene* started) override
    {
        levelRoadJournal().startedFolders.push_back(folder.c_str());
        levelRoadJournal().startedLevels.push_back(started);
        if (!levelRoadJournal().startLevelAnswer)
            return false;
        level = corvado::CSharedRef<GGameLevelScene>::share(started);
        return true;
    }
    bool getOwnMusicCue(corvado::CStringId& cue) const override
    {
        cue = corvado::CStringId(musicCue);
        return true;
    }

    corvado::CSharedRef<GGameLevelScene> level;
};

inline void registerLevelRoadFakes()
{
    corvado::CNodeFactory& factory = corvado::CNodeFactory::Instance();
    factory.registerNodeClass<FakeLevelScene>();
    factory.registerNodeClass<FakeMiniGame>();
    factory.registerNodeClass<FakePlayScene>();
}

// The loading screen's failures ("Unable to ...") among the lines, in order.
inline std::vector<std::string> loadingFailureLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> own;
    for (const std::string& line : lines)
        if (line.rfind("Unable to", 0) == 0)
            own.push_back(line);
    return own;
}

// Calls step until done answers true, at most maxSteps times; false when it
// never did.
inline bool stepUntil(const std::function<bool()>& done, const std::function<void()>& step, int maxSteps)
{
    for (int i = 0; i < maxSteps; ++i) {
        if (done())
            return true;
        step();
    }
    return done();
}

// The nodes a screen bound, as one list to check.
template <class... Refs>
std::vector<const corvado::BaseNode*> boundNodes(const Refs&... refs)
{
    return {static_cast<const corvado::BaseNode*>(refs.get())...};
}

// The text a TextNode was given, narrowed; "(none)" without a node.
inline std::string textOf(const corvado::TextNode* text)
{
    if (!text)
        return "(none)";
    std::string out;
    for (corvado::u32 i = 0; i < text->getText().size(); ++i)
        out += static_cast<char>(text->getText()[i]);
    return out;
}

// A screen document: the root of className named name (the class name when
// empty), 1024 x 768, holding content.
inline std::string screenDocument(const char* className, const std::string& content = "", const std::string& name = "")
{
    return "<SceneNode Type=\"SceneNode\" ClassOverride=\"" + std::string(className) +
        "\"><Properties><string Name=\"Name\" Value=\"" + (name.empty() ? std::string(className) : name) +
        "\"/><vector3d Name=\"Bounds\" Value=\"1024;768;0\"/></Properties>" + content + "</SceneNode>";
}

// A dictionary of entries {key, text}, read from a document written into folder.
inline corvado::CSharedRef<corvado::CDictionary> makeDictionary(corvado::IFileSystem* files,
    const corvado::testing::CTempFolder& folder, const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string text = "<?xml version=\"1.0\"?><Dictionary>";
    for (const auto& entry : entries)
        text += "<s n=\"" + entry.first + "\">" + entry.second + "</s>";
    folder.write("strings/TestDictionary.xml", text + "</Dictionary>");
    corvado::CSharedRef<corvado::CDictionary> dictionary(new corvado::CDictionary(files));
    dictionary->load(folder.at("strings/TestDictionary.xml"));
    return dictionary;
}

// The process-wide store as before a first start: no players, four empty bags.
inline void emptyProfileStore()
{
    corvado::CProfileManager& store = corvado::CProfileManager::Instance();
    store.profiles.clear();
    store.activeProfile = nullptr;
    for (corvado::CSharedRef<corvado::CProfileProperties>* bag :
        {&store.commonDefaults, &store.playerDefaults, &store.globalProfile, &store.commonProfile})
        *bag = corvado::CSharedRef<corvado::CProfileProperties>(new corvado::CProfileProperties(&store));
}

// The store emptied, then one player of that name, active.
inline corvado::CProfileProperties* activatePlayer(const wchar_t* name)
{
    emptyProfileStore();
    corvado::CProfileManager& store = corvado::CProfileManager::Instance();
    store.addProfile(name);
    store.setActiveProfile(store.getProfileCount() - 1);
    return store.activeProfile;
}

} // namespace testing
} // namespace quorvane
