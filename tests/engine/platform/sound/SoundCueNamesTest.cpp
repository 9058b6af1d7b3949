/*
 * Checks that cue-name enumerators give their expected text, that the count value gives an empty
 * name, and that neighbouring names differ.
 */
#include "engine/platform/sound/SoundCueNames.h"

#include <gtest/gtest.h>

using namespace corvado;

TEST(SoundCueNames, InternsTheGameCueNamesInOrder)
{
    EXPECT_STREQ("ObjectivesWindow", soundCueNameText(ESCN_OBJECTIVES_WINDOW));
    EXPECT_STREQ("SoundVolumeChange", soundCueNameText(ESCN_SOUND_VOLUME_CHANGE));
    EXPECT_EQ(CStringId("ButtonClick"), soundCueName(ESCN_BUTTON_CLICK));
    EXPECT_TRUE(soundCueName(ESCN_COUNT).isEmpty());
    // Starts at 1 because each step looks back at i - 1.
    for (u32 i = 1; i < ESCN_COUNT; ++i)
        EXPECT_NE(soundCueName(ESoundCueName(i - 1)), soundCueName(ESoundCueName(i)));
}
