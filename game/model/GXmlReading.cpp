/*
 * Opens configuration documents and turns attribute texts into names, ranges and special numbers
 * for the readers built on it. A document passes the existence and size checks before a reader is
 * made, and a failure is logged and gives a null reader. The recorder wraps such a reader and
 * keeps the raw "Value" texts, so that a caller can later test them with the number checks here.
 * The one state shared by callers is the set of paths already logged as missing.
 */
#include "game/model/GXmlReading.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/TextUtils.h"
#include "game/nodes/GLevelPath.h"

#include <limits>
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

namespace {

bool isBlankChar(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

} // namespace

// "-.5" and "7px" pass, while "+5", "-" and " 5" do not, as neither a plus nor leading blanks are
// skipped.
bool startsWithNumber(const core::stringw& text)
{
    u32 at = 0;
    if (at < text.size() && text[at] == L'-')
        ++at;
    const auto digitAt = [&text](u32 i) { return i < text.size() && text[i] >= L'0' && text[i] <= L'9'; };
    return digitAt(at) || (at < text.size() && text[at] == L'.' && digitAt(at + 1));
}

// " -Infinity " loses its blanks, then its sign, and the rest matches in lower case, giving
// negative infinity. The whole word has to match, so "info" fails, and value is left untouched on
// false.
bool readNonFiniteText(const core::stringw& text, f32& value)
{
    u32 start = 0;
    u32 end = text.size();
    while (start < end && isBlankChar(text[start]))
        ++start;
    while (end > start && isBlankChar(text[end - 1]))
        --end;
    bool negative = false;
    if (start < end && (text[start] == L'-' || text[start] == L'+'))
        negative = text[start++] == L'-';
    core::stringc word;
    for (u32 i = start; i < end; ++i) {
        const wchar_t c = text[i];
        // Characters outside ASCII become '?', so that narrowing cannot turn them into letters of
        // a matching word.
        word.append(static_cast<c8>(c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : (c < 128 ? c : L'?')));
    }
    if (word == "inf" || word == "infinity") {
        value = negative ? -std::numeric_limits<f32>::infinity() : std::numeric_limits<f32>::infinity();
        return true;
    }
    if (word == "nan") {
        // The sign is dropped here: "-nan" gives the same value as "nan".
        value = std::numeric_limits<f32>::quiet_NaN();
        return true;
    }
    return false;
}

bool GValueTextRecorder::read()
{
    if (!reader->read())
        return false;
    if (reader->getNodeType() == EXN_ELEMENT) {
        static const core::stringw nameKey(L"Name");
        static const core::stringw valueKey(L"Value");
        const core::stringw& name = reader->getAttributeValue(nameKey);
        // Elements without a name are passed over; a repeated name replaces the earlier text.
        if (!name.empty())
            values[narrowText(name).c_str()] = reader->getAttributeValue(valueKey);
    }
    return true;
}

// The pointer leads into the map and lives as long as the recorder, but a later element of the
// same name changes the text behind it. A null name is looked up as empty, which read does not
// store.
const core::stringw* GValueTextRecorder::findValueText(const c8* name) const
{
    const auto found = values.find(name ? name : "");
    return found == values.end() ? nullptr : &found->second;
}

core::vector2di readIntRangeAttribute(const IXMLReader* reader, const wchar_t* name)
{
    const SIntPair range = readIntRange(reader, name);
    return core::vector2di(range.first, range.second);
}

void logMissingDocument(const c8* path)
{
    static std::set<std::string> logged;
    // insert reports true only for a new path, which limits the log to one line for each; a null
    // path counts as the empty one.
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
    // A file of exactly the limit is still read. The check comes before the XML reader is made, so
    // an oversized document is not parsed at all.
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
