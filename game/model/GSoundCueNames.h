#pragma once
// The sound cues the game plays, by the names the sound packs give them.
// Constants; any thread.

namespace quorvane {

namespace soundCueName {

// Buttons and windows.
inline constexpr const char* buttonClick = "ButtonClick";
inline constexpr const char* buttonOver = "ButtonOver";
inline constexpr const char* buttonMissed = "ButtonMissed";
inline constexpr const char* soundVolumeChange = "SoundVolumeChange";
inline constexpr const char* objectivesWindow = "ObjectivesWindow";
inline constexpr const char* achievementUnlocked = "AchievementUnlocked";
inline constexpr const char* comicsText = "ComicsText";
// Music and the main menu's town.
inline constexpr const char* menuMusic = "MenuMusic";
inline constexpr const char* comicsMusic = "ComicsMusic";
inline constexpr const char* mainMenuAmbient = "MainMenuAmbient";
inline constexpr const char* mainMenuCarOut = "MainMenuCarOut";
inline constexpr const char* mainMenuCarTo = "MainMenuCarTo";
// A level.
inline constexpr const char* objFound = "ObjFound";
inline constexpr const char* moneyLetter = "MoneyLetter";
inline constexpr const char* income = "Income";
inline constexpr const char* materialsDelivered = "MaterialsDelivered";
inline constexpr const char* workersTrained = "WorkersTrained";
inline constexpr const char* rain = "Rain";
inline constexpr const char* sold = "Sold";
inline constexpr const char* bought = "Bought";
inline constexpr const char* broken = "Broken";
inline constexpr const char* dirty = "Dirty";
// The vehicles of a level.
inline constexpr const char* helicopter = "Helicopter";
inline constexpr const char* bus = "Bus";
inline constexpr const char* gameCar = "GameCar";
// Sales and countdowns.
inline constexpr const char* forSale = "ForSale";
inline constexpr const char* buyRequest = "BuyRequest";
inline constexpr const char* timedActionEnd = "TimedActionEnd";
// A building's looping work.
inline constexpr const char* building = "Building";
inline constexpr const char* upgrading = "Upgrading";
inline constexpr const char* destroying = "Destroying";
inline constexpr const char* cleaningDecoration = "CleaningDecoration";
inline constexpr const char* featureFactory = "FeatureFactory";
inline constexpr const char* featureREAgency = "FeatureREAgency";
inline constexpr const char* featurePRAgency = "FeaturePRAgency";
// The mini-games.
inline constexpr const char* miniGamesMusic = "MiniGamesMusic";
inline constexpr const char* hoHint = "HOHint";

} // namespace soundCueName

} // namespace quorvane
