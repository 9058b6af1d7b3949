// A map whose seventh location (index 6) names its level in a hostile way,
// played by mouse in process under Xvfb by a player who won the six before
// it: the location is refused with one line naming it and the name, it stays
// closed, its panel says it cannot be played, and the other locations play.
// A name that climbs back inside is the level it resolves to. The map is a
// copy of the demo's in the game's own assets folder; everything else is the
// demo's.
#include "tests/game/app/CampaignPlayerSupport.h"
#include "tests/game/app/PlayByMouseSupport.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GLevelConfiguration.h"
#include "game/screens/GMapLocationButton.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace quorvane {
namespace {

using namespace corvado;
namespace fs = std::filesystem;

constexpr u32 hostileLocation = 6;
constexpr u32 playedLocation = 5;

struct SHostileName {
    std::string what;
    std::string name;
    std::string line; // empty: the name is open
};

// Shown in the test's name as the name itself.
void PrintTo(const SHostileName& c, std::ostream* out)
{
    *out << '"' << c.name << '"';
}

class HostileMapNames : public testing::PlayByMouse, public ::testing::WithParamInterface<SHostileName> {
protected:
    void TearDown() override
    {
        PlayByMouse::TearDown();
        CEngineLog::Instance().setSink(nullptr);
    }

    // The working folder's "assets" (a link to the demo's) becomes a folder
    // of links to the demo's, but for a map whose location 6 names name.
    void useMapNaming(const std::string& name)
    {
        const fs::path source = fs::read_symlink("assets");
        fs::remove("assets");
        fs::create_directories("assets/scenes");
        for (const fs::directory_entry& entry : fs::directory_iterator(source))
            if (entry.path().filename() != "scenes")
                fs::create_symlink(entry.path(), fs::path("assets") / entry.path().filename());
        for (const fs::directory_entry& entry : fs::directory_iterator(source / "scenes"))
            if (entry.path().filename() != "MapScene.qscn")
                fs::create_symlink(entry.path(), fs::path("assets/scenes") / entry.path().filename());
        std::ifstream in(source / "scenes" / "MapScene.qscn", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string map = text.str();
        const std::string seventh = "<string Name=\"AssociatedLevelName\" Value=\"level7\"/>";
        const size_t at = map.find(seventh);
        ASSERT_NE(std::string::npos, at);
        map.replace(at, seventh.size(), "<string Name=\"AssociatedLevelName\" Value=\"" + name + "\"/>");
        std::ofstream("assets/scenes/MapScene.qscn", std::ios::binary) << map;
    }

    // The game started over that map with the player who won locations 0 to
    // 5 (location 6 chosen), its lines kept, and on to the map.
    void openMapNaming(const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(useMapNaming(name));
        CEngineLog::Instance().setSink([this](s32 severity, const c8* text, const c8* hint) {
            lines.push_back(std::to_string(severity) + "|" + text + "|" + (hint ? hint : ""));
        });
        testing::SCampaignData data;
        ASSERT_TRUE(startGame(true, [&](CProfileProperties& player) {
            ASSERT_TRUE(testing::readCampaignData(*device->getFileSystem(), data));
            testing::setPlayerWhoWon(playedLocation, data, player);
        }));
        if (!client.hasXTest())
            GTEST_SKIP() << "the X server has no XTEST";
        ASSERT_TRUE(runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000)) << currentScreen();
        ASSERT_TRUE(clickOn(current()->findChild(CStringId("NewGameButton"), 6)));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_MAP_SCENE); }, 5000)) << currentScreen();
    }

    BaseNode* sceneChild(const c8* name) const
    {
        BaseNode* scene = current() ? current()->findChild(CStringId("Scene"), 1) : nullptr;
        return scene ? scene->findChild(CStringId(name), 1) : nullptr;
    }

    GMapLocationButton* location(u32 index) const
    {
        BaseNode* buttons = sceneChild("LocationButtons");
        u32 seen = 0;
        for (u32 i = 0; buttons && i < buttons->getChildCount(); ++i)
            if (GMapLocationButton* button = nodeCast<GMapLocationButton>(buttons->getChild(i)))
                if (seen++ == index)
                    return button;
        return nullptr;
    }

    size_t linesWith(const std::string& line) const
    {
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }

    // The time line of the level panel shown while the pointer rests on the
    // location.
    std::string panelTimeLineOver(const GMapLocationButton* button)
    {
        core::vector2di at;
        if (!testing::pointOn(current(), nullptr, button, at) || !client.movePointerTo(window(), at.X, at.Y) ||
            !runFor(200))
            return "(no hover)";
        for (u32 panel = 1; panel <= 6; ++panel) {
            const BaseNode* hint = sceneChild(("LevelHint" + std::to_string(panel) + "Node").c_str());
            if (!hint || !hint->isVisible())
                continue;
            const TextNode* time = nodeCast<TextNode>(hint->findChild(CStringId("TimeText"), 1));
            return time ? toUtf8(time->getText()).c_str() : "(no time line)";
        }
        return "(no panel)";
    }

    // The location as the player finds it after a refusal: closed, Play off
    // while it is chosen, its panel saying so; then location 5 plays.
    void expectRefusedAndTheOthersPlay(const std::string& line)
    {
        EXPECT_EQ(1u, linesWith(line)) << "the refusal is one line";
        GMapLocationButton* hostile = location(hostileLocation);
        ASSERT_NE(nullptr, hostile);
        EXPECT_FALSE(hostile->isEnabled());
        const ControlNode* play = nodeCast<ControlNode>(sceneChild("PlayButton"));
        ASSERT_NE(nullptr, play);
        EXPECT_FALSE(play->isEnabled()) << "the chosen location cannot be played";
        EXPECT_EQ("%Map_CannotPlay%", panelTimeLineOver(hostile));
        EXPECT_EQ("Cannot be played",
                  std::string(toUtf8(device->getDictionary()->lookup("Map_CannotPlay")).c_str()));

        ASSERT_NO_FATAL_FAILURE(expectToPlay(playedLocation, "level6"));
    }

    // A click on the location, then Play: the level's objectives show.
    void expectToPlay(u32 index, const char* level)
    {
        ASSERT_TRUE(clickOn(location(index)));
        const ControlNode* play = nodeCast<ControlNode>(sceneChild("PlayButton"));
        ASSERT_TRUE(play && play->isEnabled());
        ASSERT_TRUE(clickOn(play));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_LEVEL_OBJECTIVES_SCENE); }, 20000)) << currentScreen();
        EXPECT_EQ(core::stringc(level), CProfileManager::Instance().activeProfile->getString("LevelName"))
            << "the chosen location's name";
    }

    std::vector<std::string> lines;
};

// Each name, and the line that refuses it; none for the name that climbs
// back inside, "level8/../level7", which is level7 itself, open and played.
const SHostileName hostileNames[] = {
    {"ClimbsOut", "../../x", "2|Refused a file name outside the assets|location 6: ../../x"},
    {"Absolute", "/x", "2|Refused a file name outside the assets|location 6: /x"},
    {"NamesNoLevel", "nolevel", "2|Unable to load level scene|location 6: nolevel"},
    {"Empty", "", "2|Unable to load level scene|location 6: "},
    {"ClimbsBackInside", "level8/../level7", ""},
};

TEST_P(HostileMapNames, EachIsRefusedWithItsLineOrPlaysTheLevelItResolvesToUnderXvfb)
{
    const SHostileName& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openMapNaming(c.name));
    if (!c.line.empty()) {
        expectRefusedAndTheOthersPlay(c.line);
        return;
    }
    for (const std::string& line : lines)
        EXPECT_EQ(std::string::npos, line.find("location 6")) << line;
    GMapLocationButton* resolved = location(hostileLocation);
    ASSERT_NE(nullptr, resolved);
    EXPECT_TRUE(resolved->isEnabled());
    ASSERT_NO_FATAL_FAILURE(expectToPlay(hostileLocation, c.name.c_str()));
    const GGameLevelScene* level = playedLevel();
    ASSERT_TRUE(level && level->getLevelConfiguration());
    EXPECT_EQ(core::stringw(L"7"), level->getLevelConfiguration()->name) << "level7's own configuration";
}

INSTANTIATE_TEST_SUITE_P(Location6, HostileMapNames, ::testing::ValuesIn(hostileNames),
                         [](const ::testing::TestParamInfo<SHostileName>& info) { return info.param.what; });

} // namespace
} // namespace quorvane
