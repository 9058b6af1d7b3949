// The game as `cmake --install` lays it out by the Debian games layout, into a
// DESTDIR of each test's own (prefix /usr, as the package has it): the files
// and their modes, the desktop entry and the AppStream metainfo as their
// validators and a desktop read them, and the installed program, started by
// its installed path from another folder, up to the main menu and the end a
// close request gives it. The install copies the built files; nothing is
// built here.
#include "tests/game/app/GameScreenSupport.h"
#include "tests/support/RgbImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace corvado {
namespace {

namespace fs = std::filesystem;
using test::CGameProcess;

const std::string prefix = "/usr";
const std::string appId = "com.wendrake.Quorvane";
const std::string desktopPath = "share/applications/" + appId + ".desktop";
const std::string metainfoPath = "share/metainfo/" + appId + ".metainfo.xml";
const u32 iconSizes[] = {48, 128, 256};

std::string iconPath(u32 size)
{
    const std::string side = std::to_string(size);
    return "share/icons/hicolor/" + side + "x" + side + "/apps/" + appId + ".png";
}

// Every file the install makes (relative to the prefix) and its mode: the
// program where a player starts it, the rest read-only data.
std::map<std::string, unsigned> expectedFiles()
{
    std::map<std::string, unsigned> files = {
        {"games/quorvane", 0755},
        {"share/games/quorvane/assets.qca", 0644},
        {desktopPath, 0644},
        {metainfoPath, 0644},
        {"share/doc/quorvane/copyright", 0644},
        {"share/doc/quorvane/changelog.gz", 0644},
    };
    for (u32 size : iconSizes)
        files[iconPath(size)] = 0644;
    return files;
}

std::string shellQuoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

struct SCommandRun {
    int status = -1;
    std::string output;
};

// A shell command with its standard output and error together.
SCommandRun runCommand(const std::string& command)
{
    SCommandRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, got);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The keys of a desktop entry's "[Desktop Entry]" group.
std::map<std::string, std::string> desktopEntry(const std::string& path)
{
    std::map<std::string, std::string> keys;
    std::istringstream in(readText(path));
    bool inGroup = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[')
            inGroup = line == "[Desktop Entry]";
        else if (inGroup && line.find('=') != std::string::npos)
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    return keys;
}

// What an install left: each entry's type, mode, size and change time, by
// path below the install root.
std::map<std::string, std::string> listTree(const std::string& top)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
        struct stat info = {};
        if (::lstat(entry.path().c_str(), &info) != 0)
            continue;
        std::ostringstream text;
        text << std::oct << info.st_mode << std::dec << " " << info.st_size << " " << info.st_mtim.tv_sec << "."
             << info.st_mtim.tv_nsec << " " << info.st_ctim.tv_sec << "." << info.st_ctim.tv_nsec;
        entries[fs::relative(entry.path(), top).string()] = text.str();
    }
    return entries;
}

class InstalledGame : public test::CGameScreenTest {
protected:
    void SetUp() override
    {
        CGameScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        destdir = root + "/destdir";
        const SCommandRun install =
            runCommand("DESTDIR=" + shellQuoted(destdir) + " " + shellQuoted(QUORVANE_CMAKE_COMMAND) + " --install " +
                       shellQuoted(QUORVANE_BUILD_FOLDER) + " --prefix " + prefix);
        ASSERT_EQ(0, install.status) << install.output;
    }

    // A path below the installed prefix.
    std::string installed(const std::string& relative) const { return destdir + prefix + "/" + relative; }

    std::string destdir;
};

TEST_F(InstalledGame, PutsEachFileWhereTheDebianGamesLayoutDoesWithItsModeAndNothingElse)
{
    const std::map<std::string, unsigned> expected = expectedFiles();
    std::set<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(destdir)) {
        struct stat info = {};
        ASSERT_EQ(0, ::lstat(entry.path().c_str(), &info)) << entry.path();
        const std::string path = fs::relative(entry.path(), destdir + prefix).string();
        if (S_ISDIR(info.st_mode)) {
            EXPECT_EQ(0755u, info.st_mode & 07777) << path;
            continue;
        }
        ASSERT_TRUE(S_ISREG(info.st_mode)) << path << " is neither a folder nor a file";
        found.insert(path);
        const auto it = expected.find(path);
        if (it == expected.end()) {
            ADD_FAILURE() << "installed, but no part of the layout: " << path;
            continue;
        }
        EXPECT_EQ(it->second, info.st_mode & 07777) << path;
        EXPECT_GT(info.st_size, 0) << path;
    }
    for (const auto& [path, mode] : expected)
        EXPECT_EQ(1u, found.count(path)) << "not installed: " << path;

    // The archive is the run folder's, byte for byte.
    EXPECT_EQ(readText(runFolder() + "/assets.qca"), readText(installed("share/games/quorvane/assets.qca")));
    // Each icon is a picture of its size, with more than one colour.
    for (u32 size : iconSizes) {
        test::SRgbImage icon;
        ASSERT_TRUE(test::readPngFile(installed(iconPath(size)), icon)) << iconPath(size);
        EXPECT_EQ(size, icon.width) << iconPath(size);
        EXPECT_EQ(size, icon.height) << iconPath(size);
        std::set<u32> colours(icon.pixels.begin(), icon.pixels.end());
        EXPECT_LT(3u, colours.size()) << iconPath(size);
    }
}

TEST_F(InstalledGame, TheDesktopEntryAndTheMetainfoPassTheirValidatorsAndNameTheInstalledFiles)
{
    const SCommandRun desktop = runCommand("desktop-file-validate " + shellQuoted(installed(desktopPath)));
    EXPECT_EQ(0, desktop.status) << desktop.output;
    // Warnings and hints too.
    EXPECT_EQ("", desktop.output);
    const SCommandRun metainfo = runCommand("appstreamcli validate --no-net " + shellQuoted(installed(metainfoPath)));
    EXPECT_EQ(0, metainfo.status) << metainfo.output;

    std::map<std::string, std::string> entry = desktopEntry(installed(desktopPath));
    EXPECT_EQ("Application", entry["Type"]);
    EXPECT_EQ("Quorvane", entry["Name"]);
    EXPECT_FALSE(entry["Comment"].empty());
    EXPECT_EQ("Game;Simulation;", entry["Categories"]);
    // Found on a player's PATH, which holds <prefix>/games.
    EXPECT_EQ("quorvane", entry["Exec"]);
    // The icon's name is the one the theme's files bear at each size.
    EXPECT_EQ(appId, entry["Icon"]);
    // The window's class, which the program's test below reads off the window.
    EXPECT_EQ("Quorvane", entry["StartupWMClass"]);

    const std::string info = readText(installed(metainfoPath));
    EXPECT_NE(std::string::npos, info.find("<id>" + appId + "</id>")) << info;
    EXPECT_NE(std::string::npos, info.find("<launchable type=\"desktop-id\">" + appId + ".desktop</launchable>"))
        << info;
    EXPECT_NE(std::string::npos, info.find("<binary>quorvane</binary>")) << info;
    EXPECT_NE(std::string::npos, info.find("<content_rating type=\"oars-1.1\"")) << info;
    EXPECT_NE(std::string::npos, info.find("<release version=\"" QUORVANE_VERSION "\"")) << info;
    EXPECT_NE(std::string::npos, info.find("<screenshot type=\"default\">")) << info;
}

TEST_F(InstalledGame, StartedByItsInstalledPathFromAnotherFolderItReachesTheMenuAndEndsWithZeroUnderXvfb)
{
    const std::map<std::string, std::string> before = listTree(destdir);
    ASSERT_NO_FATAL_FAILURE(preparePlayer());
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    test::SRgbImage menu;
    ASSERT_NO_FATAL_FAILURE(loadReference("MainMenu.png", menu));

    // Started from the root folder, with no asset beside the program.
    CGameProcess& game = startGame(installed("games"));
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << game.log();
    test::SRgbImage frame;
    ASSERT_NO_FATAL_FAILURE(expectMenu(game, window, menu, frame));

    // The desktop ties the window to its entry by this class.
    std::string instance;
    std::string className;
    ASSERT_TRUE(client->windowClass(window, instance, className));
    EXPECT_EQ(desktopEntry(installed(desktopPath))["StartupWMClass"], className);

    closeAndExpectCleanEnd(game, window);
    // The game wrote nothing into what the install made.
    EXPECT_EQ(before, listTree(destdir));
}

// The .deb as `make package` makes it, here into a folder of the test's own.
TEST_F(InstalledGame, ThePackageHoldsTheInstallUnderUsrWithItsVersionSectionAndLibrariesAndLintianFindsNoError)
{
    const std::string packages = root + "/packages";
    const SCommandRun pack = runCommand(shellQuoted(QUORVANE_CPACK_COMMAND) + " -G DEB --config " +
                                        shellQuoted(std::string(QUORVANE_BUILD_FOLDER) + "/CPackConfig.cmake") +
                                        " -B " + shellQuoted(packages));
    ASSERT_EQ(0, pack.status) << pack.output;
    std::string deb;
    for (const fs::directory_entry& entry : fs::directory_iterator(packages))
        if (entry.path().extension() == ".deb")
            deb = entry.path().string();
    ASSERT_FALSE(deb.empty()) << pack.output;
    EXPECT_EQ(0u, fs::path(deb).filename().string().rfind("quorvane_" QUORVANE_VERSION "_", 0)) << deb;

    const auto field = [&deb](const char* name) {
        std::string value = runCommand("dpkg-deb -f " + shellQuoted(deb) + " " + name).output;
        while (!value.empty() && value.back() == '\n')
            value.pop_back();
        return value;
    };
    EXPECT_EQ("quorvane", field("Package"));
    EXPECT_EQ(QUORVANE_VERSION, field("Version"));
    EXPECT_EQ("games", field("Section"));
    // Worked out from the program's libraries; never a build dependency.
    const std::string depends = field("Depends");
    for (const char* library : {"libirrlicht1.8", "libopenal1", "libvorbisfile3", "libpng16-16", "libjpeg62-turbo",
                                "zlib1g", "libx11-6", "libglx0"})
        EXPECT_NE(std::string::npos, depends.find(library)) << library << " in " << depends;
    EXPECT_EQ(std::string::npos, depends.find("-dev")) << depends;

    // The files are those of the install, under /usr, with the same modes.
    const SCommandRun contents = runCommand("dpkg-deb -c " + shellQuoted(deb));
    ASSERT_EQ(0, contents.status) << contents.output;
    std::map<std::string, unsigned> packed;
    std::istringstream lines(contents.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t path = line.find(" ./usr/");
        if (line.empty() || line[0] != '-' || path == std::string::npos)
            continue;
        const std::string mode = line.substr(0, 10);
        packed[line.substr(path + 7)] = mode == "-rwxr-xr-x" ? 0755u : mode == "-rw-r--r--" ? 0644u : 0u;
    }
    EXPECT_EQ(expectedFiles(), packed) << contents.output;

    const SCommandRun lint = runCommand("lintian " + shellQuoted(deb));
    EXPECT_EQ(0, lint.status) << lint.output;
    std::istringstream tags(lint.output);
    for (std::string line; std::getline(tags, line);)
        EXPECT_NE(0u, line.rfind("E: ", 0)) << lint.output;
}

} // namespace
} // namespace corvado
