// The catalogue against what names it: every type of the build lists is in
// the catalogue, of a kind whose building tab has the buttons its features
// and its removal need; every shop group names upgrades; every upgrade
// allows a type that a level it is in effect on offers, or a feature the
// type has, and its info text says what it gives. Each failure names the
// type or the upgrade.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "game/model/GBuildMenuLists.h"
#include "game/model/GBuildingType.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GLevelModifier.h"
#include "game/model/GLevelModifierList.h"
#include "game/model/GUpgrade.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/screens/GShopScene.h"
#include "tests/tools/levelsim/CampaignLevels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <string>

namespace quorvane {
namespace levelsimtest {
namespace {

using namespace corvado;

// Root folder of the assets the tests read. It comes in as a compile-time macro, and each path
// below is built by appending to it.
const std::string catalogueAssets = QUORVANE_SOURCE_ASSETS;

// Lowercases byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative values, which a plain char above 127 can be. Name searches lowercase both the text and
// the name, as find is case-sensitive.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// GoogleTest builds a new fixture for each test, so every test parses the files afresh and shares
// no state with the others.
class CatalogueNamed : public ::testing::Test {
protected:
    // A fatal failure here leaves SetUp at once and GoogleTest then skips the test body, so the
    // bodies can rely on all the files having loaded.
    void SetUp() override
    {
        SAssetDocument buildings(catalogueAssets, "levels/common/BuildingsConfiguration.xml");
        ASSERT_TRUE(buildings.reader);
        catalogue->load(buildings.reader.get());
        SAssetDocument upgradesFile(catalogueAssets, "levels/common/UpgradesConfiguration.xml");
        ASSERT_TRUE(upgradesFile.reader);
        upgrades->load(upgradesFile.reader.get());
        for (const char* name : campaignBusinessLevels) {
            SAssetDocument level(catalogueAssets, std::string("levels/") + name + "/LevelConfiguration.xml");
            CSharedRef<GLevelConfiguration> configuration(new GLevelConfiguration);
            // The reader is tested first, so load is not called with a null one when the document
            // is missing.
            ASSERT_TRUE(level.reader && configuration->load(level.reader.get())) << name;
            // The position in this vector is the business level index that offeredFrom compares
            // with an upgrade's level, so the order of campaignBusinessLevels must be kept.
            levels.push_back(configuration);
        }
        const std::string dictionary = readFile(catalogueAssets + "/strings/Dictionary.xml");
        // Matches only entries written exactly as <s n="Key">text</s>, with no further attribute.
        // Empty texts match too, and XML entities stay undecoded. When a key occurs twice, the
        // later text wins.
        const std::regex entry("<s n=\"([^\"]+)\">([^<]*)</s>");
        for (std::sregex_iterator it(dictionary.begin(), dictionary.end(), entry), end; it != end; ++it)
            texts[(*it)[1]] = (*it)[2];
    }

    // The names of the three build lists, in menu order.
    static std::vector<std::string> buildListNames()
    {
        std::vector<std::string> names;
        for (s32 menu = 0; menu < EBM_COUNT; ++menu) {
            // Set through the reference by the call on the next line, and then bounds the loop
            // over the entries.
            u32 count = 0;
            const SBuildMenuEntry* entries = getBuildMenuEntries(static_cast<EBuildMenu>(menu), count);
            for (u32 i = 0; i < count; ++i)
                names.push_back(entries[i].typeName);
        }
        return names;
    }
    // A text as the dictionary gives it: "%Key%" looked up, others as written.
    std::string resolved(const std::string& text) const
    {
        // The size test leaves a bare "%%" as written, since it holds no key. For "%Goal%", six
        // characters long, substr(1, 4) gives "Goal".
        if (text.size() > 2 && text.front() == '%' && text.back() == '%') {
            const auto found = texts.find(text.substr(1, text.size() - 2));
            // An unknown key gives the same empty string as an empty text, so one emptiness check
            // in a caller catches both.
            return found == texts.end() ? "" : found->second;
        }
        return text;
    }
    // Whether business level index b (0-based in the map's order) offers the
    // type, with the upgrade's effects in force there.
    bool offeredFrom(s32 upgradeLevel, CStringId type) const
    {
        // A negative level is raised to 0, as it would otherwise turn into a huge size_t and skip
        // every level. An upgrade of level 3 starts at levels[3], the fourth business level, which
        // is why the failure message prints level + 1. A level past the last one gives false.
        for (size_t b = std::max<s32>(upgradeLevel, 0); b < levels.size(); ++b) {
            const auto& offered = levels[b]->buildingsForBuild;
            for (u32 i = 0; i < offered.size(); ++i)
                if (offered[i] == type)
                    return true;
        }
        return false;
    }

    CSharedRef<GBuildingsConfiguration> catalogue{new GBuildingsConfiguration};
    CSharedRef<GUpgradesConfiguration> upgrades{new GUpgradesConfiguration};
    std::vector<CSharedRef<GLevelConfiguration>> levels;
    // Dictionary texts by key, the keys without their percent signs.
    std::map<std::string, std::string> texts;
};

TEST_F(CatalogueNamed, EveryBuildListTypeIsInTheCatalogueOfAKindItsTabServes)
{
    for (const std::string& name : buildListNames()) {
        SCOPED_TRACE(name);
        const GBuildingType* type = catalogue->findType(CStringId(name.c_str()));
        // Fatal, because the checks below dereference type. The first missing name therefore ends
        // the test, and the names after it are not looked at.
        ASSERT_NE(nullptr, type) << name << " is not in the catalogue";
        EXPECT_FALSE(type->isSpecialPlace()) << name << ": a special place's kind has no Demolish";
        EXPECT_GT(type->level, 0) << name;
        EXPECT_FALSE(type->buttonTemplate.isEmpty()) << name << " has no build-list button";
        // Fails both for a description left empty and for a "%Key%" that the dictionary lacks.
        EXPECT_FALSE(resolved(core::stringc(type->fullDescription.c_str()).c_str()).empty()) << name;
        // Hotels show no feature buttons; attractions and decorations two.
        const u32 features = type->activeFeatures.size();
        if (type->type == EBK_HOTEL)
            EXPECT_EQ(0u, features) << name << ": the hotel buttons run no feature";
        else
            EXPECT_LE(features, 2u) << name << ": the attraction buttons run two features";
        if (type->type == EBK_DECORATION)
            EXPECT_GT(type->serveAreaIncomeBonus, 0.f) << name << ": a decoration that gets dirty is cleaned";
    }
}

TEST_F(CatalogueNamed, EverySpecialPlaceLiesOnALevelAndRunsOneFeatureByItsServiceButton)
{
    const std::vector<std::string> listed = buildListNames();
    // A set, because the same template may stand on several levels and only its presence counts.
    std::set<std::string> placed;
    for (const char* level : campaignBusinessLevels) {
        const std::string document = readFile(catalogueAssets + "/levels/" + level + "/Level.qscn");
        // The scene is searched as plain text, not parsed, so the attribute order and spacing must
        // be exactly these for a place to be found.
        const std::regex templateName("<string Name=\"TemplateName\" Value=\"([^\"]+)\"/>");
        for (std::sregex_iterator it(document.begin(), document.end(), templateName), end; it != end; ++it)
            placed.insert((*it)[1]);
    }
    // Walks the whole catalogue, not the build lists, since a special place must be absent from
    // those lists.
    for (const auto& entry : catalogue->getTypes()) {
        const GBuildingType& type = *entry.second;
        if (!type.isSpecialPlace())
            continue;
        const std::string name = type.name.getString().c_str();
        SCOPED_TRACE(name);
        EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), name)) << name << " is no build-list type";
        EXPECT_TRUE(placed.count(name)) << name << " stands on no level";
        // Relies on the order of the enum: the kinds up to and including EBK_HEADQUARTERS pass. A
        // kind inserted before it would be accepted too.
        EXPECT_LE(type.type, EBK_HEADQUARTERS) << name;
        // A special place without any feature passes as well; only a second one fails.
        EXPECT_LE(type.activeFeatures.size(), 1u) << name << ": the special service button runs the first feature";
    }
}

TEST_F(CatalogueNamed, EveryShopGroupNamesAnUpgrade)
{
    for (u32 list = 0; list < GShopScene::achievementListCount; ++list)
        for (CStringId name : GShopScene::getAchievementList(list)) {
            const GUpgrade* upgrade = upgrades->findUpgrade(name);
            // Fatal because upgrade is dereferenced next; the message gives the group's index,
            // counted from 0.
            ASSERT_NE(nullptr, upgrade) << name.getString().c_str() << " of shop group " << list;
            EXPECT_FALSE(upgrade->allowsBuilding.empty()) << name.getString().c_str() << " allows no building";
        }
    for (const char* base : {"AquaPark", "TruckStation", "REAgency"}) {
        // The upgrade's name is the building type's name plus "Feature2", so "AquaPark" looks up
        // "AquaParkFeature2".
        const GUpgrade* feature = upgrades->findUpgrade(CStringId((std::string(base) + "Feature2").c_str()));
        ASSERT_NE(nullptr, feature) << base << "Feature2";
        // Exactly one entry is demanded before index 0 is read below.
        ASSERT_EQ(1u, feature->allowsBuildingFeature.size()) << base << "Feature2";
        EXPECT_EQ(CStringId(base), feature->allowsBuildingFeature[0].buildingType) << base << "Feature2";
    }
}

TEST_F(CatalogueNamed, EveryUpgradeAllowsWhatALevelInItsEffectOffersOrAFeatureTheTypeHas)
{
    const std::vector<std::string> listed = buildListNames();
    for (const auto& entry : upgrades->getUpgrades()) {
        const GUpgrade& upgrade = *entry.second;
        const std::string name = upgrade.name.getString().c_str();
        SCOPED_TRACE(name);
        for (u32 i = 0; i < upgrade.allowsBuilding.size(); ++i) {
            const CStringId allowed = upgrade.allowsBuilding[i];
            const std::string typeName = allowed.getString().c_str();
            // Not fatal: the pointer isn't used afterwards, so the remaining types of this upgrade
            // are still checked.
            EXPECT_NE(nullptr, catalogue->findType(allowed)) << name << " allows " << typeName << ", no catalogue type";
            EXPECT_TRUE(offeredFrom(upgrade.level, allowed))
                << name << " allows " << typeName << ", which no level from business level " << upgrade.level + 1
                << " on offers";
        }
        for (u32 i = 0; i < upgrade.allowsBuildingFeature.size(); ++i) {
            const auto& feature = upgrade.allowsBuildingFeature[i];
            const GBuildingType* type = catalogue->findType(feature.buildingType);
            ASSERT_NE(nullptr, type) << name << " unlocks a feature of " << feature.buildingType.getString().c_str();
            // featureIndex counts from 0, so index 1 needs a type with at least two features. The
            // cast turns a negative index into a huge number, which fails as well.
            EXPECT_LT(static_cast<u32>(feature.featureIndex), type->activeFeatures.size())
                << name << " unlocks feature " << feature.featureIndex + 1 << " of "
                << feature.buildingType.getString().c_str();
            EXPECT_TRUE(type->hasAttractionButtons() || feature.featureIndex == 0)
                << name << ": only the attraction buttons show a second feature";
            EXPECT_TRUE(offeredFrom(upgrade.level, feature.buildingType)) << name << ": no level offers the building";
        }
    }
}

// The info text names every type the upgrade allows and what its modifiers
// and features give.
TEST_F(CatalogueNamed, EveryUpgradesInfoSaysWhatItGives)
{
    for (const auto& entry : upgrades->getUpgrades()) {
        const GUpgrade& upgrade = *entry.second;
        const std::string name = upgrade.name.getString().c_str();
        // The text is resolved before it is lowercased, because the dictionary keys keep their
        // case and a lowercased key would not be found.
        const std::string info = lower(resolved(core::stringc(upgrade.info.c_str()).c_str()));
        SCOPED_TRACE(name + ": " + info);
        ASSERT_FALSE(info.empty()) << name << " has no info text";
        for (u32 i = 0; i < upgrade.allowsBuilding.size(); ++i) {
            const GBuildingType* type = catalogue->findType(upgrade.allowsBuilding[i]);
            // Camping2 comes by upgrading a camping: the text names the first.
            if (!type || type->level > 1)
                continue;
            std::string display = lower(type->displayName.c_str());
            // Without its last letter "agency" becomes "agenc", which is also found in "agencies".
            display.pop_back(); // "agency" and "agencies" alike
            EXPECT_NE(std::string::npos, info.find(display)) << name << " does not name " << display;
        }
        for (u32 i = 0; i < upgrade.allowsBuildingFeature.size(); ++i) {
            const auto& unlocked = upgrade.allowsBuildingFeature[i];
            const GBuildingType* type = catalogue->findType(unlocked.buildingType);
            // Guards the index used below. A feature out of range is reported by the test of what
            // upgrades allow, so it is passed over here.
            if (!type || static_cast<u32>(unlocked.featureIndex) >= type->activeFeatures.size())
                continue;
            const std::string feature =
                lower(core::stringc(type->activeFeatures[unlocked.featureIndex].name.c_str()).c_str());
            EXPECT_NE(std::string::npos, info.find(feature)) << name << " does not name its feature " << feature;
        }
        const GLevelModifierList* modifiers = upgrade.levelModifiers.get();
        // An upgrade may have no modifier list; the null test in the condition then ends the loop
        // before it starts.
        for (u32 i = 0; modifiers && i < modifiers->getCount(); ++i) {
            const GLevelModifier& modifier = *modifiers->getModifier(i);
            // The cast drops any fraction: a value of 15 looks for "15 percent", and 12.5 would
            // look for "12 percent".
            const std::string percent = std::to_string(static_cast<s32>(modifier.getValue())) + " percent";
            switch (modifier.getType()) {
            // Both income bonuses share one wording, so a value of 10 needs "10 percent more" in
            // the lowercased info.
            case ELMT_PR_INCOME_BONUS:
            case ELMT_AQUA_PARK_INCOME_BONUS:
                EXPECT_NE(std::string::npos, info.find(percent + " more")) << name;
                break;
            case ELMT_BUY_BUILDING_PRICE_DISCOUNT:
                EXPECT_NE(std::string::npos, info.find(percent + " less")) << name;
                break;
            // Only the word is looked for; the size of the change isn't compared with the text.
            case ELMT_MATERIAL_DELIVERY_TIME_M:
                EXPECT_NE(std::string::npos, info.find("sooner")) << name;
                break;
            case ELMT_CAN_RECEIVE_MONEY_LETTERS:
                EXPECT_NE(std::string::npos, info.find("letters")) << name;
                break;
            default:
                // A modifier type without a case fails the test, so whoever gives an upgrade a new
                // type must also decide here what its info text has to say.
                ADD_FAILURE() << name << ": no rule for what its modifier " << modifier.getType() << " gives";
            }
        }
    }
}

} // namespace
} // namespace levelsimtest
} // namespace quorvane
