#pragma once
// One path of a path file: an ID, the points to walk with their sideways
// spread, the pause range between neutral cars, the car templates that may
// drive it and whether walkers may take it backwards. Shared by reference
// between the path lists that answer it; never changed after loading. Main
// thread only.
#include "engine/core/CStringId.h"
#include "engine/core/IReferenceCounted.h"
#include "engine/core/Types.h"

namespace corvado {
class IXMLReader;
} // namespace corvado

namespace quorvane {

// A point to walk and how far a walker may stray from it to the one side
// (d1) and the other (d2).
struct SPathPoint {
    corvado::f32 x;
    corvado::f32 y;
    corvado::f32 d1;
    corvado::f32 d2;
};

// A range of two whole numbers (minimum first, as the data files write them).
struct SIntPair {
    corvado::s32 first;
    corvado::s32 second;
    bool operator==(const SIntPair& other) const { return first == other.first && second == other.second; }
};

class GLevelPath : public virtual corvado::IReferenceCounted {
public:
    // The attributes of a "Path" element and its "p" children; the reader
    // stands on the "Path" element and is left on its end (a self-closing
    // path has no points). False when the input ended first.
    bool read(corvado::IXMLReader* reader);

    corvado::CStringId id;
    corvado::core::array<SPathPoint> points;
    SIntPair time{0, 0};
    corvado::core::array<corvado::CStringId> cars;
    bool b = false;
};

// Up to two numbers of text, each starting at '-' or a digit (other
// characters are skipped), truncated toward zero and saturated to the s32
// range; missing ones are 0.
SIntPair parseIntPair(const corvado::core::stringw& text);

// parseIntPair of the attribute of the element the reader stands on, the
// minimum first: a pair written the other way round is swapped, with one
// warning naming the element and the attribute.
SIntPair readIntRange(const corvado::IXMLReader* reader, const wchar_t* attribute);

} // namespace quorvane
