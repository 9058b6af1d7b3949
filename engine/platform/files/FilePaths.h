#pragma once
// Path functions over narrow text. '/' and '\' both separate folders here;
// nothing touches the disk. Pure functions; any thread.
#include "engine/core/Types.h"

namespace corvado {

// The two separators, '/' then '\'.
extern const c8 pathSeparators[3];
inline bool isPathSeparator(c8 c) { return c == '/' || c == '\\'; }

// The drive letter of "C:\x" (C), the server-and-share prefix of "\\server\share\x"
// (\\server\share); empty otherwise, "/assets" included.
core::stringc getPathRoot(const core::stringc& path);
// The text after the last '/', '\' or ':'; the whole path when there is none.
core::stringc extractFileName(const core::stringc& path);
// The text after the last '.' anywhere in the path ("data.old/readme" gives
// "old/readme"); empty without a '.'.
core::stringc getFileExtension(const core::stringc& path);
// fileName as seen from the folder that holds directory; the last part of
// directory counts as a folder only when it ends with a separator. Uses '/'.
core::stringc getRelativePath(const core::stringc& fileName, const core::stringc& directory);
// relative joined to the folder of base; leading "../" and "./" are applied,
// nothing else is normalised. An absolute relative comes back unchanged, and
// a climb above the top keeps the "../" left, so that the result names the
// file the document named (isAssetName refuses both).
core::stringc resolvePath(const core::stringc& base, const core::stringc& relative);

// Every '\' becomes '/'.
core::stringc toForwardSlashes(const core::stringc& path);
// ASCII letters only.
core::stringc toLowerAscii(const core::stringc& text);
// A name stored in an archive that stays inside it: not empty, no control
// bytes, not absolute (no leading separator, no drive), no ".." part.
bool isSafeArchiveName(const core::stringc& name);
// name with '/' separators and its "." and "x/.." parts folded; false when it
// is absolute or climbs above its start. Used for names looked up in a folder.
bool normalizeInsidePath(const core::stringc& name, core::stringc& normalized);
// A name that documents may give for a file of the assets: normalizeInsidePath
// accepts it.
bool isAssetName(const core::stringc& name);

} // namespace corvado
