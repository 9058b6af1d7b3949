/*
 * Pins the text behind each listed sound cue constant. One table pairs constants with literal
 * texts, and a single pass over it checks both the spelling and that no two entries share a text.
 */
#include "game/model/GSoundCueNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace quorvane;

// The texts name the cues of the sound packs: a changed letter silences a cue.
TEST(GSoundCueNames, NameTheSoundPackCuesAndDifferFromEachOther)
{
    // The texts are spelled out again on purpose: deriving them from the constants would make the
    // comparison pass whatever the constants held. A cue missing from this table is not checked,
    // so a new constant needs a row here.
    const struct {
        const char* name;
        const char* text;
    } cues[] = {
        {soundCueName::buttonClick, "ButtonClick"},
        {soundCueName::buttonOver, "ButtonOver"},
        {soundCueName::soundVolumeChange, "SoundVolumeChange"},
        {soundCueName::objectivesWindow, "ObjectivesWindow"},
        {soundCueName::achievementUnlocked, "AchievementUnlocked"},
        {soundCueName::comicsText, "ComicsText"},
        {soundCueName::menuMusic, "MenuMusic"},
        {soundCueName::comicsMusic, "ComicsMusic"},
        {soundCueName::mainMenuAmbient, "MainMenuAmbient"},
        {soundCueName::mainMenuCarOut, "MainMenuCarOut"},
        {soundCueName::mainMenuCarTo, "MainMenuCarTo"},
        {soundCueName::objFound, "ObjFound"},
        {soundCueName::moneyLetter, "MoneyLetter"},
        {soundCueName::income, "Income"},
        {soundCueName::materialsDelivered, "MaterialsDelivered"},
        {soundCueName::workersTrained, "WorkersTrained"},
        {soundCueName::rain, "Rain"},
        {soundCueName::helicopter, "Helicopter"},
        {soundCueName::bus, "Bus"},
        {soundCueName::gameCar, "GameCar"},
        {soundCueName::forSale, "ForSale"},
        {soundCueName::buyRequest, "BuyRequest"},
        {soundCueName::timedActionEnd, "TimedActionEnd"},
        {soundCueName::building, "Building"},
        {soundCueName::upgrading, "Upgrading"},
        {soundCueName::destroying, "Destroying"},
        {soundCueName::cleaningDecoration, "CleaningDecoration"},
        {soundCueName::featureFactory, "FeatureFactory"},
        {soundCueName::featureREAgency, "FeatureREAgency"},
        {soundCueName::featurePRAgency, "FeaturePRAgency"},
        {soundCueName::miniGamesMusic, "MiniGamesMusic"},
    };
    // Holds std::string and not const char*, so that entries are compared by their letters and not
    // by address.
    std::set<std::string> seen;
    for (const auto& cue : cues) {
        EXPECT_STREQ(cue.text, cue.name);
        // insert() reports false in second when the text is already in the set, which catches two
        // constants given the same cue.
        EXPECT_TRUE(seen.insert(cue.name).second) << cue.name << " twice";
    }
}
