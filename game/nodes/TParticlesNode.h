#pragma once
// The part of a particle node class that only its settings and particle
// records tell apart: the settings a file replaces whole, the particle array
// reserved for the capacity (never reallocated; a dead particle's place taken
// by the last), the copy, and the file's root walked into a copy of the
// settings. Self names its elements and moves its particles (its
// moveParticle (Particle&, f32 seconds): a living particle's move, its
// timelines advanced; called without a virtual call, Self befriends this
// class). Header only; main thread.
#include "engine/core/CXmlChildWalk.h"
#include "game/nodes/GParticlesNode.h"

#include <utility>
#include <vector>

namespace quorvane {

template <class Self, class Settings, class Particle, corvado::u32 Capacity, corvado::s32 Id>
class TParticlesNode : public corvado::TNodeClass<Self, GParticlesNode, Id> {
public:
    static constexpr corvado::u32 particleCapacity = Capacity;

    const Settings& getSettings() const { return settings; }
    // Replaces the settings; the particles stay.
    void setSettings(const Settings& replacement) { settings = replacement; }
    const std::vector<Particle>& getParticles() const { return particles; }
    corvado::u32 getParticleCount() const override { return static_cast<corvado::u32>(particles.size()); }

    // From a node of the class its settings and material, then BaseNode's
    // copy, which takes the filename, Enabled and the texture from the same
    // class. No particles are copied.
    void copyFrom(const corvado::BaseNode* source, corvado::SceneManager* manager) override
    {
        const Self* other = corvado::nodeCast<Self>(source);
        if (other && other != this) {
            settings = other->settings;
            this->copyMaterialFrom(*other);
        }
        corvado::BaseNode::copyFrom(source, manager);
    }

protected:
    TParticlesNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager,
                   const wchar_t* rootElement)
        : corvado::TNodeClass<Self, GParticlesNode, Id>(key, parentNode, manager, Capacity, rootElement)
    {
        particles.reserve(Capacity);
    }

    // One child of the root into read (GParticlesNode::readElement); false
    // when it could not be read to its end.
    virtual bool readSetting(corvado::IXMLReader* reader, corvado::u32 depth, Settings& read) = 0;

    bool readSettings(corvado::IXMLReader* reader) override
    {
        Settings read = settings;
        corvado::CXmlChildWalk walk(reader, 0, this->getRootName());
        while (walk.next())
            if (!readSetting(reader, walk.getChildDepth(), read))
                return false;
        if (!walk.isComplete())
            return false;
        settings = std::move(read);
        return true;
    }
    void clearParticles() override { particles.clear(); }
    void updateParticles(corvado::f32 seconds) override
    {
        for (size_t i = 0; i < particles.size();) {
            Particle& p = particles[i];
            p.age += seconds * p.ageRate;
            if (!(p.age < 1.f)) {
                // The last particle takes the place and is updated next.
                p = particles.back();
                particles.pop_back();
                continue;
            }
            static_cast<Self*>(this)->moveParticle(p, seconds);
            ++i;
        }
    }

    Settings settings;
    std::vector<Particle> particles;
};

} // namespace quorvane
