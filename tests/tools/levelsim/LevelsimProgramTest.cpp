// The levelsim program on the demo level: a seed gives the same run every
// time, another seed moves the random requests, a level without its
// configuration ends with exit code 1 and a log line, --check names what
// the data lacks, and the scripted run to the level's completion gives its
// golden output byte for byte.
#include "tests/support/ScratchHome.h"
#include "tests/tools/levelsim/LevelsimProgram.h"
#include "tests/tools/levelsim/ScratchLevelAssets.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace quorvane::levelsimtest;

// The lines of a run that report a random request reaching the level.
std::vector<std::string> requestLines(const std::string& out)
{
    // Keeps the lines in the order of the run and with their full text, so comparing two results
    // shows a request that moved as well as one that is missing. A line counts once even when it
    // holds both words.
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Request") != std::string::npos || line.find("Rain") != std::string::npos)
            found.push_back(line);
    return found;
}

// Each test gets its own instance and so its own scratch folder. Within a test, all runs share one
// standard error file, and the shell empties it at the start of each run: what a run logged has to
// be read before the next one starts.
class LevelsimProgram : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test's body, so the tests can use the folder
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(home.make()); }

    std::string errFile() const { return home.path() + "/stderr.txt"; }
    // The folder is quoted for the shell, but seed and ms go in as they are, so they have to be
    // plain words. Tests add further options to the end of the result, each with its own leading
    // space.
    std::string demo(const std::string& seed, const std::string& ms) const
    {
        return quoted(QUORVANE_SOURCE_ASSETS) + " level1 --seed " + seed + " --ms " + ms;
    }

    corvado::test::CScratchHome home;
};

TEST_F(LevelsimProgram, OneSeedGivesOneRunAndAnotherMovesTheRequests)
{
    // Four days of 5 s take 20000 ms; the extra second lets the run go past the end of the fourth.
    const SRun first = levelsim(demo("1", "21000"), errFile());
    // Looked at before the second run, which overwrites the file.
    EXPECT_EQ(std::string::npos, readFile(errFile()).find("Missing content")) << readFile(errFile());
    const SRun again = levelsim(demo("1", "21000"), errFile());
    const SRun other = levelsim(demo("2", "21000"), errFile());
    ASSERT_EQ(0, first.exitCode) << readFile(errFile());
    ASSERT_EQ(0, again.exitCode);
    ASSERT_EQ(0, other.exitCode);
    EXPECT_EQ(first.out, again.out);
    // Four days of 5 s, each with its message line and its day line.
    EXPECT_NE(std::string::npos, first.out.find("day   4 money 8400.00 income 600.00 guests 8 rating 0.00 "
                                               "materials 100.00 workers 3/3"))
        << first.out;
    // The list must hold something before it is compared: if requests stopped being printed, the
    // inequality below would no longer show that the seed moves them.
    const std::vector<std::string> requests = requestLines(first.out);
    ASSERT_FALSE(requests.empty()) << first.out;
    EXPECT_NE(requests, requestLines(other.out));
}

TEST_F(LevelsimProgram, BoughtUpgradesAreTakenByName)
{
    // The single quotes are for the shell: a bare semicolon would end the command after Hostel and
    // start Cafe as a program of its own.
    const SRun run = levelsim(demo("1", "1000") + " --bought 'Hostel;Cafe'", errFile());
    EXPECT_EQ(0, run.exitCode) << readFile(errFile());

    // A name that is no upgrade is a command line it cannot read.
    const SRun unknown = levelsim(demo("1", "1000") + " --bought 'Hostel;Hotle'", errFile());
    // Exit code 2 stands for a command line that is refused, apart from the 1 of a level or script
    // that cannot be used. Nothing may reach standard output then, and the message names the one
    // wrong word of the list, not the good one before it.
    EXPECT_EQ(2, unknown.exitCode);
    EXPECT_EQ("", unknown.out);
    EXPECT_NE(std::string::npos, readFile(errFile()).find("No upgrade of this name to buy: Hotle")) << readFile(errFile());
}

TEST_F(LevelsimProgram, AMissingConfigurationEndsWithExitCodeOne)
{
    // The demo assets, but a level folder without "LevelConfiguration.xml".
    namespace fs = std::filesystem;
    // The links made below keep their target as it is written here, and a relative target would be
    // looked up from the link's own folder. The assets path therefore has to be absolute.
    const fs::path source(QUORVANE_SOURCE_ASSETS);
    const fs::path assets = home.folder("assets");
    ASSERT_FALSE(assets.empty());
    quorvane::levelsimtest::linkDemoSharedFolders(source, assets);
    // The level's folder is a real one with its files linked one by one; a link to the demo's
    // whole folder would bring the configuration along. These three are linked so that the
    // configuration is what the run stumbles on.
    fs::create_directories(assets / "levels" / "level1");
    for (const char* file : {"Level.qscn", "LevelPaths.xml", "Background.png"})
        fs::create_symlink(source / "levels" / "level1" / file, assets / "levels" / "level1" / file);

    const SRun run = levelsim(quoted(assets.string()) + " level1 --seed 1 --ms 100", errFile());
    EXPECT_EQ(1, run.exitCode);
    EXPECT_EQ("", run.out);
    EXPECT_NE(std::string::npos, readFile(errFile()).find("Unable to find configuration for the level"))
        << readFile(errFile());
}

// The level's files in a scratch copy of the demo: paths that are not there
// or do not open are a "Missing content" line and the level runs without
// them; a configuration that does not read whole ends the run with its line.
TEST_F(LevelsimProgram, MissingPathsAreLoggedAndAConfigurationReadInPartEndsTheRun)
{
    namespace fs = std::filesystem;
    const fs::path source(QUORVANE_SOURCE_ASSETS);
    // The cut case below takes the first 1000 bytes of this text, so the demo's configuration has
    // to be longer than that: substr gives a shorter text back whole, and nothing would be cut.
    const std::string configuration = readFile((source / "levels" / "level1" / "LevelConfiguration.xml").string());
    // Each row spoils one of the two files and leaves the other as in the demo, so the expected
    // line can be put down to that file. Bad paths keep exit code 0, a bad configuration gives 1.
    const struct {
        const char* what;
        const char* paths; // "link", "none", "folder" or "mode 000"
        std::string configuration; // empty: the demo's
        int exitCode;
        const char* line;
    } cases[] = {
        {"no paths", "none", "", 0, "Missing content: levels/level1/LevelPaths.xml"},
        {"a folder in the paths' place", "folder", "", 0, "Missing content: levels/level1/LevelPaths.xml"},
        {"paths that cannot be read", "mode 000", "", 0, "Missing content: levels/level1/LevelPaths.xml"},
        {"<Level/> alone", "link", "<Level/>", 1,
         "The level configuration holds no Properties; the level is not started: levels/level1/LevelConfiguration.xml"},
        {"a cut configuration", "link", configuration.substr(0, 1000), 1,
         "Could not read the level configuration whole; the level is not started: "
         "levels/level1/LevelConfiguration.xml"},
    };
    // Numbers the scratch folders, so each case starts in an empty one; create_symlink throws when
    // a file of that name is already there.
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Mode 000 does not hold the superuser back: the paths would be read, the expected line
        // would not come, and the case would fail for a reason outside the program.
        if (std::string(c.paths) == "mode 000" && geteuid() == 0)
            continue; // the superuser reads any file
        const fs::path assets = home.folder("assets-" + std::to_string(index++));
        ASSERT_FALSE(assets.empty());
        quorvane::levelsimtest::linkDemoSharedFolders(source, assets);
        const fs::path level = assets / "levels" / "level1";
        fs::create_directories(level);
        for (const char* file : {"Level.qscn", "Background.png"})
            fs::create_symlink(source / "levels" / "level1" / file, level / file);
        // "none" matches no branch below, and so leaves the level without the file.
        const std::string paths = c.paths;
        if (paths == "link")
            fs::create_symlink(source / "levels" / "level1" / "LevelPaths.xml", level / "LevelPaths.xml");
        else if (paths == "folder")
            fs::create_directory(level / "LevelPaths.xml");
        else if (paths == "mode 000") {
            // A copy, not a link: fs::permissions follows links, and would take the rights from
            // the demo's own file.
            fs::copy_file(source / "levels" / "level1" / "LevelPaths.xml", level / "LevelPaths.xml");
            fs::permissions(level / "LevelPaths.xml", fs::perms::none);
        }
        // Empty text is the mark for the demo's file, so this table cannot hold a case with an
        // empty configuration.
        if (c.configuration.empty()) {
            fs::create_symlink(source / "levels" / "level1" / "LevelConfiguration.xml", level / "LevelConfiguration.xml");
        } else {
            // Written as a new file in the scratch folder. Opening a link to the demo's
            // configuration with "wb" would empty the demo's own file.
            FILE* file = std::fopen((level / "LevelConfiguration.xml").c_str(), "wb");
            ASSERT_NE(nullptr, file);
            std::fwrite(c.configuration.data(), 1, c.configuration.size(), file);
            std::fclose(file);
        }
        const SRun run = levelsim(quoted(assets.string()) + " level1 --seed 1 --ms 100", errFile());
        // An expectation and not an assertion, so that the remaining cases still run after one
        // fails.
        EXPECT_EQ(c.exitCode, run.exitCode);
        const std::string err = readFile(errFile());
        EXPECT_NE(std::string::npos, err.find(c.line)) << err;
    }
}

// The check reads the level as the game does: a value it bounds or reads as
// 0 is one warning naming the field, the level and its file, and a goal out
// of range refuses the level.
TEST_F(LevelsimProgram, TheCheckNamesEveryBoundedValueWithItsLevelAndFile)
{
    namespace fs = std::filesystem;
    const fs::path source(QUORVANE_SOURCE_ASSETS);
    std::string configuration = readFile((source / "levels" / "level1" / "LevelConfiguration.xml").string());
    // Each "from" has to match the demo's file letter for letter, spaces included. The three edits
    // are a text that is no number, a period of 1 ms against a tick of 500 ms, and a goal far out
    // of range.
    const struct {
        std::string from;
        std::string to;
    } edits[] = {
        {"<float Name=\"InitMoney\" Value=\"6000\"/>", "<float Name=\"InitMoney\" Value=\"six thousand\"/>"},
        {"PeriodRange=\"12000,18000\"", "PeriodRange=\"1,1\""},
        {"<Objective Type=\"Money\" Value=\"25000\"", "<Objective Type=\"Money\" Value=\"1e300\""},
    };
    // The edits pile up in one text, so a single check has to report them all instead of stopping
    // at the first. Only the first match is replaced: for PeriodRange that must be the one of
    // RegularLetterRequest, which the expected warning names.
    for (const auto& edit : edits) {
        const size_t at = configuration.find(edit.from);
        ASSERT_NE(std::string::npos, at) << edit.from;
        configuration.replace(at, edit.from.size(), edit.to);
    }
    const fs::path assets = home.folder("assets-bounded");
    ASSERT_FALSE(assets.empty());
    linkDemoSharedFolders(source, assets);
    const fs::path level = assets / "levels" / "level1";
    fs::create_directories(level);
    for (const char* file : {"Level.qscn", "Background.png", "LevelPaths.xml"})
        fs::create_symlink(source / "levels" / "level1" / file, level / file);
    FILE* file = std::fopen((level / "LevelConfiguration.xml").c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fwrite(configuration.data(), 1, configuration.size(), file);
    std::fclose(file);

    // The check goes without --seed and --ms; together with them it is refused as a command line.
    const SRun run = levelsim(quoted(assets.string()) + " level1 --check", errFile());
    // The goal's target is what refuses the level here; the other two values are bounded or read
    // as 0 with a warning.
    EXPECT_EQ(1, run.exitCode);
    const std::string err = readFile(errFile());
    // The common end of the three warnings. The line that refuses the level names its file in
    // another form and does not use it.
    const std::string where = " in level 1 (levels/level1/LevelConfiguration.xml)";
    // The list's elements must all have one type for the loop to compile. Adding "where" makes a
    // std::string of the first three, so the last, a bare literal, is wrapped by hand.
    for (const std::string& line : {"Level value is no number, read as 0: InitMoney" + where,
                                    "Goal value out of range, bounded: Money Value" + where,
                                    "Request period shorter than a tick of 500 ms, bounded to a tick: "
                                    "RegularLetterRequest PeriodRange" + where,
                                    std::string("A goal's target is out of range; the level is not started: "
                                                "levels/level1/LevelConfiguration.xml")})
        EXPECT_NE(std::string::npos, err.find(line)) << line << "\n" << err;
}

TEST_F(LevelsimProgram, TheCheckPassesOnTheDemoAndNamesWhatAScratchCopyLacks)
{
    // The untouched demo has to pass first; only then can an error in the cases below be put down
    // to the renamed template.
    const SRun demoCheck = levelsim(quoted(QUORVANE_SOURCE_ASSETS) + " level1 --check", errFile());
    EXPECT_EQ(0, demoCheck.exitCode) << readFile(errFile());
    EXPECT_EQ("", demoCheck.out);

    // The demo with one template renamed in a copy of the level templates.
    namespace fs = std::filesystem;
    const fs::path source(QUORVANE_SOURCE_ASSETS);
    // The three names are used in different places, by an operation, a path and a building type,
    // so each row reaches another part of the check with its own message.
    const struct {
        const char* what;
        const char* name;
        const char* error;
    } cases[] = {
        {"an operation template", "Cloud2", "An operation template is missing: Cloud2"},
        {"a car of the paths", "LevelTruck", "A path's car is no car template: LevelTruck"},
        {"a building picture", "Statue", "A building type has no picture template: Statue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path assets = home.folder(std::string("assets-") + c.name);
        ASSERT_FALSE(assets.empty());
        for (const char* shared : {"scenes", "strings", "atlases", "sounds"})
            fs::create_directory_symlink(source / shared, assets / shared);
        // A real folder, unlike the linked ones around it, because one of its files is to be
        // replaced. Its other entries are linked one by one.
        fs::create_directories(assets / "levels" / "common");
        fs::create_directory_symlink(source / "levels" / "level1", assets / "levels" / "level1");
        for (const fs::directory_entry& entry : fs::directory_iterator(source / "levels" / "common"))
            if (entry.path().filename() != "TemplateCollection.qscn")
                fs::create_symlink(entry.path(), assets / "levels" / "common" / entry.path().filename());
        std::string templates = readFile((source / "levels" / "common" / "TemplateCollection.qscn").string());
        // The whole element is looked for, closing quote included, so that a longer name starting
        // with the same letters is not taken for it. The rename leaves what refers to the old name
        // as it was, and that reference then finds no template.
        const std::string named = std::string("<string Name=\"Name\" Value=\"") + c.name + "\"/>";
        const size_t at = templates.find(named);
        ASSERT_NE(std::string::npos, at);
        templates.replace(at, named.size(), "<string Name=\"Name\" Value=\"Renamed\"/>");
        // This name was left out of the links above, so the write makes a new file here and does
        // not go through a link into the demo's templates.
        FILE* file = std::fopen((assets / "levels" / "common" / "TemplateCollection.qscn").c_str(), "wb");
        ASSERT_NE(nullptr, file);
        std::fwrite(templates.data(), 1, templates.size(), file);
        std::fclose(file);

        const SRun run = levelsim(quoted(assets.string()) + " level1 --check", errFile());
        EXPECT_EQ(1, run.exitCode);
        EXPECT_NE(std::string::npos, readFile(errFile()).find(c.error)) << readFile(errFile());
    }
}

// The short demo level passes the check, and whatever the seed nothing in two
// minutes breaks or gets dirty.
TEST_F(LevelsimProgram, TheShortDemoLevelChecksAndNothingBreaksOrGetsDirtyWhateverTheSeed)
{
    const SRun check = levelsim(quoted(QUORVANE_SOURCE_ASSETS) + " level2 --check", errFile());
    EXPECT_EQ(0, check.exitCode) << readFile(errFile());
    for (const char* seed : {"1", "2", "3", "4", "5"}) {
        SCOPED_TRACE(seed);
        // 120000 ms are 24 days of 5 s. The test asks for day 23, which is over well before the
        // last step, and so does not depend on whether the day ending exactly there is still
        // printed.
        const SRun run = levelsim(quoted(QUORVANE_SOURCE_ASSETS) + " level2 --seed " + seed + " --ms 120000", errFile());
        ASSERT_EQ(0, run.exitCode) << readFile(errFile());
        EXPECT_NE(std::string::npos, run.out.find("day   23 ")) << "two minutes of 5 s days";
        // The spaces on both sides keep a longer number that contains these digits from matching.
        for (const char* kind : {" 4112 ", " 4113 "})
            EXPECT_EQ(std::string::npos, run.out.find(kind)) << kind;
    }
}

TEST_F(LevelsimProgram, AScriptThatDoesNotOpenEndsWithExitCodeOne)
{
    // The path lies in this test's own scratch folder, where nothing makes a file of that name.
    const SRun run = levelsim(demo("1", "100") + " --script " + quoted(home.path() + "/none.script"), errFile());
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, readFile(errFile()).find("Unable to open the script")) << readFile(errFile());
}

// Only a regular file of 16 MiB at most is a script, opened without waiting,
// and a NUL in a line is no command: each other one ends the run at once with
// exit code 1 and a line naming it.
TEST_F(LevelsimProgram, AScriptThatIsNoRegularFileTooLargeOrHoldsANulEndsAtOnceWithExitCodeOne)
{
    const std::string fifo = home.path() + "/fifo.script";
    // Opening a FIFO to read normally waits until someone opens it to write, and here nobody does.
    // This is the case for opening without waiting.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string large = home.path() + "/large.script";
    {
        // A line is 16 characters, 80 spaces and the line end, 97 bytes. The loop goes on until
        // more than 17 * 1048576 = 17825792 bytes are written, so the file ends at most one line
        // past 17 MiB, clearly over the limit.
        std::string line = "100 rain 100 900" + std::string(80, ' ') + "\n";
        FILE* file = std::fopen(large.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        for (size_t written = 0; written <= (17u << 20); written += line.size())
            std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
    const std::string nul = home.path() + "/nul.script";
    {
        FILE* file = std::fopen(nul.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        std::fwrite("100 rain 100 900\n200 rain\0 100 900\n", 1, 35, file);
        std::fclose(file);
    }
    // Each expected line ends with or contains the path as it was given on the command line, so
    // the paths are used in both places unchanged.
    const struct {
        const char* what;
        std::string path;
        std::string line;
    } cases[] = {
        {"a FIFO", fifo, "The script is not a regular file, not read: " + fifo},
        {"a folder", home.path(), "The script is a folder, not read: " + home.path()},
        {"a device", "/dev/zero", "The script is not a regular file, not read: /dev/zero"},
        {"17 MiB", large, "The script is larger than 16 MiB, not read: " + large},
        {"a NUL in a line", nul, "The script line holds a control byte: " + nul + ":2: byte 0x00 at column 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The steady clock does not jump when the system time is set. The two seconds cover the
        // start of the program as well, and leave room for a slow machine but not for reading an
        // endless device.
        const auto started = std::chrono::steady_clock::now();
        const SRun run = levelsim(demo("1", "100") + " --script " + quoted(c.path), errFile());
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        EXPECT_EQ(1, run.exitCode);
        EXPECT_NE(std::string::npos, readFile(errFile()).find(c.line)) << readFile(errFile());
    }
}

// QUORVANE_UPDATE_REFERENCE=1 writes the run as the new golden file.
TEST_F(LevelsimProgram, TheScriptedDemoRunGivesItsGoldenOutput)
{
    const std::string fixtures = QUORVANE_LEVELSIM_FIXTURES;
    const std::string golden = fixtures + "/DemoLevel.golden";
    const SRun run = levelsim(demo("1", "110000") + " --script " + quoted(fixtures + "/DemoLevel.script"), errFile());
    ASSERT_EQ(0, run.exitCode) << readFile(errFile());
    // These three are checked apart from the golden text, so a run that loses the win or has a
    // command turned down fails even when the golden file has just been rewritten from it.
    EXPECT_NE(std::string::npos, run.out.find("up    4096 LevelCompleted"));
    EXPECT_EQ(std::string::npos, run.out.find(" false\n")) << "every command of the script is taken";
    EXPECT_EQ(std::string::npos, run.out.find(" refused: ")) << "the play screen offers every command";
    // getenv gives null when the variable is not set, and any value other than exactly 1 leaves
    // the golden file alone.
    const char* update = std::getenv("QUORVANE_UPDATE_REFERENCE");
    if (update && std::string(update) == "1") {
        FILE* file = std::fopen(golden.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        std::fwrite(run.out.data(), 1, run.out.size(), file);
        std::fclose(file);
    }
    // Read back after an update too, so an updating run is compared with what it has just written.
    // readFile gives empty text for a file that does not open; the assertion then names the file
    // instead of reporting a difference.
    const std::string expected = readFile(golden);
    ASSERT_FALSE(expected.empty()) << golden;
    // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both long outputs in full when they
    // differ.
    EXPECT_TRUE(expected == run.out) << "levelsim's output differs from " << golden;
}

// --until-won ends the run in the step that wins the level: its last line
// gives the level's time and the points of the level end, the expert score
// for a win within the level's Time; a run that does not win prints none.
TEST_F(LevelsimProgram, UntilWonEndsTheRunAtTheWinWithItsTimeAndPoints)
{
    const std::string script = quoted(std::string(QUORVANE_LEVELSIM_FIXTURES) + "/Level2Campings.script");
    // 600000 ms is only the upper limit; with --until-won the run is to end earlier, at the win.
    const std::string level2 = quoted(QUORVANE_SOURCE_ASSETS) + " level2 --seed 1 --ms 600000 --script " + script;
    const SRun won = levelsim(level2 + " --until-won", errFile());
    ASSERT_EQ(0, won.exitCode) << readFile(errFile());
    // The search starts at the character before the final line end, so it finds the end of the
    // line before. For "a\nbc\n", 5 characters, it starts at 3, finds 1, and the last line starts
    // at 2. With a single line nothing is found, and npos + 1 wraps to 0, the start of the text.
    const size_t lastLine = won.out.rfind('\n', won.out.size() - 2) + 1;
    const std::string last = won.out.substr(lastLine);
    EXPECT_NE(std::string::npos, last.find(" won   level time ")) << last;
    // Points equal to the expert score of 4000, and not the plain 2500, show that the win came
    // within the level's Time.
    EXPECT_NE(std::string::npos, last.find(" points 4000 score 2500 expert 4000")) << last;
    // Nothing runs after the step that wins.
    const unsigned long wonStep = std::stoul(last);
    // Only lines whose first character after the spaces is a digit are compared, the others carry
    // no step. The win's own line is among them, so equal steps are allowed.
    std::istringstream lines(won.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[line.find_first_not_of(' ')])))
            EXPECT_GE(wonStep, std::stoul(line)) << line;

    // One day of 5 s without a script. Reaching the end of the time without a win is no error, so
    // the exit code stays 0.
    const SRun short_ = levelsim(quoted(QUORVANE_SOURCE_ASSETS) + " level2 --seed 1 --ms 5000 --until-won", errFile());
    EXPECT_EQ(0, short_.exitCode);
    EXPECT_EQ(std::string::npos, short_.out.find(" won ")) << "nothing built, nothing won";
}

TEST_F(LevelsimProgram, ACommandLineItCannotReadIsRefused)
{
    // Each line has one thing wrong: too few words, a seed that is no number, an unknown option,
    // --check with options of a run, or --render-every with 0, a negative number or no value. For
    // the missing value the option has to stand last, or the next word would be taken for it.
    for (const std::string& args : {std::string("level1"), demo("x", "100"), demo("1", "100") + " --fast",
                                    demo("1", "100") + " --check", demo("1", "100") + " --render-every 0",
                                    demo("1", "100") + " --render-every -1", demo("1", "100") + " --render-every",
                                    quoted(QUORVANE_SOURCE_ASSETS) + " level1 --check --until-won"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(2, levelsim(args, errFile()).exitCode);
    }
}

} // namespace
