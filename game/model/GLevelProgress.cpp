/*
 * Converts between a profile string of numbers joined by ";" and an array. readProgressList splits
 * the text, has readField parse each piece through a float and truncatedToS32, and pads the result
 * with zeros; writeProgressList formats an array back under the key. A field that fails to parse
 * still takes its place as 0, so later entries keep their index.
 */
#include "game/model/GLevelProgress.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CProperties.h"
#include "engine/core/TextUtils.h"
#include "game/model/GNumbers.h"

#include <cstdio>

namespace quorvane {

using namespace corvado;

namespace {

// One field of a list: a decimal number filling it (blanks around allowed),
// truncated and saturated; false for anything else.
bool readField(core::stringc field, s32& value)
{
    trim(field);
    const c8* at = field.c_str();
    // The character after an optional minus must be a digit: "", "-" and ".5" fail here, "-12"
    // goes on.
    const c8 first = at[*at == '-' ? 1 : 0];
    if (first < '0' || first > '9')
        return false;
    f32 number = 0.f;
    const c8* end = fast_atof_move(at, number);
    // The number must fill the field: "12x" stops at "x" and fails.
    if (!end || *end)
        return false;
    value = truncatedToS32(number);
    return true;
}

} // namespace

bool isStorableProgressIndex(s32 index)
{
    return index >= 0 && index <= kMaxProgressIndex;
}

core::array<s32> readProgressList(const CProperties& profile, const c8* key, u32 minEntries)
{
    core::array<s32> values;
    const core::stringc& text = profile.getString(key);
    if (!text.empty()) {
        const core::array<core::stringc> fields = splitString(text, ';');
        for (u32 i = 0; i < fields.size(); ++i) {
            s32 value = 0;
            if (!readField(fields[i], value)) {
                c8 place[64];
                std::snprintf(place, sizeof place, "%s entry %u", key, i);
                CEngineLog::Instance().log("Progress entry is not a number, read as 0", place, ELS_WARNING);
            }
            values.push_back(value);
        }
    }
    while (values.size() < minEntries)
        values.push_back(0);
    return values;
}

void writeProgressList(CProperties& profile, const c8* key, const core::array<s32>& values)
{
    profile.setString(key, formatIntList(values));
}

} // namespace quorvane
