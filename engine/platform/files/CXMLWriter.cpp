/*
 * Turns calls for elements, text and comments into UTF-8 markup. Each public write call gathers
 * its bytes in pending through the append methods and then flushes, so pending is empty again
 * between calls. depth and textWrittenLast carry the layout from one call to the next: a non-empty
 * element raises depth, a closing tag lowers it, and the caller has to pair the two. After the
 * first failed write nothing more reaches the file.
 */
#include "engine/platform/files/CXMLWriter.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/files/IWriteFile.h"

namespace corvado {

// A null target leaves ok false from the start, so flush never calls through the null pointer; the
// other methods still run and their bytes are discarded.
CXMLWriter::CXMLWriter(IWriteFile* target) : file(target), depth(0), textWrittenLast(false), ok(target != nullptr)
{
    if (file)
        file->grab();
}

CXMLWriter::~CXMLWriter()
{
    if (file)
        file->drop();
}

void CXMLWriter::flush()
{
    if (pending.empty())
        return;
    // After a short write the document has a gap: nothing more is written.
    if (ok) {
        const s32 written = file->write(pending.data(), static_cast<u32>(pending.size()));
        // A partial write counts as a failure just as an error does. It is logged once, because ok
        // never becomes true again.
        if (written != static_cast<s32>(pending.size())) {
            ok = false;
            CEngineLog::Instance().log("Could not write XML file", file->getFileName().c_str(), ELS_ERROR);
        }
    }
    // Cleared after a failure too, or pending would grow with every further call.
    pending.clear();
}

// Adds one code point as one to four UTF-8 bytes: the lead byte takes the top bits, each later
// byte six more. 0xE9 gives C3 A9, 0x20AC gives E2 82 AC and 0x1F600 gives F0 9F 98 80. Surrogates
// and values past 0x10FFFF have no UTF-8 form and become '?'.
void CXMLWriter::appendCharacter(u32 c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        c = '?';
    if (c < 0x80) {
        pending += static_cast<char>(c);
    } else if (c < 0x800) {
        pending += static_cast<char>(0xC0 | (c >> 6));
        pending += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        pending += static_cast<char>(0xE0 | (c >> 12));
        pending += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        pending += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        pending += static_cast<char>(0xF0 | (c >> 18));
        pending += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        pending += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        pending += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void CXMLWriter::appendEscaped(const wchar_t* text)
{
    for (; *text; ++text) {
        switch (*text) {
        case L'&': pending += "&amp;"; break;
        case L'<': pending += "&lt;"; break;
        case L'>': pending += "&gt;"; break;
        case L'"': pending += "&quot;"; break;
        case L'\'': pending += "&apos;"; break;
        // Line ends go out as references because XML readers may normalise raw ones: CR LF becomes
        // LF, and a line feed in an attribute value becomes a space.
        case L'\n': pending += "&#xA;"; break;
        case L'\r': pending += "&#xD;"; break;
        default:
            // XML 1.0 has no way to write the other control characters, not
            // even as references: they are dropped, so any reader reads the
            // document.
            if (isXmlCharacter(static_cast<u32>(*text)))
                appendCharacter(static_cast<u32>(*text));
            break;
        }
    }
}

// Surrogates pass this test; appendCharacter is what replaces them.
bool CXMLWriter::isXmlCharacter(u32 c)
{
    return c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : c == '\t' || c == '\n' || c == '\r';
}

void CXMLWriter::appendName(const wchar_t* name)
{
    // Names have no escapes: a character that would end the name or break the
    // markup becomes '_', so that a bad name cannot corrupt the document.
    for (; *name; ++name) {
        switch (*name) {
        case L' ': case L'\t': case L'\r': case L'\n': case L'<': case L'>': case L'/': case L'=':
        case L'"': case L'\'': case L'&': case L'!': case L'?':
            pending += '_';
            break;
        default:
            if (isXmlCharacter(static_cast<u32>(*name)))
                appendCharacter(static_cast<u32>(*name));
            else
                pending += '_';
            break;
        }
    }
}

void CXMLWriter::appendAttribute(const wchar_t* name, const wchar_t* value)
{
    // A missing half drops the whole attribute, which is how the unused default pairs of
    // writeElement vanish. An empty value is still written, as name="".
    if (!name || !value)
        return;
    pending += ' ';
    appendName(name);
    pending += "=\"";
    appendEscaped(value);
    pending += '"';
}

void CXMLWriter::appendIndent() { pending.append(depth, '\t'); }

void CXMLWriter::writeXMLHeader()
{
    // The UTF-8 mark first: without one the reader takes each byte for a
    // character of its own.
    pending += "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    flush();
    writeLineBreak();
}

void CXMLWriter::beginElement(const wchar_t* name)
{
    appendIndent();
    pending += '<';
    appendName(name);
}

void CXMLWriter::endElement(bool empty)
{
    if (empty) {
        pending += " />";
    } else {
        pending += '>';
        // Only an element left open indents what follows; an empty one gets no closing tag that
        // would lower depth again.
        ++depth;
    }
    textWrittenLast = false;
    flush();
}

void CXMLWriter::writeElement(const wchar_t* name, bool empty, const core::array<core::stringw>& names,
                              const core::array<core::stringw>& values)
{
    if (!name)
        return;
    beginElement(name);
    // Names and values pair up by index and a surplus on either side is ignored: three names with
    // two values give two attributes.
    for (u32 i = 0; i < names.size() && i < values.size(); ++i)
        appendAttribute(names[i].c_str(), values[i].c_str());
    endElement(empty);
}

void CXMLWriter::writeElement(const wchar_t* name, bool empty, const wchar_t* attr1Name, const wchar_t* attr1Value,
                              const wchar_t* attr2Name, const wchar_t* attr2Value, const wchar_t* attr3Name,
                              const wchar_t* attr3Value, const wchar_t* attr4Name, const wchar_t* attr4Value,
                              const wchar_t* attr5Name, const wchar_t* attr5Value)
{
    if (!name)
        return;
    beginElement(name);
    appendAttribute(attr1Name, attr1Value);
    appendAttribute(attr2Name, attr2Value);
    appendAttribute(attr3Name, attr3Value);
    appendAttribute(attr4Name, attr4Value);
    appendAttribute(attr5Name, attr5Value);
    endElement(empty);
}

void CXMLWriter::writeClosingTag(const wchar_t* name)
{
    if (!name)
        return;
    // An extra closing tag leaves depth at 0; going below would wrap the unsigned value and make
    // appendIndent ask for about four billion tabs. Lowering comes before the indent, so an
    // element opened at depth 2 also closes at depth 2.
    if (depth > 0)
        --depth;
    // Text stays next to its closing tag, so that indentation does not join it.
    if (!textWrittenLast)
        appendIndent();
    pending += "</";
    appendName(name);
    pending += '>';
    textWrittenLast = false;
    flush();
}

void CXMLWriter::writeText(const wchar_t* text)
{
    if (!text)
        return;
    appendEscaped(text);
    textWrittenLast = true;
    flush();
}

void CXMLWriter::writeComment(const wchar_t* comment)
{
    if (!comment)
        return;
    appendIndent();
    pending += "<!--";
    // "--" may not appear inside a comment, nor may it end in '-': such
    // hyphens are kept apart by a space.
    wchar_t previous = 0;
    // Nothing is escaped here, as references have no meaning inside a comment. The text "a--b"
    // becomes "a- -b", and "a-" gets a space before the end mark.
    for (const wchar_t* at = comment; *at; ++at) {
        if (*at == L'-' && previous == L'-')
            pending += ' ';
        if (isXmlCharacter(static_cast<u32>(*at)))
            appendCharacter(static_cast<u32>(*at));
        previous = *at;
    }
    if (previous == L'-')
        pending += ' ';
    pending += "-->";
    flush();
}

// Elements, text and comments never end their own line, so the caller places the breaks; only the
// header adds one itself.
void CXMLWriter::writeLineBreak()
{
    pending += '\n';
    flush();
}

// Since each write call flushes before it returns, this covers everything written so far.
bool CXMLWriter::isOk() const { return ok; }

} // namespace corvado
