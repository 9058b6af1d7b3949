#pragma once
// The engine's XML pull reader. Decodes the whole file once at construction
// into code points (by its UTF-8, UTF-16 or UTF-32 byte-order mark; without a
// mark each byte is one character, 0 to 255) and parses it in place, one node
// per read. Made through createXMLReader; one thread at a time.
#include "engine/core/IXMLReader.h"

#include <vector>

namespace corvado {

class IReadFile;

class CXMLReader : public IXMLReader {
public:
    // Larger documents are refused unread (logged): no document of the game
    // comes near, and each byte may take four in memory.
    static constexpr long maxDocumentSize = 64L * 1024 * 1024;

    // Reads the whole file from its start; the file is not kept. A null,
    // empty, unreadable or too large file gives a reader whose first read
    // returns false.
    explicit CXMLReader(IReadFile* file);
    ~CXMLReader() override;
    CXMLReader(const CXMLReader&) = delete;
    CXMLReader& operator=(const CXMLReader&) = delete;

    bool read() override;
    bool isEmptyElement() const override;
    EXMLNodeType getNodeType() const override;
    const core::stringw& getNodeName() const override;
    const core::stringw& getNodeData() const override;
    u32 getAttributeCount() const override;
    const core::stringw& getAttributeName(s32 index) const override;
    const core::stringw& getAttributeValue(const core::stringw& name) const override;
    const core::stringw& getAttributeValue(s32 index) const override;
    s32 getAttributeValueAsInt(s32 index, s32 defaultValue = 0) const override;
    s32 getAttributeValueAsInt(const core::stringw& name, s32 defaultValue = 0) const override;
    f32 getAttributeValueAsFloat(s32 index, f32 defaultValue = 0.f) const override;
    f32 getAttributeValueAsFloat(const core::stringw& name, f32 defaultValue = 0.f) const override;

private:
    struct SAttribute {
        core::stringw name;
        core::stringw value;
    };
    // A piece of the text buffer, [begin, end).
    struct SSpan {
        wchar_t* begin;
        wchar_t* end;
    };

    void load(IReadFile* file);
    bool decode(const u8* bytes, u32 count);
    bool allocateText(u32 characters);

    bool parseText(wchar_t* begin, wchar_t* end);
    bool parseElement(wchar_t* p);
    bool parseElementEnd(wchar_t* p);
    bool parseInstruction(wchar_t* p);
    bool parseCData(wchar_t* p);
    bool parseComment(wchar_t* p);
    bool endOfText();

    const SAttribute* findAttribute(const core::stringw& name) const;
    static s32 valueToInt(const core::stringw& value);

    wchar_t* text;   // owned, textSize + 1 characters, the last one 0
    u32 textSize;
    wchar_t* position;
    wchar_t* textEnd; // text + textSize

    EXMLNodeType nodeType;
    core::stringw nodeName;
    bool isEmpty;
    // Entries are reused from node to node; only the first attributeCount count.
    std::vector<SAttribute> attributes;
    u32 attributeCount;
    std::vector<SSpan> spans; // name, value pairs of the element being parsed
};

} // namespace corvado
