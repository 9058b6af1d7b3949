#pragma once
// The logos shown at start-up, read from "logos/Logos.xml": the timed logo
// images in file order, which the logos screen consumes from the front, and
// the linked logos (image, place and web address), which are kept but shown
// by no screen. Owned by the application; main thread only.
#include "engine/core/Types.h"

#include <vector>

namespace corvado {
class IXMLReader;
}

namespace quorvane {

struct GLogoEntry {
    corvado::core::stringc image;
    corvado::s32 timeMs = 0;
    bool skippable = false;
};

struct GLinkedLogoEntry {
    corvado::core::stringc image;
    corvado::core::vector2df position;
    corvado::core::stringc url;
};

class GLogosList {
public:
    // Appends the "Logo" and "VyLogo" entries of a "Logos" document to the two
    // arrays (they are not emptied first); other elements are passed over. False,
    // both arrays unchanged, for a null reader, another root or a document that
    // ends before the root's end (logged).
    bool load(corvado::IXMLReader* reader);

    std::vector<GLogoEntry> logos;
    std::vector<GLinkedLogoEntry> linkedLogos;
};

} // namespace quorvane
