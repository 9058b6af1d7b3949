/*
 * Runs a caller's read function over an XML reader made for a file, and answers every save request
 * with a logged refusal. The reader is released when the read is over, so the function must not
 * keep the bare pointer.
 */
#include "engine/platform/particles/ParticleProcessorSupport.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/IContent.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"

namespace corvado {
namespace particleprocessors {

bool readDocument(IFileSystem* fileSystem, CContentManager* manager, IReadFile* file,
                  const std::function<bool(IXMLReader*)>& read)
{
    if (!fileSystem || !file)
        return false;
    CSharedRef<IXMLReader> reader(fileSystem->createXMLReader(file));
    if (!reader)
        return false;
    if (manager)
        manager->pushFolder(file->getFileName());
    const bool ok = read(reader.get());
    // Popped whatever read answered, which keeps the folder stack balanced after a failed document
    // too.
    if (manager)
        manager->popFolder();
    return ok;
}

bool refuseSave(IContent* content)
{
    // Null content is accepted and logged with an empty name.
    const core::stringc name = content ? content->getContentKey().getName() : core::stringc();
    CEngineLog::Instance().log("Particle collection can't be saved", name.c_str(), ELS_WARNING);
    return false;
}

} // namespace particleprocessors
} // namespace corvado
