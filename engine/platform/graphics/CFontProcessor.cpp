/*
 * Turns a font document into a BitmapFont. load goes through a chain of checks, from the reader
 * and the root element to the font type, the font's own parsing and its glyph count, and returns
 * null at the first that fails. The video driver is only held and exchanged on driver events;
 * loading does not need it.
 */
#include "engine/platform/graphics/CFontProcessor.h"

#include "engine/platform/graphics/IrrlichtRef.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/graphics/BitmapFont.h"

#include <irrlicht/IVideoDriver.h>

namespace corvado {

CFontProcessor::CFontProcessor(IFileSystem* files, video::IVideoDriver* driver)
    : fileSystem(CSharedRef<IFileSystem>::share(files)), videoDriver(nullptr)
{
    setVideoDriver(driver);
    mask = EEC_SYSTEM;
}

CFontProcessor::~CFontProcessor()
{
    setVideoDriver(nullptr);
}

u32 CFontProcessor::getContentType() const
{
    return fontContentType;
}

IContent* CFontProcessor::load(CContentManager* manager, IReadFile* file, const CContentKey& key)
{
    if (!fileSystem || !manager || !file)
        return nullptr;
    // The reference frees the reader on every return below.
    CSharedRef<IXMLReader> reader(fileSystem->createXMLReader(file));
    if (!reader)
        return nullptr;
    // Random bytes, or a document of another kind: no font, and the texts
    // that ask for it fall back as for a missing one.
    if (!moveToRootElement(reader.get(), L"Font")) {
        CEngineLog::Instance().log("The font document holds no Font element", file->getFileName().c_str(), ELS_ERROR);
        return nullptr;
    }
    // Static, so the string is built at the first load only and shared by later ones.
    static const core::stringw typeAttribute(L"Type");
    // Another kind of font is no concern of this reader.
    if (reader->getAttributeValue(typeAttribute) != L"Bitmap") {
        CEngineLog::Instance().log("Loaded font", file->getFileName().c_str(), ELS_INFORMATION);
        return nullptr;
    }
    // From here on an early return also frees the unfinished font.
    CSharedRef<BitmapFont> made(new BitmapFont(key));
    // The folder is on the stack only while the font reads itself; the result is kept in ok so
    // that the pop happens on failure too.
    manager->pushFolder(file->getFileName());
    const bool ok = made->load(reader.get(), 0);
    manager->popFolder();
    // The font's own error names what failed.
    if (!ok)
        return nullptr;
    // A document can be read without error and still define no glyphs. Such a font is refused, so
    // callers get null instead of a font that can draw nothing.
    if (made->getGlyphCount() == 0) {
        CEngineLog::Instance().log("The font holds no glyph", file->getFileName().c_str(), ELS_ERROR);
        return nullptr;
    }
    CEngineLog::Instance().log("Loaded font", file->getFileName().c_str(), ELS_INFORMATION);
    // Hands the only reference held here to the caller.
    return made.release();
}

bool CFontProcessor::save(CContentManager*, IContent*, IWriteFile*, u32)
{
    return false;
}

bool CFontProcessor::onVideoDriverDestroyed(CEventVideoDriverDestroyed*)
{
    setVideoDriver(nullptr);
    return false;
}

bool CFontProcessor::onVideoDriverCreated(CEventVideoDriverCreated* msg)
{
    // A message without a driver, or no message, leaves the processor holding none.
    setVideoDriver(msg ? msg->driver : nullptr);
    return false;
}

void CFontProcessor::setVideoDriver(video::IVideoDriver* driver)
{
    replaceIrrlichtRef(videoDriver, driver);
}

} // namespace corvado
