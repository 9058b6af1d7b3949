#pragma once
// Small helpers shared by the game's configuration readers: opening a
// document and reading names and texts from attributes the way the engine's
// own readers do (the root element and the children: CXmlChildWalk.h).
// Stateless; main thread.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/Types.h"
#include "engine/platform/files/IFileSystem.h"

#include <irrlicht/vector2d.h>

namespace quorvane {

// The attribute's text, narrowed character by character; empty when missing.
corvado::core::stringc readNarrowAttribute(const corvado::IXMLReader* reader, const wchar_t* name);
// The attribute's text interned; the empty name (-1) when missing or empty.
corvado::CStringId readNameIdAttribute(const corvado::IXMLReader* reader, const wchar_t* name);

// The attribute's first two numbers, the minimum first (readIntRange of
// game/nodes/GLevelPath.h): saturated to the s32 range, a pair written the
// other way round swapped with one warning naming the element and attribute.
corvado::core::vector2di readIntRangeAttribute(const corvado::IXMLReader* reader, const wchar_t* name);

// One error line for a configuration document that could not be read whole.
void logUnreadableDocument(const corvado::c8* text, const wchar_t* rootName);

// The game's configuration documents (logos, buildings, upgrades, scores,
// comics, paths) are a few kB; a larger one than this is not read.
constexpr long maxConfigurationBytes = 4L * 1024 * 1024;

// "Missing content: <path>", once per path in the process.
void logMissingDocument(const corvado::c8* path);
// The reader of the document at path, or null: a file that is not there or
// does not open is logged (logMissingDocument), one above
// maxConfigurationBytes too.
corvado::CSharedRef<corvado::IXMLReader> openConfigurationDocument(corvado::IFileSystem* files,
                                                                  const corvado::c8* path);

// Reads the document at path through files into target (anything with
// load(IXMLReader*)); nothing happens when either is missing or the file does
// not open (openConfigurationDocument).
template <class Target>
void loadDocument(corvado::IFileSystem* files, Target* target, const corvado::c8* path)
{
    if (!files || !target)
        return;
    corvado::CSharedRef<corvado::IXMLReader> reader = openConfigurationDocument(files, path);
    if (reader)
        target->load(reader.get());
}

} // namespace quorvane
