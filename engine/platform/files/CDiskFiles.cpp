/*
 * Turns the names that assets are asked for by into names the disk has. resolve and openRead try
 * the exact name first and fall back to matchIgnoringCase only when nothing has that name, so an
 * exact match costs no folder listing. The only state is the set of names already reported, which
 * noteFallback fills.
 */
#include "engine/platform/files/CDiskFiles.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/files/CReadFile.h"
#include "engine/platform/files/FilePaths.h"

namespace corvado {

namespace {

bool equalIgnoringCase(const core::stringc& a, const core::stringc& b)
{
    return a.size() == b.size() && toLowerAscii(a) == toLowerAscii(b);
}

// An empty folder leaves part relative, and the root gets no second slash: "/" and "usr" give
// "/usr".
core::stringc join(const core::stringc& folder, const core::stringc& part)
{
    if (folder.empty())
        return part;
    core::stringc joined(folder);
    if (joined.lastChar() != '/')
        joined += "/";
    joined += part;
    return joined;
}

} // namespace

bool CDiskFiles::resolve(const core::stringc& path, core::stringc& diskPath)
{
    const core::stringc exact = toForwardSlashes(path);
    if (exact.empty())
        return false;
    if (osGetFileKind(exact.c_str()) != EOFK_NONE) {
        diskPath = exact;
        return true;
    }
    core::stringc found;
    if (!matchIgnoringCase(exact, found))
        return false;
    noteFallback(path, found);
    diskPath = found;
    return true;
}

CReadFile* CDiskFiles::openRead(const core::stringc& path, const core::stringc& name)
{
    const core::stringc exact = toForwardSlashes(path);
    if (exact.empty())
        return nullptr;
    // Opening comes first, so the usual case needs no separate look at the disk.
    if (CReadFile* file = CReadFile::open(exact, name))
        return file;
    // Only a missing name earns the search; a folder or an unreadable file does not.
    if (osGetFileKind(exact.c_str()) != EOFK_NONE)
        return nullptr;
    core::stringc found;
    if (!matchIgnoringCase(exact, found))
        return nullptr;
    CReadFile* file = CReadFile::open(found, name);
    if (file)
        noteFallback(path, found);
    return file;
}

EOsFileKind CDiskFiles::getKind(const core::stringc& path)
{
    core::stringc diskPath;
    if (!resolve(path, diskPath))
        return EOFK_NONE;
    return osGetFileKind(diskPath.c_str());
}

// Walks the path from left to right, keeping in prefix what the disk has so far: "Data/GFX/a.png"
// may become "data/gfx/A.png". A choice is not taken back, so if the next part is missing under it
// the search fails, even when a sibling folder has that part. The path must not be empty; both
// callers see to that.
bool CDiskFiles::matchIgnoringCase(const core::stringc& path, core::stringc& found) const
{
    core::stringc prefix = path[0] == '/' ? core::stringc("/") : core::stringc();
    const core::array<core::stringc> parts = [&] {
        core::array<core::stringc> split;
        // Runs of slashes and a slash at the end give no empty part; the loop goes one past the
        // end to close the last part.
        u32 start = 0;
        for (u32 i = 0; i <= path.size(); ++i)
            if (i == path.size() || path[i] == '/') {
                if (i > start)
                    split.push_back(path.subString(start, i - start));
                start = i + 1;
            }
        return split;
    }();
    core::array<SOsFolderEntry> entries;
    for (u32 i = 0; i < parts.size(); ++i) {
        const core::stringc candidate = join(prefix, parts[i]);
        if (parts[i] == "." || parts[i] == ".." || osGetFileKind(candidate.c_str()) != EOFK_NONE) {
            prefix = candidate;
            continue;
        }
        if (!osListFolder(prefix.empty() ? "." : prefix.c_str(), entries))
            return false;
        // Of several names that differ only in case, the first in byte order wins.
        const core::stringc* match = nullptr;
        // The name itself, listed yet not there (a dangling link), is no match.
        for (u32 e = 0; e < entries.size(); ++e)
            if (entries[e].name != parts[i] && equalIgnoringCase(entries[e].name, parts[i]) &&
                (!match || entries[e].name < *match))
                match = &entries[e].name;
        if (!match)
            return false;
        prefix = join(prefix, *match);
    }
    if (parts.empty())
        return false;
    found = prefix;
    return true;
}

void CDiskFiles::noteFallback(const core::stringc& asked, const core::stringc& found)
{
    // insert tells whether the name was new. Two spellings of one file are two names and are
    // logged separately.
    if (reported.insert(std::string(asked.c_str())).second)
        CEngineLog::Instance().log("File found under a name that differs in letter case", asked.c_str(), ELS_WARNING);
}

} // namespace corvado
