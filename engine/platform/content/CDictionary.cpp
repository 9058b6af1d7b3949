/*
 * Turns localisation keys into wide texts and fills in their placeholders. Documents parsed by
 * load end up in one map, which lookup reads; substitute and format both go through lookup, so an
 * unknown key shows up as "%key%" in their results too. Loads accumulate until clear, a later
 * document overriding the keys it repeats.
 */
#include "engine/platform/content/CDictionary.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/PropertyDataText.h"
#include "engine/platform/files/IFileSystem.h"

namespace corvado {

namespace {

const u32 maxMarkers = 4;

} // namespace

CDictionary::CDictionary(IFileSystem* fileSystem) : files(CSharedRef<IFileSystem>::share(fileSystem)) {}

CDictionary::~CDictionary() = default;

core::stringw CDictionary::substitute(const core::stringw& text) const
{
    core::stringw out;
    const u32 length = text.size();
    u32 at = 0;
    // One pass from left to right: looked-up text goes straight to out and is never scanned. In
    // "a%k%b" the reference opens at 1 and closes at 3, the key is the one character at 2, and
    // scanning resumes at 4.
    while (at < length) {
        const wchar_t c = text[at];
        // A '%' in last place counts as an ordinary character, which also keeps the read of
        // text[at + 1] below in range.
        if (c != L'%' || at + 1 >= length) {
            out.append(c);
            ++at;
            continue;
        }
        // Must come before the search for a closing '%': that search would take the second '%' as
        // the end of an empty key, and lookup would give back "%%" instead of "%".
        if (text[at + 1] == L'%') {
            out.append(L'%');
            at += 2;
            continue;
        }
        const s32 closing = text.findNext(L'%', at + 1);
        if (closing < 0) {
            // No reference after all: the rest is ordinary text.
            out.append(text.subString(at, length - at));
            break;
        }
        const u32 end = static_cast<u32>(closing);
        out.append(lookup(narrowText(text.subString(at + 1, end - at - 1))));
        at = end + 1;
    }
    return out;
}

core::stringw CDictionary::lookup(const core::stringc& key) const
{
    // find, unlike operator[], adds no entry for an unknown key, so getCount stays true.
    const auto found = entries.find(key);
    if (found != entries.end())
        return found->second;
    core::stringw framed(L"%");
    framed.append(widenText(key));
    framed.append(L'%');
    return framed;
}

core::stringw CDictionary::format(const core::stringc& key, const core::stringw& argument1,
                                  const core::stringw& argument2, const core::stringw& argument3,
                                  const core::stringw& argument4) const
{
    const core::stringw* arguments[maxMarkers] = {&argument1, &argument2, &argument3, &argument4};
    const core::stringw text = lookup(key);
    core::stringw out;
    u32 at = 0;
    // Each round copies the text before the next marker, then the argument. With "#p of #p", "2"
    // and "5", the markers are found at 0 and 6, at ends at 8 and the result is "2 of 5".
    // Searching on from at in the source text means that a "#p" inside an argument is not
    // replaced.
    for (u32 used = 0; used < maxMarkers; ++used) {
        s32 marker = -1;
        // Written as i + 1 < size because size() - 1 would wrap round for an empty text.
        for (u32 i = at; i + 1 < text.size(); ++i) {
            if (text[i] == L'#' && text[i + 1] == L'p') {
                marker = static_cast<s32>(i);
                break;
            }
        }
        if (marker < 0)
            break;
        const u32 start = static_cast<u32>(marker);
        out.append(text.subString(at, start - at));
        out.append(*arguments[used]);
        at = start + 2;
    }
    out.append(text.subString(at, text.size() - at));
    return out;
}

bool CDictionary::load(const core::stringc& path)
{
    IXMLReader* opened = files ? files->createXMLReader(path) : nullptr;
    if (!opened) {
        CEngineLog::Instance().log("Could not open dictionary", path.c_str(), ELS_ERROR);
        return false;
    }
    CSharedRef<IXMLReader> reader(opened);

    // Entries are gathered apart and added only once the whole document was read.
    std::map<core::stringc, core::stringw> parsed;
    bool complete = false;
    if (moveToRootElement(reader.get(), L"Dictionary")) {
        CXmlChildWalk children(reader.get(), 1, L"Dictionary");
        bool whole = true;
        // Elements other than "s" are skipped. The first text that cannot be read whole ends the
        // walk, and complete then stays false even if the walk itself saw no error.
        while (whole && children.next()) {
            if (reader->getNodeName() != L"s")
                continue;
            const core::stringc key = narrowText(reader->getAttributeValue(core::stringw(L"n")));
            core::stringw text;
            whole = readXmlText(reader.get(), text, children.getChildDepth());
            // Entries with an empty key are dropped, but only after their text was read, so a
            // broken one still fails the load.
            if (!key.empty())
                parsed[key] = text;
        }
        complete = whole && children.isComplete();
    }
    if (!complete) {
        CEngineLog::Instance().log("Dictionary document is incomplete", path.c_str(), ELS_ERROR);
        return false;
    }
    // Assignment rather than insert, which would keep the old text of a key that is already
    // present.
    for (auto& entry : parsed)
        entries[entry.first] = entry.second;
    return true;
}

void CDictionary::clear()
{
    entries.clear();
}

} // namespace corvado
