#include "game/model/GXmlReading.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/TextUtils.h"
#include "game/nodes/GLevelPath.h"

#include <set>
#include <string>

namespace quorvane {

using namespace corvado;

core::stringc readNarrowAttribute(const IXMLReader* reader, const wchar_t* name)
{
    return narrowText(reader->getAttributeValue(core::stringw(name)));
}

CStringId readNameIdAttribute(const IXMLReader* reader, const wchar_t* name)
{
    return CStringId(readNarrowAttribute(reader, name));
}

core::vector2di readIntRangeAttribute(const IXMLReader* reader, const wchar_t* name)
{
    const SIntPair range = readIntRange(reader, name);
    return core::vector2di(range.first, range.second);
}

void logMissingDocument(const c8* path)
{
    static std::set<std::string> logged;
    if (logged.insert(path ? path : "").second)
        CEngineLog::Instance().log("Missing content", path ? path : "", ELS_WARNING);
}

CSharedRef<IXMLReader> openConfigurationDocument(IFileSystem* files, const c8* path)
{
    const core::stringc name(path ? path : "");
    CSharedRef<IReadFile> file(files ? files->openAssetFile(name) : nullptr);
    if (!file) {
        // A name outside the assets was refused (and logged) by the file
        // system; else the file is missing or does not open (no read permission).
        if (!files || files->acceptsAssetName(name))
            logMissingDocument(name.c_str());
        return CSharedRef<IXMLReader>();
    }
    if (file->getSize() > maxConfigurationBytes) {
        CEngineLog::Instance().log("Configuration document is too large, not read", name.c_str(), ELS_ERROR);
        return CSharedRef<IXMLReader>();
    }
    return CSharedRef<IXMLReader>(files->createXMLReader(file.get()));
}

void logUnreadableDocument(const c8* text, const wchar_t* rootName)
{
    CEngineLog::Instance().log(text, narrowText(core::stringw(rootName)).c_str(), ELS_ERROR);
}

} // namespace quorvane
