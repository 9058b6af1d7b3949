// The layers of the code, read from every #include of engine/, game/ and tools/:
// a file never includes a folder above its own, nothing outside the OS layer
// sees X11, and the engine knows nothing of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#ifndef QUORVANE_SOURCE_DIR
#error "tests/CMakeLists.txt passes the source folder to this test"
#endif

namespace fs = std::filesystem;

namespace {

bool startsWith(const std::string& text, const std::string& prefix)
{
    // The count is clamped to the text's length, so a text shorter than the prefix is unequal and
    // no range check is needed: "game" against "game/" gives false.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The game's layers, lowest first; each may include the engine, itself and
// those named beside it.
struct SGameLayer {
    // A path from the source root, closed by a slash. The slash keeps "game/play/" from matching
    // "game/playscreen/A.cpp".
    const char* folder;
    // Path prefixes, compared the same way as folder. A short one covers a whole tree: "game/"
    // lets game/app include every game folder.
    std::vector<std::string> below;
};

const std::vector<SGameLayer>& gameLayers()
{
    // Built once and kept until the program ends, so the pointers that layerOf hands out stay
    // valid.
    static const std::vector<SGameLayer> layers = {
        {"game/nodes/", {}},
        {"game/model/", {"game/nodes/"}},
        {"game/screens/", {"game/nodes/", "game/model/"}},
        {"game/play/", {"game/nodes/", "game/model/", "game/screens/"}},
        {"game/minigames/", {"game/nodes/", "game/model/", "game/screens/"}},
        {"game/app/", {"game/"}},
    };
    return layers;
}

// The game layer whose folder holds file, or null.
const SGameLayer* layerOf(const std::string& file)
{
    // No folder in the table is a prefix of another, so at most one entry matches and the search
    // order does not matter.
    for (const SGameLayer& layer : gameLayers()) {
        if (startsWith(file, layer.folder))
            return &layer;
    }
    return nullptr;
}

// Why file (a path from the source root) may not include target, or empty.
std::string refusal(const std::string& file, const std::string& target, bool angled)
{
    const bool inOsLayer = startsWith(file, "engine/platform/os/");
    // This comes before the test for angle brackets because <X11/Xlib.h> has to be caught as well.
    // "os/x11/" is looked for anywhere in the target, so a relative path such as
    // "../os/x11/CX11Window.h" is refused too.
    if (!inOsLayer && (startsWith(target, "X11/") || target.find("os/x11/") != std::string::npos))
        return "only engine/platform/os sees X11";
    // All rules below judge quoted includes only.
    if (angled)
        return std::string();
    if (startsWith(file, "engine/") && startsWith(target, "game/"))
        return "the engine includes nothing of the game";
    if (startsWith(file, "engine/core/") && (startsWith(target, "engine/platform/") || startsWith(target, "engine/widgets/")))
        return "core includes no platform or widget header";
    // Only targets that begin with "engine/" are judged here. A "game/" target from the OS layer
    // has already been refused above.
    if (inOsLayer && startsWith(target, "engine/") && !startsWith(target, "engine/core/") &&
        !startsWith(target, "engine/platform/os/"))
        return "the OS layer includes only core and itself";
    // The OS layer's own widget includes were refused by the rule before, so this one speaks for
    // the rest of engine/platform.
    if (startsWith(file, "engine/platform/") && startsWith(target, "engine/widgets/"))
        return "the platform includes no widget header";
    // Past this point both sides lie in game/. A file in tools/ leaves here, so X11 is the one
    // thing refused to it.
    if (!startsWith(file, "game/") || !startsWith(target, "game/"))
        return std::string();
    const SGameLayer* layer = layerOf(file);
    // A file outside the layer folders has no list to be held to. findViolations reports such a
    // file itself if it lies in a subfolder of game/.
    if (layer == nullptr)
        return std::string();
    if (startsWith(target, layer->folder))
        return std::string();
    // Anything not listed is refused, which also keeps siblings apart: game/play and
    // game/minigames do not name each other, so neither may include the other.
    for (const std::string& lower : layer->below) {
        if (startsWith(target, lower))
            return std::string();
    }
    return std::string(layer->folder) + " includes no higher game layer";
}

// The target of an #include line and whether it is in angle brackets; false
// for any other line.
bool parseInclude(const std::string& text, std::string& target, bool& angled)
{
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos || text[at] != '#')
        return false;
    // Blanks are allowed on both sides of the '#', so "  #  include <a.h>" is read like the plain
    // form.
    at = text.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || text.compare(at, 7, "include") != 0)
        return false;
    // Whatever follows the word must be a quote or '<'. This also turns away "#include_next
    // <a.h>", where the next character is '_'.
    at = text.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || (text[at] != '"' && text[at] != '<'))
        return false;
    // Written before the closing mark is found, so angled may have changed even when the result is
    // false. Callers should read both outputs only after true.
    angled = text[at] == '<';
    const size_t end = text.find(angled ? '>' : '"', at + 1);
    if (end == std::string::npos)
        return false;
    target = text.substr(at + 1, end - at - 1);
    return true;
}

// Every include that breaks a layer, as "file:line: include (why)", and
// every layer folder the tree lacks or game file that lies in none: either
// would leave a layer unchecked without a word.
std::vector<std::string> findViolations(const fs::path& root)
{
    std::vector<std::string> found;
    for (const SGameLayer& layer : gameLayers()) {
        if (!fs::is_directory(root / layer.folder))
            found.push_back(std::string(layer.folder) + ": missing (a game layer's folder)");
    }
    for (const char* top : {"engine", "game", "tools"}) {
        // A top folder that is absent is passed over, which lets the planted trees below hold just
        // the folders a case needs.
        if (!fs::is_directory(root / top))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string extension = entry.path().extension().string();
            // extension() gives the last suffix alone, so a template named "A.h.in" is matched by
            // ".in".
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp" && extension != ".in"))
                continue;
            // The rules are written with forward slashes and no leading one, and this gives the
            // path that form.
            const std::string file = fs::relative(entry.path(), root).generic_string();
            // Position 5 is the first character after "game/". "game/main.cpp" has no further
            // slash and may lie outside the layers; "game/minigame/B.cpp" has one and must belong
            // to a layer.
            if (startsWith(file, "game/") && file.find('/', 5) != std::string::npos && layerOf(file) == nullptr)
                found.push_back(file + ": in no game layer's folder");
            std::ifstream in(entry.path());
            std::string text;
            std::string target;
            bool angled = false;
            // Each line is judged alone, with no regard to conditional compilation: an include
            // under an #ifdef counts on every platform. Lines are numbered from 1.
            for (int line = 1; std::getline(in, text); ++line) {
                if (!parseInclude(text, target, angled))
                    continue;
                const std::string why = refusal(file, target, angled);
                if (!why.empty())
                    found.push_back(file + ":" + std::to_string(line) + ": " + target + " (" + why + ")");
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Reads the source folder as it is when the test runs, so a file is checked even if no target
// compiles it.
TEST(IncludeLayers, NoFileOfTheTreeIncludesAboveItsLayer)
{
    const std::vector<std::string> violations = findViolations(QUORVANE_SOURCE_DIR);
    EXPECT_TRUE(violations.empty()) << joined(violations);
}

// A small tree with one planted include each: the check names the file and
// the line, and lets the allowed includes beside it pass.
class IncludeLayersPlanted : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's tree.
        // An old folder of the same name is cleared first.
        root = fs::temp_directory_path() / ("include-layers-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // Without these folders findViolations would add a "missing" line for each layer to every
        // result.
        for (const SGameLayer& layer : gameLayers())
            fs::create_directories(root / layer.folder);
    }
    void TearDown() override { fs::remove_all(root); }

    void write(const std::string& file, const std::string& text)
    {
        fs::create_directories((root / file).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // findViolations reads it.
        std::ofstream(root / file) << text;
    }

    fs::path root;
};

TEST_F(IncludeLayersPlanted, EveryUpwardIncludeIsNamedWithFileAndLine)
{
    const struct {
        const char* file;
        const char* include;
        bool refused;
    } cases[] = {
        {"engine/core/A.cpp", "\"engine/platform/files/IReadFile.h\"", true},
        {"engine/core/A.h", "\"engine/widgets/SpriteNode.h\"", true},
        {"engine/core/A.h", "\"engine/core/BaseNode.h\"", false},
        {"engine/platform/device/A.cpp", "\"engine/widgets/MessageBoxNode.h\"", true},
        {"engine/platform/device/A.cpp", "\"engine/platform/os/IOsWindow.h\"", false},
        {"engine/platform/device/A.cpp", "<X11/Xlib.h>", true},
        {"engine/platform/device/A.cpp", "\"engine/platform/os/x11/CX11Window.h\"", true},
        {"engine/platform/os/A.cpp", "\"engine/platform/files/IReadFile.h\"", true},
        {"engine/platform/os/x11/A.cpp", "<X11/Xlib.h>", false},
        {"engine/widgets/A.cpp", "\"game/model/GLevelScores.h\"", true},
        {"engine/widgets/A.cpp", "\"engine/platform/graphics/CQuadBatch.h\"", false},
        {"game/nodes/A.h", "\"game/screens/GBaseSceneNode.h\"", true},
        {"game/model/A.h", "\"game/nodes/GameNodeTypes.h\"", false},
        {"game/model/A.h", "\"game/play/GGamePlayScene.h\"", true},
        {"game/screens/A.cpp", "\"game/app/GGameApplication.h\"", true},
        {"game/play/A.cpp", "\"game/minigames/GMiniGameScene.h\"", true},
        {"game/minigames/A.cpp", "\"game/screens/GBaseSceneNode.h\"", false},
        {"game/app/A.cpp", "\"game/play/GGamePlayScene.h\"", false},
        {"tools/a/A.cpp", "<X11/Xlib.h>", true},
        {"tools/a/A.cpp", "\"game/model/GLevelScores.h\"", false},
    };
    for (const auto& c : cases) {
        // Each case starts with no planted file, or the last case's violation would be counted
        // again. The layer folders are emptied and made anew, since they must exist.
        fs::remove_all(root / "engine");
        fs::remove_all(root / "tools");
        for (const SGameLayer& layer : gameLayers()) {
            fs::remove_all(root / layer.folder);
            fs::create_directories(root / layer.folder);
        }
        // Two lines stand before the include, so a correct line count gives 3.
        write(c.file, std::string("#pragma once\n// a comment\n#include ") + c.include + "\n");
        const std::vector<std::string> found = findViolations(root);
        if (c.refused) {
            // Stops the test unless there is exactly one entry, since found[0] is read next.
            ASSERT_EQ(1u, found.size()) << c.file << " " << c.include << "\n" << joined(found);
            EXPECT_EQ(0u, found[0].find(std::string(c.file) + ":3: ")) << found[0];
        } else {
            EXPECT_TRUE(found.empty()) << c.file << " " << c.include << "\n" << joined(found);
        }
    }
}

TEST_F(IncludeLayersPlanted, AMissingLayerFolderIsNamedAndItsFilesAreNotLeftUnchecked)
{
    write("game/nodes/A.h", "#include \"game/app/GGameApplication.h\"\n");
    EXPECT_EQ(1u, findViolations(root).size());
    fs::remove_all(root / "game/minigames");
    write("game/minigame/B.cpp", "#include \"game/app/GGameApplication.h\"\n");
    const std::vector<std::string> found = findViolations(root);
    // The three are the stray file, the missing folder and the include in game/nodes. The include
    // inside B.cpp adds no fourth, because refusal passes a file that has no layer.
    ASSERT_EQ(3u, found.size()) << joined(found);
    // The stray file sorts before the missing folder because '/' comes before 's' in
    // "game/minigame/" and "game/minigames/".
    EXPECT_EQ("game/minigame/B.cpp: in no game layer's folder", found[0]);
    EXPECT_EQ("game/minigames/: missing (a game layer's folder)", found[1]);
    EXPECT_EQ(0u, found[2].find("game/nodes/A.h:1: ")) << found[2];
}

// The check over a copy of the project's own game folder: untouched it
// passes, and with one layer's folder renamed it fails, naming that folder.
TEST_F(IncludeLayersPlanted, ACopyOfTheGameWithALayerFolderRenamedFails)
{
    // The empty layer folders from SetUp give way to the real ones, so a layer that the project
    // lacks would show up in the untouched copy.
    fs::remove_all(root / "game");
    fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "game", root / "game", fs::copy_options::recursive);
    const std::vector<std::string> untouched = findViolations(root);
    EXPECT_TRUE(untouched.empty()) << joined(untouched);
    fs::rename(root / "game/play", root / "game/playscreen");
    const std::vector<std::string> renamed = findViolations(root);
    ASSERT_FALSE(renamed.empty());
    // Files under game/playscreen are reported one by one as well, so the folder's line is
    // searched for rather than expected at a fixed place.
    EXPECT_NE(renamed.end(), std::find(renamed.begin(), renamed.end(), "game/play/: missing (a game layer's folder)"))
        << joined(renamed);
}

} // namespace
