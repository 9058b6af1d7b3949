#pragma once
// The engine's XML pull reader. Reads the whole file once at construction and
// parses it in place, one node per read. The encoding goes by the file's
// UTF-8, UTF-16 or UTF-32 byte-order mark; without a mark each byte is one
// character, 0 to 255. UTF-8 and unmarked text is parsed in the file's own
// bytes (the markup is ASCII) and only what a node hands out is decoded;
// UTF-16 and UTF-32 are made UTF-8 first. Made through createXMLReader; one
// thread at a time.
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
    // How the text holds its characters.
    enum ETextForm {
        ETF_BYTES, // the file's bytes, one a character
        ETF_UTF8   // UTF-8 (the file's bytes, or made from UTF-16 or UTF-32), decoded node by node
    };
    struct SAttribute {
        core::stringw name;
        core::stringw value;
    };
    // A piece of the text, [begin, end), in characters from its start.
    struct SSpan {
        size_t begin;
        size_t end;
    };

    void load(IReadFile* file);
    // 2 or 4 for a UTF-16 or UTF-32 mark at raw (count bytes), else 0.
    static u32 wideUnitBytes(const u8* raw, u32 count);
    // Takes the file's count bytes (raw has count + 1, the last one 0) as
    // the text of a byte form; raw becomes the buffer.
    void takeText(u8* raw, u32 count);

    template <typename Char> Char* textAt(size_t offset) const;
    template <typename Char> size_t offsetOf(const Char* at) const;
    template <typename Char> bool readNode();
    template <typename Char> bool parseText(Char* begin, Char* end);
    template <typename Char> bool parseElement(Char* p);
    template <typename Char> bool parseElementEnd(Char* p);
    template <typename Char> bool parseInstruction(Char* p);
    template <typename Char> bool parseCData(Char* p);
    template <typename Char> bool parseComment(Char* p);
    // The character at p (after '<') decodes to the replacement character.
    bool isReplacedAt(const u8* p) const;
    // Copies [begin, end) into target, decoded, reusing its storage.
    void assign(core::stringw& target, u8* begin, u8* end);
    bool endOfText();

    const SAttribute* findAttribute(const core::stringw& name) const;
    static s32 valueToInt(const core::stringw& value);

    void* buffer; // owned: the raw bytes or the wide text
    void* text;   // the first character, in buffer; textSize characters and a 0 follow
    ETextForm form;
    size_t textSize;
    size_t position; // characters from text's start

    EXMLNodeType nodeType;
    core::stringw nodeName;
    bool isEmpty;
    // Entries are reused from node to node; only the first attributeCount count.
    std::vector<SAttribute> attributes;
    u32 attributeCount;
    std::vector<SSpan> spans; // name, value pairs of the element being parsed
    std::vector<wchar_t> decoded; // UTF-8 pieces on their way into a string
};

} // namespace corvado
