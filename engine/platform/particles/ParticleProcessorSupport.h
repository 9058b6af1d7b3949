#pragma once
// The frame the two particle content processors share: an XML document read
// with the file's name on the content manager's folder stack, and the refusal
// to save. Used only by CParticleCollectionProcessor and CParticleEmitterProcessor.
// Main thread only.
#include "engine/core/Types.h"

#include <functional>

namespace corvado {

class CContentManager;
class IContent;
class IFileSystem;
class IReadFile;
class IXMLReader;

namespace particleprocessors {

// Makes a reader over file through fileSystem and calls read with it while the
// file's name is on manager's folder stack. False when there is no file
// system, file or reader, or when read answers false.
bool readDocument(IFileSystem* fileSystem, CContentManager* manager, IReadFile* file,
                  const std::function<bool(IXMLReader*)>& read);

// Logs the warning "Particle collection can't be saved" with the content's
// name as hint; false.
bool refuseSave(IContent* content);

} // namespace particleprocessors
} // namespace corvado
