/*
 * Builds screen texts through the dictionary, which is looked up anew on each call, so that a
 * missing one costs the translation and not the text.
 */
#include "game/play/GPlayTexts.h"

#include "engine/core/PropertyDataText.h"
#include "engine/platform/content/CDictionary.h"
#include "game/model/GBuildingType.h"
#include "game/screens/GServiceLookup.h"

namespace quorvane {

using namespace corvado;

core::stringw displayName(const GBuildingType* type)
{
    if (!type)
        return core::stringw();
    const CDictionary* dictionary = findDictionary();
    return dictionary ? dictionary->lookup(type->displayName) : widenText(type->displayName);
}

core::stringw upperDisplayName(const GBuildingType* type)
{
    core::stringw name = displayName(type);
    name.make_upper();
    return name;
}

core::stringw formatText2(const char* key, const core::stringw& first, const core::stringw& second)
{
    const CDictionary* dictionary = findDictionary();
    // Without a dictionary the key is dropped and a space joins the arguments: "3" and "5" give "3
    // 5".
    return dictionary ? dictionary->format(key, first, second, L"", L"") : first + L" " + second;
}

} // namespace quorvane
