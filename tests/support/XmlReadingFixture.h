#pragma once
// The XML reading fixture of the game's reader tests: a reader over a small
// in-memory document, moves to the elements a test reads, and a capture of
// the engine log's lines. Header only; the tests link the engine.
#include "engine/core/CEngineLog.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/files/CVirtualFile.h"
#include "engine/platform/files/XMLFactory.h"

#include <string>
#include <vector>

namespace quorvane {
namespace fixtures {

// A reader over the document (UTF-8, given its mark as the game's documents
// are), not yet moved.
inline corvado::CSharedRef<corvado::IXMLReader> readerFor(const std::string& text)
{
    corvado::CSharedRef<corvado::CVirtualFile> file(new corvado::CVirtualFile("fixture.xml", 256));
    if (!text.empty()) {
        const std::string marked = "\xEF\xBB\xBF" + text;
        file->write(marked.data(), static_cast<corvado::u32>(marked.size()));
    }
    file->seek(0);
    return corvado::CSharedRef<corvado::IXMLReader>(corvado::createXMLReader(file.get()));
}

// Moves to the next element of that name; false at the end of the document.
inline bool moveToElement(corvado::IXMLReader* reader, const wchar_t* name)
{
    while (reader->read())
        if (reader->getNodeType() == corvado::EXN_ELEMENT && reader->getNodeName() == name)
            return true;
    return false;
}

// The next element's name after the current node; empty at the end.
inline std::wstring nextElementName(corvado::IXMLReader* reader)
{
    while (reader->read())
        if (reader->getNodeType() == corvado::EXN_ELEMENT)
            return reader->getNodeName().c_str();
    return std::wstring();
}

// What reading the first element of a name did: the record's read answer
// (false also when there is no such element) and the element the reader meets
// after it.
struct SReadFirst {
    bool read;
    std::wstring nextElement;
};

// Moves to the document's first element of that name and reads it into
// target through target.read(reader).
template <class T>
SReadFirst readFirst(T& target, const std::string& document, const wchar_t* name)
{
    SReadFirst result{false, std::wstring()};
    corvado::CSharedRef<corvado::IXMLReader> reader = readerFor(document);
    if (moveToElement(reader.get(), name)) {
        result.read = target.read(reader.get());
        result.nextElement = nextElementName(reader.get());
    }
    return result;
}

// Every log line as "severity|text|hint" while it lives.
class LogCapture {
public:
    LogCapture() : savedLevel(corvado::CEngineLog::Instance().getLevel())
    {
        corvado::CEngineLog::Instance().setLevel(0);
        corvado::CEngineLog::Instance().setSink(
            [this](corvado::s32 severity, const corvado::c8* text, const corvado::c8* hint) {
                lines.push_back(std::to_string(severity) + "|" + text + "|" + (hint ? hint : ""));
            });
    }
    ~LogCapture()
    {
        corvado::CEngineLog::Instance().setSink(nullptr);
        corvado::CEngineLog::Instance().setLevel(savedLevel);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;

private:
    corvado::s32 savedLevel;
};

} // namespace fixtures
} // namespace quorvane
