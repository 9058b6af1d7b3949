// The project's Markdown documents name only what the tree holds: every
// relative link (and the heading its #anchor names) and every backticked
// `path/like/this` resolves to a file or folder of the source tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fnmatch.h>
#include <unistd.h>

#ifndef QUORVANE_SOURCE_DIR
#error "tests/CMakeLists.txt passes the source folder to this test"
#endif

namespace fs = std::filesystem;

namespace {

bool beginsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Backticked paths that name no file of the tree on purpose, with the reason.
struct SNamedException {
    const char* prefix;
    const char* reason;
};

const std::vector<SNamedException>& namedExceptions()
{
    static const std::vector<SNamedException> exceptions = {
        {"build/", "the build's output folder, made by make build"},
        {"build-sanitize/", "the sanitizer build's output folder, made by make test-sanitize"},
        {"build-fuzz/", "tools/fuzz's own build folder"},
        {"~/", "a per-user folder of the player's home"},
        {"$XDG_", "a per-user folder named after its XDG variable"},
    };
    return exceptions;
}

// Whether a backticked token reads as a path of the project: it has a slash
// and only the characters file names of the tree use (a command line, code,
// an XML snippet or a URL has others). Placeholders are written in angle
// brackets (`levels/<LEVEL>/`), which makes them no path.
bool looksLikePath(const std::string& token)
{
    if (token.find('/') == std::string::npos)
        return false;
    for (const char c : token) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string("_.-/*+~$").find(c) == std::string::npos)
            return false;
    }
    return true;
}

bool isNamedException(const std::string& token)
{
    for (const SNamedException& exception : namedExceptions()) {
        if (beginsWith(token, exception.prefix))
            return true;
    }
    return false;
}

// Whether a path read from folder climbs out of root on the way: it then
// names no file of the project (an example such as ../../../etc/passwd), and
// whether it resolves would hang on where the tree was cloned.
bool leavesTree(const fs::path& root, const fs::path& folder, const std::string& relative)
{
    int depth = 0;
    for (const fs::path& part : fs::relative(folder, root)) {
        if (part != ".")
            ++depth;
    }
    std::stringstream parts(relative);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part == "..")
            --depth;
        else if (!part.empty() && part != ".")
            ++depth;
        if (depth < 0)
            return true;
    }
    return false;
}

// A path below base, each part of which may be a shell pattern, names
// something that exists.
bool existsBelow(const fs::path& base, const std::string& relative)
{
    std::vector<fs::path> found = {base};
    std::stringstream parts(relative);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == ".")
            continue;
        std::vector<fs::path> next;
        for (const fs::path& folder : found) {
            if (part.find_first_of("*?[") == std::string::npos) {
                if (fs::exists(folder / part))
                    next.push_back(folder / part);
                continue;
            }
            std::error_code error;
            if (!fs::is_directory(folder, error))
                continue;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
                if (::fnmatch(part.c_str(), entry.path().filename().c_str(), 0) == 0)
                    next.push_back(entry.path());
            }
        }
        found.swap(next);
        if (found.empty())
            return false;
    }
    return true;
}

// GitHub's anchor of a heading: lower case, punctuation dropped, spaces as hyphens.
std::string anchorOf(const std::string& heading)
{
    std::string anchor;
    for (const char c : heading) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || u >= 0x80)
            anchor += static_cast<char>(std::tolower(u));
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}

struct SDocument {
    std::vector<std::string> lines; // outside fenced code blocks; others empty
    std::set<std::string> anchors;
};

SDocument readDocument(const fs::path& file)
{
    SDocument document;
    std::ifstream in(file);
    std::string line;
    bool fenced = false;
    while (std::getline(in, line)) {
        if (beginsWith(line, "```")) {
            fenced = !fenced;
            line.clear();
        } else if (fenced) {
            line.clear();
        }
        if (!line.empty() && line[0] == '#') {
            const size_t text = line.find_first_not_of('#');
            if (text != std::string::npos && line[text] == ' ')
                document.anchors.insert(anchorOf(line.substr(text + 1)));
        }
        document.lines.push_back(line);
    }
    return document;
}

// Every Markdown file of the tree, its build folders and hidden folders aside.
std::vector<fs::path> markdownFiles(const fs::path& root)
{
    std::vector<fs::path> files;
    fs::recursive_directory_iterator walk(root), end;
    for (; walk != end; ++walk) {
        const std::string name = walk->path().filename().string();
        if (walk->is_directory() && (name[0] == '.' || (walk.depth() == 0 && beginsWith(name, "build")))) {
            walk.disable_recursion_pending();
            continue;
        }
        if (walk->is_regular_file() && walk->path().extension() == ".md")
            files.push_back(walk->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The texts of one line between single backticks.
std::vector<std::string> backticked(const std::string& line)
{
    std::vector<std::string> tokens;
    size_t at = 0;
    while ((at = line.find('`', at)) != std::string::npos) {
        const size_t end = line.find('`', at + 1);
        if (end == std::string::npos)
            break;
        tokens.push_back(line.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return tokens;
}

// The targets of the inline links [text](target "title") of one line.
std::vector<std::string> linkTargets(const std::string& line)
{
    std::vector<std::string> targets;
    size_t at = 0;
    while ((at = line.find("](", at)) != std::string::npos) {
        const size_t start = at + 2;
        const size_t end = line.find_first_of(") ", start);
        if (end == std::string::npos)
            break;
        targets.push_back(line.substr(start, end - start));
        at = end;
    }
    return targets;
}

// What the documents under root name and the tree lacks, as
// "file:line: what (why)".
std::vector<std::string> findUnresolved(const fs::path& root)
{
    std::vector<std::string> found;
    for (const fs::path& file : markdownFiles(root)) {
        const SDocument document = readDocument(file);
        const fs::path folder = file.parent_path();
        const std::string name = fs::relative(file, root).generic_string();
        for (size_t index = 0; index < document.lines.size(); ++index) {
            const std::string& line = document.lines[index];
            const std::string where = name + ":" + std::to_string(index + 1) + ": ";
            for (const std::string& token : backticked(line)) {
                if (!looksLikePath(token) || isNamedException(token) || leavesTree(root, folder, token))
                    continue;
                // A path is named from the document's folder or from the root.
                if (!existsBelow(folder, token) && !existsBelow(root, token))
                    found.push_back(where + token + " (no such file or folder)");
            }
            for (const std::string& target : linkTargets(line)) {
                if (target.find("://") != std::string::npos || beginsWith(target, "mailto:"))
                    continue;
                const size_t hash = target.find('#');
                const std::string path = target.substr(0, hash);
                const fs::path linked = path.empty() ? file : folder / path;
                if (!path.empty() && !fs::exists(linked)) {
                    found.push_back(where + target + " (no such file or folder)");
                    continue;
                }
                if (hash == std::string::npos || linked.extension() != ".md")
                    continue;
                const std::string anchor = target.substr(hash + 1);
                if (readDocument(linked).anchors.count(anchor) == 0)
                    found.push_back(where + target + " (no such heading)");
            }
        }
    }
    return found;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(DocumentLinks, EveryLinkAndPathTheProjectsDocumentsNameExists)
{
    const fs::path root(QUORVANE_SOURCE_DIR);
    ASSERT_TRUE(fs::exists(root / "README.md"));
    const std::vector<std::string> unresolved = findUnresolved(root);
    EXPECT_TRUE(unresolved.empty()) << joined(unresolved);
}

// A small tree of documents with one planted reference each: the check names
// what is missing with its file and line, and lets the rest pass.
class DocumentLinksPlanted : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("document-links-" + std::to_string(::getpid()));
        fs::remove_all(root);
        write("docs/GUIDE.md", "# Guide\n\n## The frame loop\n\ntext\n");
        write("engine/core/SceneNode.h", "");
        write("assets/scenes/Menu.qscn", "");
        write("assets/scenes/Options.qscn", "");
    }
    void TearDown() override { fs::remove_all(root); }

    void write(const std::string& file, const std::string& text)
    {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    }

    fs::path root;
};

TEST_F(DocumentLinksPlanted, EachMissingReferenceIsNamedAndTheRestPass)
{
    const struct {
        const char* line;
        bool reported;
    } cases[] = {
        {"See [the guide](docs/GUIDE.md).", false},
        {"See [the loop](docs/GUIDE.md#the-frame-loop).", false},
        {"See [the loop](docs/GUIDE.md#the-render-loop).", true},
        {"See [a gone guide](docs/GONE.md).", true},
        {"See [elsewhere](https://example.org/a/b).", false},
        {"Read `engine/core/SceneNode.h` first.", false},
        {"Read `engine/core/SceneManager.h` first.", true},
        {"The screens `assets/scenes/*.qscn`.", false},
        {"The screens `assets/levels/*.qscn`.", true},
        {"Run `build/bench/QuadBatchBench`.", false},
        {"Profiles in `~/.local/share/Wendrake/Quorvane`.", false},
        {"A level folder `levels/<LEVEL>/`.", false},
        {"A name refused `../../../etc/passwd` and `../../../no/such/file`.", false},
        {"A name `docs/../engine/core/SceneNode.h` and `docs/../engine/core/Gone.h`.", true},
        {"A flag `-DCMAKE_CXX_FLAGS=\"-O2 -g\"` and a sum `a + b/c`.", false},
    };
    for (const auto& planted : cases) {
        write("README.md", std::string("# Project\n\n") + planted.line + "\n");
        const std::vector<std::string> unresolved = findUnresolved(root);
        if (planted.reported) {
            ASSERT_EQ(unresolved.size(), 1u) << planted.line << "\n" << joined(unresolved);
            EXPECT_TRUE(beginsWith(unresolved[0], "README.md:3: ")) << unresolved[0];
        } else {
            EXPECT_TRUE(unresolved.empty()) << planted.line << "\n" << joined(unresolved);
        }
    }
}

TEST_F(DocumentLinksPlanted, PathsResolveFromTheDocumentsFolderAndInFencedCodeAreLeftAlone)
{
    // assets/README.md names its files from its own folder.
    write("assets/README.md", "# Assets\n\n`scenes/Menu.qscn`\n\n```\n`scenes/Gone.qscn`\n```\n");
    write("docs/GUIDE.md", "# Guide\n\n[back](../README.md), [top](#guide), [none](#nothing)\n");
    write("README.md", "# Project\n");
    const std::vector<std::string> unresolved = findUnresolved(root);
    ASSERT_EQ(unresolved.size(), 1u) << joined(unresolved);
    EXPECT_EQ(unresolved[0], "docs/GUIDE.md:3: #nothing (no such heading)");
}

} // namespace
