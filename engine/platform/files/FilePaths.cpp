/*
 * Takes paths apart, joins them and checks them as plain text. The private helpers find separators
 * and split a path into parts; the public functions build on them. Positions are found as signed
 * numbers, with -1 for "none", and tested before they are cast to unsigned. The two archive and
 * asset checks differ: isSafeArchiveName refuses a ".." part outright, while normalizeInsidePath
 * folds it when a folder is there to leave.
 */
#include "engine/platform/files/FilePaths.h"

namespace corvado {

const c8 pathSeparators[3] = {'/', '\\', 0};

namespace {

// The counter is signed so that the loop can end below zero; empty text starts it at -1 and skips
// the loop.
s32 findLast(const core::stringc& text, bool (*matches)(c8))
{
    for (s32 i = static_cast<s32>(text.size()) - 1; i >= 0; --i)
        if (matches(text[i]))
            return i;
    return -1;
}

bool isNameEnd(c8 c) { return isPathSeparator(c) || c == ':'; }

s32 findSeparatorFrom(const core::stringc& text, u32 start)
{
    for (u32 i = start; i < text.size(); ++i)
        if (isPathSeparator(text[i]))
            return static_cast<s32>(i);
    return -1;
}

bool hasDrive(const core::stringc& name)
{
    return name.size() >= 2 && name[1] == ':';
}

// Splits on both separators, dropping empty parts.
core::array<core::stringc> splitParts(const core::stringc& path)
{
    core::array<core::stringc> parts;
    u32 start = 0;
    // Runs one step past the end so that the last part is closed too: "a//b" gives "a" and "b".
    for (u32 i = 0; i <= path.size(); ++i) {
        if (i == path.size() || isPathSeparator(path[i])) {
            if (i > start)
                parts.push_back(path.subString(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

} // namespace

core::stringc getPathRoot(const core::stringc& path)
{
    if (path.size() < 2)
        return core::stringc();
    if (path[1] == ':')
        return path.subString(0, 1);
    if (isPathSeparator(path[0]) && isPathSeparator(path[1])) {
        // For "\\server\share\x" the search from 2 finds 8, the next from 9 finds 14, and the
        // first 14 characters are the root. A path that ends before either separator is all root.
        const s32 serverEnd = findSeparatorFrom(path, 2);
        if (serverEnd < 0)
            return path;
        const s32 shareEnd = findSeparatorFrom(path, static_cast<u32>(serverEnd) + 1);
        return shareEnd < 0 ? path : path.subString(0, static_cast<u32>(shareEnd));
    }
    return core::stringc();
}

core::stringc extractFileName(const core::stringc& path)
{
    const s32 last = findLast(path, isNameEnd);
    return last < 0 ? path : path.subString(static_cast<u32>(last) + 1, path.size() - static_cast<u32>(last) - 1);
}

core::stringc getFileExtension(const core::stringc& path)
{
    const s32 dot = path.findLast('.');
    return dot < 0 ? core::stringc() : path.subString(static_cast<u32>(dot) + 1, path.size() - static_cast<u32>(dot) - 1);
}

core::stringc getRelativePath(const core::stringc& fileName, const core::stringc& directory)
{
    // No chain of "../" leads from one root to another, so the name comes back as it was given.
    if (directory.empty() || getPathRoot(fileName) != getPathRoot(directory))
        return fileName;
    s32 lastCommonSeparator = -1;
    for (u32 i = 0; i < fileName.size() && i < directory.size(); ++i) {
        // Tested before plain equality so that '/' in one path matches '\' in the other.
        if (isPathSeparator(fileName[i]) && isPathSeparator(directory[i]))
            lastCommonSeparator = static_cast<s32>(i);
        else if (fileName[i] != directory[i])
            break;
    }
    const u32 start = static_cast<u32>(lastCommonSeparator + 1);
    core::stringc result;
    // Each separator left in directory is one folder to climb. From "a/d/e.xml" to "a/b/c.png" the
    // common part ends at 1, "d/e.xml" has one separator left, and the result is "../b/c.png".
    for (u32 i = start; i < directory.size(); ++i)
        if (isPathSeparator(directory[i]))
            result += "../";
    result += fileName.subString(start, fileName.size() - start);
    return toForwardSlashes(result);
}

core::stringc resolvePath(const core::stringc& base, const core::stringc& relative)
{
    const s32 baseEnd = findLast(base, isPathSeparator);
    // An absolute name stays absolute: joined to the folder it would name
    // another file.
    const bool absolute = !relative.empty() && isPathSeparator(relative[0]);
    if (base.empty() || absolute || !getPathRoot(relative).empty() || baseEnd < 0)
        return relative;
    core::stringc folder = base.subString(0, static_cast<u32>(baseEnd));
    u32 start = 0;
    // Each turn eats one leading step and shortens folder for a "../": base "ui/menu/main.xml"
    // with "../img/a.png" goes from "ui/menu" to "ui" and gives "ui/img/a.png".
    for (;;) {
        const u32 left = relative.size() - start;
        if (left >= 3 && relative[start] == '.' && relative[start + 1] == '.' && isPathSeparator(relative[start + 2])) {
            // A climb above the top keeps its "../": trimmed, the name would
            // be another one.
            if (folder.empty())
                break;
            start += 3;
            const s32 up = findLast(folder, isPathSeparator);
            folder = up < 0 ? core::stringc() : folder.subString(0, static_cast<u32>(up));
        } else if (left >= 2 && relative[start] == '.' && isPathSeparator(relative[start + 1])) {
            start += 2;
        } else {
            break;
        }
    }
    const core::stringc rest = relative.subString(start, relative.size() - start);
    // A "/" put before rest here would turn a relative name into an absolute one.
    if (folder.empty())
        return rest;
    folder += "/";
    folder += rest;
    return folder;
}

core::stringc toForwardSlashes(const core::stringc& path)
{
    core::stringc result(path);
    result.replace('\\', '/');
    return result;
}

core::stringc toLowerAscii(const core::stringc& text)
{
    core::stringc result(text);
    for (u32 i = 0; i < result.size(); ++i)
        if (result[i] >= 'A' && result[i] <= 'Z')
            result[i] = static_cast<c8>(result[i] - 'A' + 'a');
    return result;
}

bool isSafeArchiveName(const core::stringc& name)
{
    if (name.empty() || isPathSeparator(name[0]) || hasDrive(name))
        return false;
    // Cast to unsigned, so that bytes from 0x80 up are not taken for control bytes where c8 is
    // signed.
    for (u32 i = 0; i < name.size(); ++i)
        if (static_cast<u8>(name[i]) < 0x20 || name[i] == 0x7f)
            return false;
    const core::array<core::stringc> parts = splitParts(name);
    // Whole parts are compared, so a name such as "a..b" passes.
    for (u32 i = 0; i < parts.size(); ++i)
        if (parts[i] == "..")
            return false;
    return true;
}

// Keeps a stack of folders: "a/../b" gives "b", while "a/../../b" finds the stack empty at the
// second ".." and fails. normalized is written only on success.
bool normalizeInsidePath(const core::stringc& name, core::stringc& normalized)
{
    if (name.empty() || isPathSeparator(name[0]) || hasDrive(name))
        return false;
    const core::array<core::stringc> parts = splitParts(name);
    core::array<core::stringc> kept;
    for (u32 i = 0; i < parts.size(); ++i) {
        if (parts[i] == ".")
            continue;
        if (parts[i] == "..") {
            if (kept.empty())
                return false;
            kept.erase(kept.size() - 1);
            continue;
        }
        kept.push_back(parts[i]);
    }
    // Names such as "." or "a/.." fold to nothing and so name no file.
    if (kept.empty())
        return false;
    core::stringc joined;
    for (u32 i = 0; i < kept.size(); ++i) {
        if (i)
            joined += "/";
        joined += kept[i];
    }
    normalized = joined;
    return true;
}

bool isAssetName(const core::stringc& name)
{
    core::stringc ignored;
    return normalizeInsidePath(name, ignored);
}

} // namespace corvado
