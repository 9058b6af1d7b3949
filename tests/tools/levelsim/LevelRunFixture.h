#pragma once
// A fixture of level runs: a scratch home, run options on the demo's assets
// and the error lines the engine logs meanwhile (text and hint). Each test
// names its level (and seed) after SetUp. Header only.
#include "engine/core/CEngineLog.h"
#include "tests/support/ScratchHome.h"
#include "tools/levelsim/GLevelRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace levelsimtest {

class LevelRunFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.make());
        corvado::CEngineLog::Instance().setSink(
            [this](corvado::s32 level, const corvado::c8* text, const corvado::c8* hint) {
                if (level >= 2)
                    errors.push_back(std::string(text ? text : "") + " [" + (hint ? hint : "") + "]");
            });
        options.assetsFolder = QUORVANE_SOURCE_ASSETS;
    }
    void TearDown() override { corvado::CEngineLog::Instance().setSink(nullptr); }

    corvado::test::CScratchHome home;
    SLevelRunOptions options;
    std::vector<std::string> errors;
};

} // namespace levelsimtest
} // namespace quorvane
