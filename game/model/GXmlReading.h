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

#include <map>
#include <string>

namespace quorvane {

// The attribute's text, narrowed character by character; empty when missing.
corvado::core::stringc readNarrowAttribute(const corvado::IXMLReader* reader, const wchar_t* name);
// The attribute's text interned; the empty name (-1) when missing or empty.
corvado::CStringId readNameIdAttribute(const corvado::IXMLReader* reader, const wchar_t* name);

// The attribute's first two numbers, the minimum first (readIntRange of
// game/nodes/GLevelPath.h): saturated to the s32 range, a pair written the
// other way round swapped with one warning naming the element and attribute.
corvado::core::vector2di readIntRangeAttribute(const corvado::IXMLReader* reader, const wchar_t* name);

// A number written as an infinity or not a number ("inf", "-Infinity",
// "nan", blanks around): true with value set. The engine reads such a text as
// 0; a reader that bounds its numbers bounds these too.
bool readNonFiniteText(const corvado::core::stringw& text, corvado::f32& value);
// Whether the engine's number reader finds a number at the text's start (a
// '-' or none, then a digit, or a point and a digit); other text reads 0.
bool startsWithNumber(const corvado::core::stringw& text);

// Passes a reader through, noting the "Value" text of every element read
// that has a "Name": what a property block held as written.
class GValueTextRecorder : public corvado::IXMLReader {
public:
    explicit GValueTextRecorder(corvado::IXMLReader* source)
        : reader(corvado::CSharedRef<corvado::IXMLReader>::share(source))
    {
    }

    // The last "Value" written for the name; null when none was.
    const corvado::core::stringw* findValueText(const corvado::c8* name) const;

    bool read() override;
    bool isEmptyElement() const override { return reader->isEmptyElement(); }
    corvado::EXMLNodeType getNodeType() const override { return reader->getNodeType(); }
    const corvado::core::stringw& getNodeName() const override { return reader->getNodeName(); }
    const corvado::core::stringw& getNodeData() const override { return reader->getNodeData(); }
    corvado::u32 getAttributeCount() const override { return reader->getAttributeCount(); }
    const corvado::core::stringw& getAttributeName(corvado::s32 index) const override
    {
        return reader->getAttributeName(index);
    }
    const corvado::core::stringw& getAttributeValue(const corvado::core::stringw& name) const override
    {
        return reader->getAttributeValue(name);
    }
    const corvado::core::stringw& getAttributeValue(corvado::s32 index) const override
    {
        return reader->getAttributeValue(index);
    }
    corvado::s32 getAttributeValueAsInt(corvado::s32 index, corvado::s32 defaultValue = 0) const override
    {
        return reader->getAttributeValueAsInt(index, defaultValue);
    }
    corvado::s32 getAttributeValueAsInt(const corvado::core::stringw& name,
                                        corvado::s32 defaultValue = 0) const override
    {
        return reader->getAttributeValueAsInt(name, defaultValue);
    }
    corvado::f32 getAttributeValueAsFloat(corvado::s32 index, corvado::f32 defaultValue = 0.f) const override
    {
        return reader->getAttributeValueAsFloat(index, defaultValue);
    }
    corvado::f32 getAttributeValueAsFloat(const corvado::core::stringw& name,
                                          corvado::f32 defaultValue = 0.f) const override
    {
        return reader->getAttributeValueAsFloat(name, defaultValue);
    }

private:
    corvado::CSharedRef<corvado::IXMLReader> reader;
    std::map<std::string, corvado::core::stringw> values;
};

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
