/*
 * Converts wide text to and from the narrow form with the shared text helpers.
 */
#include "engine/core/CPropertyDataStringW.h"

#include "engine/core/PropertyDataText.h"

namespace corvado {

core::stringc SStringWValueTraits::write(const core::stringw& value) { return narrowText(value); }

core::stringw SStringWValueTraits::read(const core::stringc& text) { return widenText(text); }

} // namespace corvado
