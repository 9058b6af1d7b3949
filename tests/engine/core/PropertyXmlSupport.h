#pragma once
// In-memory XML for the property tests: write through the engine's writer into
// a virtual file and read documents back through the engine's reader.
#include "engine/core/CSharedRef.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/platform/files/CVirtualFile.h"
#include "engine/platform/files/XMLFactory.h"

#include <functional>
#include <string>

namespace corvado {
namespace fakes {

// The bytes that write puts through a fresh writer.
inline std::string writeXmlText(const std::function<void(IXMLWriter*)>& write)
{
    CSharedRef<CVirtualFile> file(new CVirtualFile("written.xml", 256));
    {
        CSharedRef<IXMLWriter> writer(createXMLWriter(file.get()));
        write(writer.get());
    }
    std::string text(static_cast<size_t>(file->getSize()), '\0');
    file->seek(0);
    if (!text.empty())
        file->read(&text[0], static_cast<u32>(text.size()));
    return text;
}

// A reader over the document, not yet moved.
inline CSharedRef<IXMLReader> xmlReaderFor(const std::string& text)
{
    CSharedRef<CVirtualFile> file(new CVirtualFile("read.xml", 256));
    if (!text.empty())
        file->write(text.data(), static_cast<u32>(text.size()));
    file->seek(0);
    return CSharedRef<IXMLReader>(createXMLReader(file.get()));
}

// Moves to the next element of that name; false at the end of the document.
inline bool moveToElement(IXMLReader* reader, const wchar_t* name)
{
    while (reader->read())
        if (reader->getNodeType() == EXN_ELEMENT && reader->getNodeName() == name)
            return true;
    return false;
}

} // namespace fakes
} // namespace corvado
