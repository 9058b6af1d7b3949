// Every cue the game plays has its sound in the demo's pack. The names are
// read from the code itself: the cue names header, the calls that play a
// named cue, the constants and lookups whose name says Cue (a name ending
// in Prefix joined with every level's SettingIndex), and the catalogue's and
// scenes' cue properties.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path assets(QUORVANE_SOURCE_ASSETS);
// The asset folder must sit beside game/ and engine/. The path may not end in a slash, since
// parent_path would then strip just the slash.
const fs::path sourceRoot = fs::path(QUORVANE_SOURCE_ASSETS).parent_path();

// A file that cannot be opened reads as empty text, so it shows up later as a cue or sound not
// found.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pattern needs a capture group of that number; the set drops names found more than once.
void collect(const std::string& text, const std::regex& pattern, std::set<std::string>& into, size_t group = 1)
{
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        into.insert((*it)[group]);
}

// Extensions are given with their dot and compared case-sensitively. A folder that does not exist
// throws.
std::vector<fs::path> filesUnder(const fs::path& folder, std::initializer_list<const char*> extensions)
{
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        for (const char* extension : extensions)
            if (entry.is_regular_file() && entry.path().extension() == extension)
                found.push_back(entry.path());
    return found;
}

// The SettingIndex values of the demo's levels.
std::set<std::string> settingIndices()
{
    std::set<std::string> found;
    const std::regex setting("Name=\"SettingIndex\" Value=\"(\\d+)\"");
    for (const fs::path& file : filesUnder(assets / "levels", {".xml"}))
        if (file.filename() == "LevelConfiguration.xml")
            collect(readText(file), setting, found);
    return found;
}

std::set<std::string> cuesTheCodePlays()
{
    std::set<std::string> cues;
    collect(readText(sourceRoot / "game/model/GSoundCueNames.h"),
            std::regex("inline constexpr const char\\* \\w+ = \"([^\"]+)\";"), cues);
    const std::regex played("(?:playCue|playModelCue)\\(\\s*\"([^\"]+)\"");
    // Group 1 is the identifier, which decides below between cue and prefix; group 2 is the
    // literal given to it by =, { or (.
    const std::regex named("\\b(\\w*[Cc]ue\\w*)\\s*(?:=|\\{|\\()\\s*\"([^\"]+)\"");
    // Takes the first literal in the body of a function without parameters, looking no further
    // than the first closing brace.
    const std::regex lookedUp("\\w*[Cc]ue\\w*\\(\\)\\s*\\{[^}]*?\"([^\"]+)\"");
    std::set<std::string> prefixes;
    for (const char* folder : {"game", "engine"}) {
        for (const fs::path& file : filesUnder(sourceRoot / folder, {".cpp", ".h"})) {
            const std::string text = readText(file);
            collect(text, played, cues);
            collect(text, lookedUp, cues);
            for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
                const std::string variable = (*it)[1];
                // The size check comes first because size() - 6 would wrap around on a shorter
                // name and compare would throw.
                const bool prefix = variable.size() > 6 && variable.compare(variable.size() - 6, 6, "Prefix") == 0;
                (prefix ? prefixes : cues).insert((*it)[2]);
            }
        }
    }
    // Joined only after the whole scan, when all prefixes are known: "GameMusicSetting" with index
    // "1" gives "GameMusicSetting1". A prefix alone is not a cue.
    for (const std::string& prefix : prefixes)
        for (const std::string& index : settingIndices())
            cues.insert(prefix + index);
    // The value needs at least one character, so a property left empty asks for no sound.
    const std::regex property("Name=\"\\w*SoundCueName\" Value=\"([^\"]+)\"");
    for (const fs::path& file : filesUnder(assets, {".xml", ".qscn"}))
        collect(readText(file), property, cues);
    return cues;
}

TEST(SoundPackCues, EveryCueTheGamePlaysHasASoundInThePack)
{
    const std::set<std::string> cues = cuesTheCodePlays();
    // The scan reaches each kind of place a cue is named in.
    for (const char* known : {"ButtonClick", "Helicopter", "TutorialWindow", "ButtonMissed", "LevelCompleted",
                              "TimeOver", "GameMusicSetting1"})
        EXPECT_EQ(1u, cues.count(known)) << known;

    const std::string pack = readText(assets / "sounds/SoundPack.xml");
    // A cue counts only if a Sound with a Filename follows its opening tag directly; further
    // sounds of the same cue are not checked.
    const std::regex cue("<SoundCue Name=\"([^\"]+)\"[^>]*>\\s*<Sound Filename=\"([^\"]+)\"");
    std::set<std::string> inPack;
    for (std::sregex_iterator it(pack.begin(), pack.end(), cue), end; it != end; ++it) {
        inPack.insert((*it)[1]);
        const fs::path sound = assets / "sounds" / (*it)[2].str();
        // WAV files start with "RIFF", Ogg files with "OggS"; a missing file gives an empty head
        // and fails too.
        const std::string head = readText(sound).substr(0, 4);
        EXPECT_TRUE(head == "RIFF" || head == "OggS") << (*it)[1] << ": " << sound;
    }
    // Checked one way only: a cue in the pack that nothing plays passes.
    for (const std::string& name : cues)
        EXPECT_EQ(1u, inPack.count(name)) << "the code plays \"" << name << "\", the sound pack has no such cue";
}

} // namespace
