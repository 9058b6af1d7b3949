#pragma once
// Stores a player further on in the campaign could have: every location up
// to one won, with the upgrades bought that the next one needs, written in
// the game's own profile values from the demo's data.
#include "engine/core/CSharedRef.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "game/model/GLevelProgress.h"
#include "game/model/GLevelScores.h"
#include "game/model/GUpgrade.h"
#include "game/model/GUpgradesConfiguration.h"

#include <string>
#include <vector>

namespace quorvane {
namespace testing {

// The demo's data as a store of a player further on needs it: the map's
// locations, the scores file and the upgrades, read from the assets.
struct SCampaignData {
    std::vector<std::string> locations; // AssociatedLevelName, in map order
    corvado::CSharedRef<GLevelScores> scores{new GLevelScores()};
    corvado::CSharedRef<GUpgradesConfiguration> upgrades{new GUpgradesConfiguration()};
};

inline bool readCampaignData(corvado::IFileSystem& files, SCampaignData& data)
{
    corvado::CSharedRef<corvado::IXMLReader> map(files.createXMLReader("assets/scenes/MapScene.qscn"));
    while (map && map->read())
        if (map->getNodeType() == corvado::EXN_ELEMENT &&
            map->getAttributeValue(corvado::core::stringw(L"Name")) == L"AssociatedLevelName")
            data.locations.push_back(corvado::toUtf8(map->getAttributeValue(corvado::core::stringw(L"Value"))).c_str());
    corvado::CSharedRef<corvado::IXMLReader> scores(files.createXMLReader("assets/levels/common/LevelScores.xml"));
    corvado::CSharedRef<corvado::IXMLReader> upgrades(
        files.createXMLReader("assets/levels/common/UpgradesConfiguration.xml"));
    return map && scores && upgrades && data.scores->load(scores.get()) && data.upgrades->load(upgrades.get()) &&
           !data.locations.empty();
}

// The location (counted from 0) an upgrade's ObligatoryLevel belongs to; -1
// for none.
inline corvado::s32 obligatoryLocation(const GUpgrade& upgrade)
{
    const corvado::s32 level = upgrade.obligatoryLevel;
    return level > 0 ? (level - 1) + (level - 1) / 7 : -1;
}

// The store of a player who won every location up to won, each once with
// its Score in a time above its expert time, bought every upgrade a
// location up to the next one needs (the shop tutorials' among them), and
// met every tutorial that ran by then.
inline void setPlayerWhoWon(corvado::s32 won, const SCampaignData& data, corvado::CProfileProperties& player)
{
    corvado::core::array<corvado::s32> scores, times;
    for (corvado::s32 i = 0; i <= won && i < static_cast<corvado::s32>(data.locations.size()); ++i) {
        SLevelScore target{0, 0, 360};
        data.scores->findScore(data.locations[i].c_str(), target);
        scores.push_back(target.score);
        times.push_back((target.time + 30) * 1000);
    }
    corvado::core::stringc bought;
    for (const auto& entry : data.upgrades->getUpgrades()) {
        const GUpgrade& upgrade = *entry.second;
        const corvado::s32 at = obligatoryLocation(upgrade);
        if (upgrade.price == 0 || at < 0 || at > won + 1)
            continue;
        bought += bought.empty() ? "" : ";";
        bought += upgrade.name.getString();
    }
    player.setInt("MaxUnlockedLevelIndex", won);
    player.setInt("LevelIndex", won + 1);
    player.setInt("ShowTutorialLevel", won);
    writeProgressList(player, kScoresKey, scores);
    writeProgressList(player, kTimesKey, times);
    player.setString("BoughtUpgrades", bought);
    for (const char* flag : {"ShowTutorialMap1", "ShowTutorialMap2", "ShowTutorialShop1"})
        player.setBool(flag, false);
    player.setBool("ShowTutorialShop2", won < 7);
}

} // namespace testing
} // namespace quorvane
