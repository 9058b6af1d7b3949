// levelsim: runs a level headless and prints what happens in it.
//
//   levelsim <assets> <level> --seed N --ms T [--bought A;B] [--script FILE] [--until-won]
//            [--render-every S]
//   levelsim <assets> <level> --check [--bought A;B]
//
// One line per game message that reaches the level or rises above it, one
// per day end with the level's money, daily income, guests, rating,
// materials and free and total workers, and one per script command with its
// answer ("true", "false", or "refused:" and the menu's reason). --until-won
// ends the run at the step that wins the level, with a line giving the
// level's time in ms and the points its end earns beside its Score and
// ExpertScore. Exit 0 after the run; 1 when a file or the script fails to load,
// or a script line no longer reads as the run reaches it (logged); 2 for a
// command line it cannot read. --check loads the data and
// exits 0, or 1 with an error naming each item that does not fit.
// --render-every draws a frame after every S steps of 10 ms (20 unless given).
#include "engine/core/TextUtils.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GLevelEndPoints.h"
#include "tools/levelsim/GLevelRunner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool readNumber(const char* text, unsigned long& out)
{
    char* end = nullptr;
    if (!text || !*text || *text == '-')
        return false;
    out = std::strtoul(text, &end, 10);
    return end && *end == '\0' && out <= 0xFFFFFFFFul;
}

int usage()
{
    std::fprintf(stderr, "usage: levelsim <assets> <level> --seed N --ms T [--bought A;B] [--script FILE] [--until-won]\n"
                         "                [--render-every S]\n"
                         "       levelsim <assets> <level> --check [--bought A;B]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    quorvane::SLevelRunOptions options;
    unsigned long seed = 0, ms = 0;
    bool haveSeed = false, haveMs = false, check = false, untilWon = false;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--seed") == 0 && hasValue) {
            haveSeed = readNumber(argv[++i], seed);
            if (!haveSeed)
                return usage();
        } else if (std::strcmp(arg, "--ms") == 0 && hasValue) {
            haveMs = readNumber(argv[++i], ms);
            if (!haveMs)
                return usage();
        } else if (std::strcmp(arg, "--render-every") == 0 && hasValue) {
            unsigned long every = 0;
            if (!readNumber(argv[++i], every) || every == 0)
                return usage();
            options.renderEvery = static_cast<corvado::u32>(every);
        } else if (std::strcmp(arg, "--script") == 0 && hasValue) {
            options.scriptFile = argv[++i];
        } else if (std::strcmp(arg, "--check") == 0) {
            check = true;
        } else if (std::strcmp(arg, "--until-won") == 0) {
            untilWon = true;
        } else if (std::strcmp(arg, "--bought") == 0 && hasValue) {
            const corvado::core::array<corvado::CStringId> names = corvado::splitNameIds(argv[++i]);
            for (corvado::u32 n = 0; n < names.size(); ++n)
                options.bought.push_back(names[n].getString().c_str());
        } else if (arg[0] != '-' && positional == 0) {
            options.assetsFolder = arg;
            ++positional;
        } else if (arg[0] != '-' && positional == 1) {
            options.level = arg;
            ++positional;
        } else {
            return usage();
        }
    }
    if (positional != 2 || (check ? haveMs || untilWon || !options.scriptFile.empty() : !haveSeed || !haveMs))
        return usage();
    options.seed = static_cast<corvado::u32>(seed);

    quorvane::GLevelRunner runner;
    if (!runner.load(options))
        return runner.isUnknownUpgradeBought() ? 2 : 1;
    if (check)
        return runner.checkData() ? 0 : 1;
    // Printed lines are forgotten: a long run keeps none.
    auto print = [&]() {
        for (const std::string& line : runner.getLines())
            std::printf("%s\n", line.c_str());
        runner.forgetLines();
    };
    print();
    for (unsigned long done = 0; done + quorvane::GLevelRunner::stepMs <= ms; done += quorvane::GLevelRunner::stepMs) {
        runner.step();
        print();
        if (runner.getScript().hasFailed()) {
            std::fflush(stdout);
            return 1;
        }
        const quorvane::GGameLevelScene* level = runner.getLevel();
        if (untilWon && level->isCompleted()) {
            const quorvane::GLevelConfiguration* configuration = level->getLevelConfiguration();
            std::printf("%7u %9lu won   level time %.0f points %d score %d expert %d\n", runner.getStepCount(),
                        done + quorvane::GLevelRunner::stepMs, level->levelTime,
                        quorvane::levelEndPoints(*level, false), configuration->score, configuration->expertScore);
            break;
        }
    }
    std::fflush(stdout);
    return 0;
}
