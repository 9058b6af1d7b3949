/*
 * Scans the settings table in order and compares key text; a null key is answered like an unlisted
 * one.
 */
#include "engine/platform/files/EngineSettings.h"

#include <cstring>

namespace corvado {

const c8* engineSettings::defaultValueOf(const c8* key)
{
    if (key) {
        for (const SEngineSetting& setting : all)
            if (std::strcmp(key, setting.key) == 0)
                return setting.defaultValue;
    }
    return "";
}

} // namespace corvado
