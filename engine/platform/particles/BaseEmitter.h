#pragma once
// The common part of every particle emitter: a name, the emission rate and the
// particle lifetime (ranges), the point particles are emitted around, the
// particle array it emits into (lent by the particle system node) and the
// timer callback through which a timers manager drives it. Emitters read from
// particle collections are prototypes in the content cache; particle system
// nodes run clones of them. A plain BaseEmitter emits nothing. Main thread only.
#include "engine/core/CTimerCallback.h"
#include "engine/core/IContent.h"
#include "engine/core/IPropertiesProvider.h"
#include "engine/core/IPropertyTableOwner.h"

namespace corvado {

class CParticleArray;
class CProperties;
class CTimersManager;
class IXMLReader;
class IXMLWriter;

// The type ids that getType answers and isKindOf tests.
enum EEmitterType : s32 {
    EMT_BASE_EMITTER = 0,
    EMT_POINT_EMITTER = 1,
    EMT_RECTANGLE_EMITTER = 2,
};

// The content type of emitters.
constexpr u32 emitterContentType = makeContentType("pemt");

class BaseEmitter : public IPropertyTableOwner, public IContent, public IPropertiesProvider, public CTimerCallback {
public:
    static constexpr s32 typeId = EMT_BASE_EMITTER;
    static const wchar_t* staticClassName() { return L"BaseEmitter"; }

    // Period 30 ms, no manager, no array; Name empty, PPSRange (10, 10),
    // LifeTimeRange (2000, 3000), emit position (0, 0). Content flags 0: the
    // content manager hands out clones of a cached emitter.
    explicit BaseEmitter(const CContentKey& key);
    ~BaseEmitter() override;

    // ---- Class identity -------------------------------------------------

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // The class name, also the "Type" of the emitter in a particle collection.
    virtual const wchar_t* getTypeName() const;
    virtual const wchar_t* getClassName() const;
    virtual s32 getType() const;
    // True for the class's own id and 0.
    virtual bool isKindOf(s32 id) const;

    u32 getContentType() const override { return emitterContentType; }
    // A new emitter of the same class under the same content key, filled by
    // copyFrom: no array, no manager, no time carried over. The caller drops it.
    IContent* clone() override;

    // ---- Running ----------------------------------------------------------

    // Moves the callback to manager (null: to none); nothing when it is there
    // already. Always true.
    virtual bool setTimersManager(CTimersManager* manager);
    // Takes the callback out of its manager, if it has one.
    virtual void stopEmitting();
    // The base emits nothing and stays scheduled.
    bool onTimer(u32 elapsedMs) override;

    // ---- Settings -------------------------------------------------------

    // Name, PPSRange and LifeTimeRange of other; not the position, the array,
    // the manager or accumulated time. Nothing for null.
    virtual void copyFrom(const BaseEmitter* other);

    // Appends the values that differ from the defaults: Name when not empty,
    // PPSRange when not (10, 10), LifeTimeRange when not (2000, 3000).
    void getProperties(CProperties* bag) const override;
    // Applies the keys present: "Name" takes the value's text whatever its
    // type; a range takes a vector2d value, (0, 0) for any other.
    void setProperties(CProperties* bag) override;

    // Reads the rest of the "ParticleEmitter" element the reader stands on:
    // every "Properties" child, applied in order through setProperties
    // (so a later bag overrides only the keys it holds); other elements are
    // skipped. The bags are applied only once the element's end has been read:
    // false, the emitter unchanged and nothing logged (the caller names the
    // document), for a truncated element, a mismatched end tag, elements
    // nested deeper than maxXmlNesting or a bag that cannot be read. depth:
    // the element's level, as for CXmlChildWalk.
    bool readXml(IXMLReader* reader, u32 depth = 0);
    // Writes the emitter as a "ParticleEmitter" element of its type name
    // holding one "Properties" bag of getProperties. False when the writer failed.
    bool writeXml(IXMLWriter* writer) const;

    const core::stringc& getName() const { return name; }
    void setName(const core::stringc& newName) { name = newName; }
    // Particles per second, drawn anew at every timer call.
    const core::vector2df& getPPSRange() const { return ppsRange; }
    void setPPSRange(const core::vector2df& range) { ppsRange = range; }
    // Particle lifetime in milliseconds.
    const core::vector2df& getLifeTimeRange() const { return lifeTimeRange; }
    void setLifeTimeRange(const core::vector2df& range) { lifeTimeRange = range; }
    // The point particle positions are relative to; set by the particle system node.
    const core::vector2df& getEmitPosition() const { return emitPosition; }
    void setEmitPosition(const core::vector2df& position) { emitPosition = position; }
    // The array new particles go into; not owned, null for none. The array's
    // owner clears this (or stops the emitter) before the array goes away.
    CParticleArray* getParticles() const { return particles; }
    void setParticles(CParticleArray* target) { particles = target; }

private:
    core::stringc name;
    core::vector2df ppsRange;
    core::vector2df lifeTimeRange;
    core::vector2df emitPosition;
    CParticleArray* particles;
};

} // namespace corvado
