#pragma once
// The one warning of the configuration readers for an element whose "Type"
// names no kind they know (objectives, random events, modifiers, tutorial
// actions): the element is skipped. Stateless; main thread.
#include "engine/core/Types.h"

namespace corvado {
class IXMLReader;
} // namespace corvado

namespace quorvane {

// text, with the element's "Type" as the hint ("(none)" without one).
void logUnknownType(const corvado::c8* text, const corvado::IXMLReader* reader);

} // namespace quorvane
