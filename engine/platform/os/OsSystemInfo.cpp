/*
 * Joins four fields of uname, separated by spaces, into one line of text, with a fixed text when
 * the call fails.
 */
#include "engine/platform/os/OsSystemInfo.h"

#include <sys/utsname.h>

namespace corvado {

core::stringc osGetSystemDescription()
{
    utsname names = {};
    if (uname(&names) != 0)
        return core::stringc("Unknown system");
    core::stringc text(names.sysname);
    text += " ";
    text += names.release;
    text += " ";
    text += names.version;
    text += " ";
    text += names.machine;
    return text;
}

} // namespace corvado
