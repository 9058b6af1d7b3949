#include "engine/platform/files/CXMLReader.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/os/OsMemory.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <limits>

namespace corvado {

namespace {

// Stands in for characters that cannot be decoded.
const wchar_t replacementCharacter = L'?';

inline bool isWhite(u32 c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The length (2 to 4) and code point of the well-formed UTF-8 sequence at in,
// or 0 for a stray continuation byte, an overlong form, a surrogate, a value
// beyond U+10FFFF or a sequence cut short. in[0] is at least 0x80.
inline u32 utf8Sequence(const u8* in, const u8* end, u32& codePoint)
{
    const u32 b0 = in[0];
    const size_t available = static_cast<size_t>(end - in);
    auto isTail = [](u32 b) { return (b & 0xC0) == 0x80; };
    if (b0 < 0xC2)
        return 0;
    if (b0 < 0xE0) {
        if (available < 2 || !isTail(in[1]))
            return 0;
        codePoint = ((b0 & 0x1F) << 6) | (in[1] & 0x3F);
        return 2;
    }
    if (b0 < 0xF0) {
        if (available < 3 || !isTail(in[1]) || !isTail(in[2]))
            return 0;
        if ((b0 == 0xE0 && in[1] < 0xA0) || (b0 == 0xED && in[1] >= 0xA0))
            return 0;
        codePoint = ((b0 & 0x0F) << 12) | ((in[1] & 0x3Fu) << 6) | (in[2] & 0x3F);
        return 3;
    }
    if (b0 < 0xF5) {
        if (available < 4 || !isTail(in[1]) || !isTail(in[2]) || !isTail(in[3]))
            return 0;
        if ((b0 == 0xF0 && in[1] < 0x90) || (b0 == 0xF4 && in[1] >= 0x90))
            return 0;
        codePoint = ((b0 & 0x07) << 18) | ((in[1] & 0x3Fu) << 12) | ((in[2] & 0x3Fu) << 6) | (in[3] & 0x3F);
        return 4;
    }
    return 0;
}

// Decodes UTF-8 up to the first zero byte; each byte of a broken sequence
// becomes the replacement character. The number of characters made.
u32 decodeUtf8(const u8* in, const u8* end, wchar_t* out)
{
    wchar_t* o = out;
    while (in < end) {
        // Eight plain ASCII bytes at a time: most documents are mostly markup.
        while (end - in >= 8) {
            u64 word;
            std::memcpy(&word, in, 8);
            const u64 high = 0x8080808080808080ull;
            const u64 hasZero = (word - 0x0101010101010101ull) & ~word & high;
            if ((word & high) || hasZero)
                break;
            for (int k = 0; k < 8; ++k)
                o[k] = in[k];
            o += 8;
            in += 8;
        }
        if (in >= end)
            break;
        const u8 b = *in;
        if (b < 0x80) {
            if (b == 0)
                break;
            *o++ = b;
            ++in;
            continue;
        }
        u32 codePoint = 0;
        const u32 length = utf8Sequence(in, end, codePoint);
        if (!length) {
            *o++ = replacementCharacter;
            ++in;
            continue;
        }
        *o++ = static_cast<wchar_t>(codePoint);
        in += length;
    }
    return static_cast<u32>(o - out);
}

// A code point (below U+110000, no surrogate) as UTF-8 at out; the bytes written.
inline u32 putUtf8(u32 c, u8* out)
{
    if (c < 0x80) {
        out[0] = static_cast<u8>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<u8>(0xC0 | (c >> 6));
        out[1] = static_cast<u8>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<u8>(0xE0 | (c >> 12));
        out[1] = static_cast<u8>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<u8>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<u8>(0xF0 | (c >> 18));
    out[1] = static_cast<u8>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<u8>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<u8>(0x80 | (c & 0x3F));
    return 4;
}

template <bool BigEndian> inline u32 unit16(const u8* at)
{
    return BigEndian ? (u32(at[0]) << 8 | at[1]) : (u32(at[1]) << 8 | at[0]);
}

// UTF-16 up to the first zero unit, as UTF-8 at out (which may lie up to
// units bytes before in: each unit's bytes are read before its own are
// overwritten); surrogate pairs combine, lone halves become the replacement
// character. The bytes made.
template <bool BigEndian> u32 utf16ToUtf8(const u8* in, u32 units, u8* out)
{
    u8* o = out;
    for (u32 i = 0; i < units; ++i) {
        const u32 u = unit16<BigEndian>(in + 2 * i);
        if (u - 1 < 0x7F) {
            *o++ = static_cast<u8>(u);
            continue;
        }
        if (u == 0)
            break;
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            const u32 low = unit16<BigEndian>(in + 2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                o += putUtf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), o);
                ++i;
                continue;
            }
        }
        o += putUtf8((u >= 0xD800 && u < 0xE000) ? static_cast<u32>(replacementCharacter) : u, o);
    }
    return static_cast<u32>(o - out);
}

// UTF-32 up to the first zero unit, as UTF-8 in place (out may be in);
// surrogates and values beyond U+10FFFF become the replacement character.
template <bool BigEndian> u32 utf32ToUtf8(const u8* in, u32 units, u8* out)
{
    u8* o = out;
    for (u32 i = 0; i < units; ++i) {
        const u8* at = in + 4 * i;
        const u32 u = BigEndian ? (u32(at[0]) << 24 | u32(at[1]) << 16 | u32(at[2]) << 8 | at[3])
                                : (u32(at[3]) << 24 | u32(at[2]) << 16 | u32(at[1]) << 8 | at[0]);
        if (u - 1 < 0x7F) {
            *o++ = static_cast<u8>(u);
            continue;
        }
        if (u == 0)
            break;
        o += putUtf8((u > 0x10FFFF || (u >= 0xD800 && u < 0xE000)) ? static_cast<u32>(replacementCharacter) : u, o);
    }
    return static_cast<u32>(o - out);
}

inline u8* findChar(u8* begin, u8* end, int c)
{
    return static_cast<u8*>(std::memchr(begin, c, static_cast<size_t>(end - begin)));
}

// Whether the length characters at at are the ASCII text.
template <typename Char> bool equalsAscii(const Char* at, const char* ascii, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (static_cast<u32>(at[i]) != static_cast<u8>(ascii[i]))
            return false;
    return true;
}

struct SReference {
    const char* text;
    u32 length;
    char character;
};

const SReference entityReferences[] = {
    {"&amp;", 5, '&'},   {"&lt;", 4, '<'},    {"&gt;", 4, '>'},     {"&quot;", 6, '"'},
    {"&apos;", 6, '\''}, {"&#xD;", 5, '\r'}, {"&#xA;", 5, '\n'},
};

// Replaces the character references in [begin, end) in place; returns the new
// end. References and what replaces them are ASCII, so UTF-8 bytes decode
// afterwards as the characters would have.
template <typename Char> Char* decodeReferences(Char* begin, Char* end)
{
    Char* in = findChar(begin, end, '&');
    if (!in)
        return end;
    Char* out = in;
    while (in < end) {
        if (*in != '&') {
            *out++ = *in++;
            continue;
        }
        const SReference* found = nullptr;
        for (const SReference& reference : entityReferences) {
            if (static_cast<size_t>(end - in) >= reference.length && equalsAscii(in, reference.text, reference.length)) {
                found = &reference;
                break;
            }
        }
        if (found) {
            *out++ = static_cast<Char>(found->character);
            in += found->length;
        } else {
            *out++ = *in++;
        }
    }
    return out;
}

} // namespace

CXMLReader::CXMLReader(IReadFile* file)
    : buffer(nullptr), text(nullptr), form(ETF_BYTES), textSize(0), position(0), nodeType(EXN_NONE), isEmpty(false),
      attributeCount(0)
{
    load(file);
}

CXMLReader::~CXMLReader() { releaseLargeBuffer(buffer); }

void CXMLReader::load(IReadFile* file)
{
    if (!file)
        return;
    const long fileSize = file->getSize();
    if (fileSize <= 0)
        return;
    if (fileSize > maxDocumentSize) {
        CEngineLog::Instance().log("XML file too large", file->getFileName().c_str(), ELS_ERROR);
        return;
    }
    const u32 size = static_cast<u32>(fileSize);
    // The mark first: UTF-16 and UTF-32 become UTF-8 in the buffer they are
    // read into and are parsed as a UTF-8 file is. A unit's bytes are read
    // before its UTF-8 overwrites them: UTF-32 takes at most its own four
    // bytes, UTF-16 up to three for two, so it is read into the upper part
    // of a buffer half as large again.
    u8 mark[4] = {0, 0, 0, 0};
    file->seek(0);
    const s32 markBytes = file->read(mark, size < 4 ? static_cast<s32>(size) : 4);
    const u32 unitBytes = markBytes > 0 ? wideUnitBytes(mark, static_cast<u32>(markBytes)) : 0;
    const size_t units = unitBytes ? (size - unitBytes) / unitBytes : 0;
    const size_t rawOffset = unitBytes == 2 ? units : 0;
    // A whole document at once: a store of many players is tens of megabytes;
    // four zero bytes after it end the text for every decoder.
    u8* whole = static_cast<u8*>(allocateLargeBuffer(rawOffset + size + 4));
    u8* raw = whole ? whole + rawOffset : nullptr;
    if (!raw) {
        CEngineLog::Instance().log("Not enough memory to read XML file", file->getFileName().c_str(), ELS_ERROR);
        return;
    }
    file->seek(0);
    u32 got = 0;
    while (got < size) {
        const s32 count = file->read(raw + got, size - got);
        if (count <= 0)
            break;
        got += static_cast<u32>(count);
    }
    if (got != size || wideUnitBytes(raw, size) != unitBytes) {
        releaseLargeBuffer(whole);
        CEngineLog::Instance().log("Could not read XML file", file->getFileName().c_str(), ELS_ERROR);
        return;
    }
    std::memset(raw + size, 0, 4);
    if (unitBytes) {
        const bool bigEndian = raw[0] == 0x00 || raw[0] == 0xFE;
        const u32 count = static_cast<u32>(units);
        u32 produced = 0;
        if (unitBytes == 4)
            produced = bigEndian ? utf32ToUtf8<true>(raw + 4, count, whole) : utf32ToUtf8<false>(raw + 4, count, whole);
        else
            produced = bigEndian ? utf16ToUtf8<true>(raw + 2, count, whole) : utf16ToUtf8<false>(raw + 2, count, whole);
        whole[produced] = 0;
        buffer = whole;
        text = whole;
        form = ETF_UTF8;
        textSize = produced;
        return;
    }
    takeText(raw, size);
}

u32 CXMLReader::wideUnitBytes(const u8* raw, u32 count)
{
    if (count >= 4 && ((raw[0] == 0x00 && raw[1] == 0x00 && raw[2] == 0xFE && raw[3] == 0xFF) ||
                       (raw[0] == 0xFF && raw[1] == 0xFE && raw[2] == 0x00 && raw[3] == 0x00)))
        return 4;
    if (count >= 2 && ((raw[0] == 0xFE && raw[1] == 0xFF) || (raw[0] == 0xFF && raw[1] == 0xFE)))
        return 2;
    return 0;
}

void CXMLReader::takeText(u8* raw, u32 count)
{
    // UTF-8 after its mark; without one every byte is one character, even
    // where the bytes would make well-formed UTF-8. The text ends at the first
    // zero byte (raw[count] is one).
    const u32 skip = (count >= 3 && raw[0] == 0xEF && raw[1] == 0xBB && raw[2] == 0xBF) ? 3 : 0;
    buffer = raw;
    text = raw + skip;
    form = skip ? ETF_UTF8 : ETF_BYTES;
    textSize = std::strlen(reinterpret_cast<const char*>(raw + skip));
}

template <typename Char> Char* CXMLReader::textAt(size_t offset) const { return static_cast<Char*>(text) + offset; }

template <typename Char> size_t CXMLReader::offsetOf(const Char* at) const
{
    return static_cast<size_t>(at - static_cast<const Char*>(text));
}

bool CXMLReader::isReplacedAt(const u8* p) const
{
    u32 codePoint = 0;
    return form == ETF_UTF8 && *p >= 0x80 && utf8Sequence(p, textAt<u8>(textSize), codePoint) == 0;
}

namespace {

// Irrlicht's string has no resize, and its length is set only by counting
// up to a 0 or by appending a character at a time: the reader writes the
// characters into its storage and sets its length itself, through members
// named by the explicit instantiations below (which may name private ones).
using TStringMember = u32 core::stringw::*;
TStringMember stringUsed();
TStringMember stringAllocated();
template <TStringMember Used, TStringMember Allocated> struct SStringMembers {
    friend TStringMember stringUsed() { return Used; }
    friend TStringMember stringAllocated() { return Allocated; }
};
template struct SStringMembers<&core::stringw::used, &core::stringw::allocated>;

// target becomes the length characters at from (none of them 0), in its own
// storage when that holds them. Returns the characters' bits ORed together.
template <typename Char>
u32 copyText(core::stringw& target, const Char* from, u32 length)
{
    if (target.*stringAllocated() < length + 1)
        target.reserve(length + 1);
    // The string's own storage (the string is not const).
    wchar_t* out = const_cast<wchar_t*>(target.c_str());
    u32 seen = 0;
    for (u32 i = 0; i < length; ++i) {
        seen |= from[i];
        out[i] = static_cast<wchar_t>(from[i]);
    }
    out[length] = 0;
    target.*stringUsed() = length + 1;
    return seen;
}

} // namespace

void CXMLReader::assign(core::stringw& target, u8* begin, u8* end)
{
    // The text holds no 0 (it ends at the first one). UTF-8 is decoded only
    // when a byte of the piece is not ASCII.
    const u32 seen = copyText(target, begin, static_cast<u32>(end - begin));
    if (form == ETF_UTF8 && (seen & 0x80)) {
        decoded.resize(static_cast<size_t>(end - begin) + 1);
        copyText(target, decoded.data(), decodeUtf8(begin, end, decoded.data()));
    }
}

bool CXMLReader::endOfText()
{
    position = textSize;
    return false;
}

bool CXMLReader::read()
{
    if (!text || position >= textSize)
        return false;
    return readNode<u8>();
}

template <typename Char> bool CXMLReader::readNode()
{
    Char* begin = textAt<Char>(position);
    Char* open = findChar(begin, textAt<Char>(textSize), '<');
    // Text after the last tag is no node of its own.
    if (!open)
        return endOfText();

    if (open != begin) {
        // One or two white-space characters between tags are layout, not text.
        bool layout = open - begin < 3;
        for (Char* at = begin; layout && at < open; ++at)
            layout = isWhite(*at);
        if (!layout)
            return parseText(begin, open);
    }

    // The text ends with a 0, so looking one or two characters ahead stops there.
    Char* p = open + 1;
    switch (*p) {
    case '/':
        return parseElementEnd(p + 1);
    case '?':
        return parseInstruction(p + 1);
    case '!':
        return p[1] == '[' ? parseCData(p + 1) : parseComment(p + 1);
    default:
        // A broken UTF-8 byte there is read as the '?' that stands in for it.
        return isReplacedAt(p) ? parseInstruction(p + 1) : parseElement(p);
    }
}

template <typename Char> bool CXMLReader::parseText(Char* begin, Char* end)
{
    assign(nodeName, begin, decodeReferences(begin, end));
    nodeType = EXN_TEXT;
    isEmpty = false;
    attributeCount = 0;
    position = offsetOf(end);
    return true;
}

template <typename Char> bool CXMLReader::parseElement(Char* p)
{
    Char* const textEnd = textAt<Char>(textSize);
    Char* nameBegin = p;
    while (*p && !isWhite(*p) && *p != '>')
        ++p;
    Char* nameEnd = p;
    bool empty = false;
    if (nameEnd > nameBegin && nameEnd[-1] == '/') {
        --nameEnd;
        empty = true;
    }

    // Collect the attributes as pieces of the text first, so that a tag that
    // never closes leaves the current node as it was.
    spans.clear();
    for (;;) {
        while (isWhite(*p))
            ++p;
        const Char c = *p;
        if (c == 0)
            return endOfText();
        if (c == '>') {
            ++p;
            break;
        }
        if (c == '/') {
            empty = true;
            ++p;
            continue;
        }
        Char* attrName = p;
        while (*p && !isWhite(*p) && *p != '=' && *p != '>' && *p != '/')
            ++p;
        Char* attrNameEnd = p;
        while (isWhite(*p))
            ++p;
        Char* value = p;
        Char* valueEnd = p;
        if (*p == '=') {
            ++p;
            while (isWhite(*p))
                ++p;
            if (*p == '"' || *p == '\'') {
                const Char quote = *p++;
                Char* close = findChar(p, textEnd, quote);
                if (!close)
                    return endOfText();
                value = p;
                valueEnd = decodeReferences(p, close);
                p = close + 1;
            } else {
                // Tolerated: a value without quotes runs to white space or the tag's end.
                value = p;
                while (*p && !isWhite(*p) && *p != '>' && !(*p == '/' && p[1] == '>'))
                    ++p;
                valueEnd = p;
            }
        }
        spans.push_back({offsetOf(attrName), offsetOf(attrNameEnd)});
        spans.push_back({offsetOf(value), offsetOf(valueEnd)});
    }

    const u32 count = static_cast<u32>(spans.size() / 2);
    if (attributes.size() < count)
        attributes.resize(count);
    for (u32 i = 0; i < count; ++i) {
        assign(attributes[i].name, textAt<Char>(spans[2 * i].begin), textAt<Char>(spans[2 * i].end));
        assign(attributes[i].value, textAt<Char>(spans[2 * i + 1].begin), textAt<Char>(spans[2 * i + 1].end));
    }
    attributeCount = count;
    assign(nodeName, nameBegin, nameEnd);
    nodeType = EXN_ELEMENT;
    isEmpty = empty;
    position = offsetOf(p);
    return true;
}

template <typename Char> bool CXMLReader::parseElementEnd(Char* p)
{
    Char* close = findChar(p, textAt<Char>(textSize), '>');
    if (!close)
        return endOfText();
    Char* nameEnd = close;
    while (nameEnd > p && isWhite(nameEnd[-1]))
        --nameEnd;
    assign(nodeName, p, nameEnd);
    nodeType = EXN_ELEMENT_END;
    isEmpty = false;
    attributeCount = 0;
    position = offsetOf(close + 1);
    return true;
}

template <typename Char> bool CXMLReader::parseInstruction(Char* p)
{
    Char* close = findChar(p, textAt<Char>(textSize), '>');
    if (!close)
        return endOfText();
    // The '?' before '>' is dropped; in UTF-8 it may stand in for a broken
    // byte, so it is looked for in the decoded content.
    assign(nodeName, p, close);
    if (!nodeName.empty() && nodeName[nodeName.size() - 1] == L'?')
        nodeName.erase(nodeName.size() - 1);
    nodeType = EXN_UNKNOWN;
    isEmpty = false;
    attributeCount = 0;
    position = offsetOf(close + 1);
    return true;
}

template <typename Char> bool CXMLReader::parseCData(Char* p)
{
    Char* const textEnd = textAt<Char>(textSize);
    const size_t openLength = 7;
    if (static_cast<size_t>(textEnd - p) < openLength || !equalsAscii(p, "[CDATA[", openLength))
        return parseComment(p);
    Char* content = p + openLength;
    for (Char* at = content;;) {
        Char* close = findChar(at, textEnd, ']');
        if (!close)
            return endOfText();
        if (close[1] == ']' && close[2] == '>') {
            assign(nodeName, content, close);
            nodeType = EXN_CDATA;
            isEmpty = false;
            attributeCount = 0;
            position = offsetOf(close + 3);
            return true;
        }
        at = close + 1;
    }
}

template <typename Char> bool CXMLReader::parseComment(Char* p)
{
    Char* const textEnd = textAt<Char>(textSize);
    Char* content = p;
    Char* contentEnd = nullptr;
    Char* next = nullptr;
    if (p[0] == '-' && p[1] == '-') {
        // A comment ends at the first "-->", whatever '<' or '>' it holds.
        content = p + 2;
        for (Char* at = content; !contentEnd;) {
            Char* dash = findChar(at, textEnd, '-');
            if (!dash)
                return endOfText();
            if (dash[1] == '-' && dash[2] == '>') {
                contentEnd = dash;
                next = dash + 3;
            }
            at = dash + 1;
        }
    } else {
        // Other declarations (DOCTYPE) may nest '<' '>' pairs.
        u32 depth = 1;
        Char* at = p;
        for (; *at; ++at) {
            if (*at == '<') {
                ++depth;
            } else if (*at == '>' && --depth == 0) {
                break;
            }
        }
        if (!*at)
            return endOfText();
        contentEnd = at;
        next = at + 1;
    }
    assign(nodeName, content, contentEnd);
    nodeType = EXN_COMMENT;
    isEmpty = false;
    attributeCount = 0;
    position = offsetOf(next);
    return true;
}

bool CXMLReader::isEmptyElement() const { return isEmpty; }

EXMLNodeType CXMLReader::getNodeType() const { return nodeType; }

const core::stringw& CXMLReader::getNodeName() const { return nodeName; }

const core::stringw& CXMLReader::getNodeData() const { return nodeName; }

u32 CXMLReader::getAttributeCount() const { return attributeCount; }

const core::stringw& CXMLReader::getAttributeName(s32 index) const
{
    if (index < 0 || static_cast<u32>(index) >= attributeCount)
        return emptyStringw();
    return attributes[static_cast<u32>(index)].name;
}

const CXMLReader::SAttribute* CXMLReader::findAttribute(const core::stringw& name) const
{
    if (name.empty())
        return nullptr;
    for (u32 i = 0; i < attributeCount; ++i) {
        if (attributes[i].name == name)
            return &attributes[i];
    }
    return nullptr;
}

const core::stringw& CXMLReader::getAttributeValue(const core::stringw& name) const
{
    const SAttribute* attribute = findAttribute(name);
    return attribute ? attribute->value : emptyStringw();
}

const core::stringw& CXMLReader::getAttributeValue(s32 index) const
{
    if (index < 0 || static_cast<u32>(index) >= attributeCount)
        return emptyStringw();
    return attributes[static_cast<u32>(index)].value;
}

s32 CXMLReader::valueToInt(const core::stringw& value)
{
    // Whole numbers are read exactly (an f32 would round them beyond 2^24);
    // anything with a fraction or an exponent is truncated toward zero and
    // clamped to the s32 range.
    const wchar_t* begin = value.c_str();
    f32 number = 0.f;
    const wchar_t* after = fast_atof_move(begin, number);
    const bool negative = *begin == L'-';
    const wchar_t* digits = negative ? begin + 1 : begin;
    bool whole = after && after > digits;
    for (const wchar_t* at = digits; whole && at < after; ++at)
        whole = *at >= L'0' && *at <= L'9';
    if (whole) {
        s64 magnitude = 0;
        for (const wchar_t* at = digits; at < after; ++at) {
            magnitude = magnitude * 10 + (*at - L'0');
            if (magnitude > 2147483648ll)
                break;
        }
        const s64 signedValue = negative ? -magnitude : magnitude;
        if (signedValue < std::numeric_limits<s32>::min())
            return std::numeric_limits<s32>::min();
        if (signedValue > std::numeric_limits<s32>::max())
            return std::numeric_limits<s32>::max();
        return static_cast<s32>(signedValue);
    }
    if (!(number > -2147483648.f))
        return std::numeric_limits<s32>::min();
    if (number >= 2147483648.f)
        return std::numeric_limits<s32>::max();
    return static_cast<s32>(number);
}

s32 CXMLReader::getAttributeValueAsInt(s32 index, s32 defaultValue) const
{
    if (index < 0 || static_cast<u32>(index) >= attributeCount)
        return defaultValue;
    return valueToInt(attributes[static_cast<u32>(index)].value);
}

s32 CXMLReader::getAttributeValueAsInt(const core::stringw& name, s32 defaultValue) const
{
    const SAttribute* attribute = findAttribute(name);
    return attribute ? valueToInt(attribute->value) : defaultValue;
}

f32 CXMLReader::getAttributeValueAsFloat(s32 index, f32 defaultValue) const
{
    if (index < 0 || static_cast<u32>(index) >= attributeCount)
        return defaultValue;
    f32 number = 0.f;
    fast_atof_move(attributes[static_cast<u32>(index)].value.c_str(), number);
    return number;
}

f32 CXMLReader::getAttributeValueAsFloat(const core::stringw& name, f32 defaultValue) const
{
    const SAttribute* attribute = findAttribute(name);
    if (!attribute)
        return defaultValue;
    f32 number = 0.f;
    fast_atof_move(attribute->value.c_str(), number);
    return number;
}

} // namespace corvado
