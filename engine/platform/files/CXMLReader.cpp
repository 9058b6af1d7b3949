#include "engine/platform/files/CXMLReader.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/os/OsMemory.h"

#include <cstring>
#include <cwchar>
#include <limits>

namespace corvado {

namespace {

// Stands in for characters that cannot be decoded.
const wchar_t replacementCharacter = L'?';

inline bool isWhite(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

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

// Each byte is the character of the same code (0 to 255).
u32 decodeBytes(const u8* in, const u8* end, wchar_t* out)
{
    wchar_t* o = out;
    for (; in < end && *in; ++in)
        *o++ = *in;
    return static_cast<u32>(o - out);
}

// UTF-16 up to the first zero unit; surrogate pairs combine, lone halves
// become the replacement character.
u32 decodeUtf16(const u8* in, u32 units, bool bigEndian, wchar_t* out)
{
    auto unit = [in, bigEndian](u32 i) -> u32 {
        const u8* at = in + 2 * i;
        return bigEndian ? (u32(at[0]) << 8 | at[1]) : (u32(at[1]) << 8 | at[0]);
    };
    wchar_t* o = out;
    for (u32 i = 0; i < units; ++i) {
        const u32 u = unit(i);
        if (u == 0)
            break;
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            const u32 low = unit(i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                *o++ = static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        *o++ = (u >= 0xD800 && u < 0xE000) ? replacementCharacter : static_cast<wchar_t>(u);
    }
    return static_cast<u32>(o - out);
}

// UTF-32 up to the first zero unit; surrogates and values beyond U+10FFFF
// become the replacement character.
u32 decodeUtf32(const u8* in, u32 units, bool bigEndian, wchar_t* out)
{
    wchar_t* o = out;
    for (u32 i = 0; i < units; ++i) {
        const u8* at = in + 4 * i;
        const u32 u = bigEndian ? (u32(at[0]) << 24 | u32(at[1]) << 16 | u32(at[2]) << 8 | at[3])
                                : (u32(at[3]) << 24 | u32(at[2]) << 16 | u32(at[1]) << 8 | at[0]);
        if (u == 0)
            break;
        *o++ = (u > 0x10FFFF || (u >= 0xD800 && u < 0xE000)) ? replacementCharacter : static_cast<wchar_t>(u);
    }
    return static_cast<u32>(o - out);
}

struct SReference {
    const wchar_t* text;
    u32 length;
    wchar_t character;
};

const SReference entityReferences[] = {
    {L"&amp;", 5, L'&'},   {L"&lt;", 4, L'<'},    {L"&gt;", 4, L'>'},     {L"&quot;", 6, L'"'},
    {L"&apos;", 6, L'\''}, {L"&#xD;", 5, L'\r'}, {L"&#xA;", 5, L'\n'},
};

// Replaces the character references in [begin, end) in place; returns the new end.
wchar_t* decodeReferences(wchar_t* begin, wchar_t* end)
{
    wchar_t* in = std::wmemchr(begin, L'&', static_cast<size_t>(end - begin));
    if (!in)
        return end;
    wchar_t* out = in;
    while (in < end) {
        if (*in != L'&') {
            *out++ = *in++;
            continue;
        }
        const SReference* found = nullptr;
        for (const SReference& reference : entityReferences) {
            if (static_cast<size_t>(end - in) >= reference.length &&
                std::wmemcmp(in, reference.text, reference.length) == 0) {
                found = &reference;
                break;
            }
        }
        if (found) {
            *out++ = found->character;
            in += found->length;
        } else {
            *out++ = *in++;
        }
    }
    return out;
}

// Copies [begin, end) into target, reusing its storage. The character at end
// is zeroed only for the copy: it may be the '<' of the next node.
inline void assign(core::stringw& target, wchar_t* begin, wchar_t* end)
{
    const wchar_t saved = *end;
    *end = 0;
    target = begin;
    *end = saved;
}

} // namespace

CXMLReader::CXMLReader(IReadFile* file)
    : text(nullptr), textSize(0), position(nullptr), textEnd(nullptr), nodeType(EXN_NONE), isEmpty(false),
      attributeCount(0)
{
    load(file);
}

CXMLReader::~CXMLReader() { releaseLargeBuffer(text); }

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
    // A whole document at once, bytes and then text: a store of many players
    // is tens of megabytes.
    u8* raw = static_cast<u8*>(allocateLargeBuffer(size));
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
    if (got != size) {
        CEngineLog::Instance().log("Could not read XML file", file->getFileName().c_str(), ELS_ERROR);
    } else if (!decode(raw, size)) {
        CEngineLog::Instance().log("Not enough memory to read XML file", file->getFileName().c_str(), ELS_ERROR);
    }
    releaseLargeBuffer(raw);
}

bool CXMLReader::allocateText(u32 characters)
{
    text = static_cast<wchar_t*>(allocateLargeBuffer((static_cast<size_t>(characters) + 1) * sizeof(wchar_t)));
    return text != nullptr;
}

bool CXMLReader::decode(const u8* bytes, u32 count)
{
    const u8* end = bytes + count;
    u32 produced = 0;
    if (count >= 4 && bytes[0] == 0x00 && bytes[1] == 0x00 && bytes[2] == 0xFE && bytes[3] == 0xFF) {
        if (!allocateText((count - 4) / 4))
            return false;
        produced = decodeUtf32(bytes + 4, (count - 4) / 4, true, text);
    } else if (count >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0x00 && bytes[3] == 0x00) {
        if (!allocateText((count - 4) / 4))
            return false;
        produced = decodeUtf32(bytes + 4, (count - 4) / 4, false, text);
    } else if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        if (!allocateText((count - 2) / 2))
            return false;
        produced = decodeUtf16(bytes + 2, (count - 2) / 2, true, text);
    } else if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        if (!allocateText((count - 2) / 2))
            return false;
        produced = decodeUtf16(bytes + 2, (count - 2) / 2, false, text);
    } else if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        if (!allocateText(count - 3))
            return false;
        produced = decodeUtf8(bytes + 3, end, text);
    } else {
        // No mark: every byte is one character, even where the bytes would
        // make well-formed UTF-8.
        if (!allocateText(count))
            return false;
        produced = decodeBytes(bytes, end, text);
    }
    text[produced] = 0;
    textSize = produced;
    textEnd = text + produced;
    position = text;
    return true;
}

bool CXMLReader::endOfText()
{
    position = textEnd;
    return false;
}

bool CXMLReader::read()
{
    if (!position || position >= textEnd)
        return false;

    wchar_t* begin = position;
    wchar_t* open = std::wmemchr(begin, L'<', static_cast<size_t>(textEnd - begin));
    // Text after the last tag is no node of its own.
    if (!open)
        return endOfText();

    if (open != begin) {
        // One or two white-space characters between tags are layout, not text.
        bool layout = open - begin < 3;
        for (wchar_t* at = begin; layout && at < open; ++at)
            layout = isWhite(*at);
        if (!layout)
            return parseText(begin, open);
    }

    // The text ends with a 0, so looking one or two characters ahead stops there.
    wchar_t* p = open + 1;
    switch (*p) {
    case L'/':
        return parseElementEnd(p + 1);
    case L'?':
        return parseInstruction(p + 1);
    case L'!':
        return p[1] == L'[' ? parseCData(p + 1) : parseComment(p + 1);
    default:
        return parseElement(p);
    }
}

bool CXMLReader::parseText(wchar_t* begin, wchar_t* end)
{
    assign(nodeName, begin, decodeReferences(begin, end));
    nodeType = EXN_TEXT;
    isEmpty = false;
    attributeCount = 0;
    position = end;
    return true;
}

bool CXMLReader::parseElement(wchar_t* p)
{
    wchar_t* nameBegin = p;
    while (*p && !isWhite(*p) && *p != L'>')
        ++p;
    wchar_t* nameEnd = p;
    bool empty = false;
    if (nameEnd > nameBegin && nameEnd[-1] == L'/') {
        --nameEnd;
        empty = true;
    }

    // Collect the attributes as pieces of the text first, so that a tag that
    // never closes leaves the current node as it was.
    spans.clear();
    for (;;) {
        while (isWhite(*p))
            ++p;
        const wchar_t c = *p;
        if (c == 0)
            return endOfText();
        if (c == L'>') {
            ++p;
            break;
        }
        if (c == L'/') {
            empty = true;
            ++p;
            continue;
        }
        wchar_t* attrName = p;
        while (*p && !isWhite(*p) && *p != L'=' && *p != L'>' && *p != L'/')
            ++p;
        wchar_t* attrNameEnd = p;
        while (isWhite(*p))
            ++p;
        wchar_t* value = p;
        wchar_t* valueEnd = p;
        if (*p == L'=') {
            ++p;
            while (isWhite(*p))
                ++p;
            if (*p == L'"' || *p == L'\'') {
                const wchar_t quote = *p++;
                wchar_t* close = std::wmemchr(p, quote, static_cast<size_t>(textEnd - p));
                if (!close)
                    return endOfText();
                value = p;
                valueEnd = decodeReferences(p, close);
                p = close + 1;
            } else {
                // Tolerated: a value without quotes runs to white space or the tag's end.
                value = p;
                while (*p && !isWhite(*p) && *p != L'>' && !(*p == L'/' && p[1] == L'>'))
                    ++p;
                valueEnd = p;
            }
        }
        spans.push_back({attrName, attrNameEnd});
        spans.push_back({value, valueEnd});
    }

    const u32 count = static_cast<u32>(spans.size() / 2);
    if (attributes.size() < count)
        attributes.resize(count);
    for (u32 i = 0; i < count; ++i) {
        assign(attributes[i].name, spans[2 * i].begin, spans[2 * i].end);
        assign(attributes[i].value, spans[2 * i + 1].begin, spans[2 * i + 1].end);
    }
    attributeCount = count;
    assign(nodeName, nameBegin, nameEnd);
    nodeType = EXN_ELEMENT;
    isEmpty = empty;
    position = p;
    return true;
}

bool CXMLReader::parseElementEnd(wchar_t* p)
{
    wchar_t* close = std::wmemchr(p, L'>', static_cast<size_t>(textEnd - p));
    if (!close)
        return endOfText();
    wchar_t* nameEnd = close;
    while (nameEnd > p && isWhite(nameEnd[-1]))
        --nameEnd;
    assign(nodeName, p, nameEnd);
    nodeType = EXN_ELEMENT_END;
    isEmpty = false;
    attributeCount = 0;
    position = close + 1;
    return true;
}

bool CXMLReader::parseInstruction(wchar_t* p)
{
    wchar_t* close = std::wmemchr(p, L'>', static_cast<size_t>(textEnd - p));
    if (!close)
        return endOfText();
    wchar_t* contentEnd = close;
    if (contentEnd > p && contentEnd[-1] == L'?')
        --contentEnd;
    assign(nodeName, p, contentEnd);
    nodeType = EXN_UNKNOWN;
    isEmpty = false;
    attributeCount = 0;
    position = close + 1;
    return true;
}

bool CXMLReader::parseCData(wchar_t* p)
{
    static const wchar_t open[] = L"[CDATA[";
    const size_t openLength = 7;
    if (static_cast<size_t>(textEnd - p) < openLength || std::wmemcmp(p, open, openLength) != 0)
        return parseComment(p);
    wchar_t* content = p + openLength;
    for (wchar_t* at = content;;) {
        wchar_t* close = std::wmemchr(at, L']', static_cast<size_t>(textEnd - at));
        if (!close)
            return endOfText();
        if (close[1] == L']' && close[2] == L'>') {
            assign(nodeName, content, close);
            nodeType = EXN_CDATA;
            isEmpty = false;
            attributeCount = 0;
            position = close + 3;
            return true;
        }
        at = close + 1;
    }
}

bool CXMLReader::parseComment(wchar_t* p)
{
    wchar_t* content = p;
    wchar_t* contentEnd = nullptr;
    wchar_t* next = nullptr;
    if (p[0] == L'-' && p[1] == L'-') {
        // A comment ends at the first "-->", whatever '<' or '>' it holds.
        content = p + 2;
        for (wchar_t* at = content; !contentEnd;) {
            wchar_t* dash = std::wmemchr(at, L'-', static_cast<size_t>(textEnd - at));
            if (!dash)
                return endOfText();
            if (dash[1] == L'-' && dash[2] == L'>') {
                contentEnd = dash;
                next = dash + 3;
            }
            at = dash + 1;
        }
    } else {
        // Other declarations (DOCTYPE) may nest '<' '>' pairs.
        u32 depth = 1;
        wchar_t* at = p;
        for (; *at; ++at) {
            if (*at == L'<') {
                ++depth;
            } else if (*at == L'>' && --depth == 0) {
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
    position = next;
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
