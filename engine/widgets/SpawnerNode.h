#pragma once
// Makes copies of template nodes at a random rate: after a random start delay,
// every 30 ms tick clones as many copies of one of the templates named by
// "ObjTemplate" (found in the SceneManager's template collection) as the time
// and a rate drawn per tick allow, places each at a random offset and rotation
// among the spawner's children, applies a bag of properties and a "LifeTime".
// A scene node, owned by its parent; main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CTimerCallback.h"

namespace corvado {

class CProperties;

class SpawnerNode : public TNodeClass<SpawnerNode, BaseNode, ENT_SPAWNER_NODE>, public CTimerCallback {
public:
    static const wchar_t* staticClassName() { return L"SpawnerNode"; }
    // The most copies one tick makes, however much time is owed: a high rate
    // or a long tick must not flood the tree.
    static constexpr u32 maxCopiesPerTick = 100;

    // BaseNode's defaults; Enabled and IsSpawnedObjectGhost true; start delay
    // (0, 0), ObjectsPerSecRange (1, 1), ObjectsLifeTimeRange (1000, 1000),
    // the deltas (0, 0); no templates, no bag; period 30 ms.
    SpawnerNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);
    // Drops the templates and the bag.
    ~SpawnerNode() override;

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // ---- Templates -----------------------------------------------------------

    // The names between ';' (trimmed, empty ones skipped), then findTemplates.
    void setObjTemplate(const core::stringc& text);
    // The names joined with ';'.
    core::stringc getObjTemplate() const;
    // With a SceneManager that has a template collection: the templates of the
    // names, in order, those the collection lacks left out. Otherwise the
    // list stays as it was.
    void findTemplates();
    u32 getTemplateCount() const { return templates.size(); }
    BaseNode* getTemplate(u32 index) const { return index < templates.size() ? templates[index] : nullptr; }

    // ---- Switches and ranges -------------------------------------------------

    // false takes the spawning off its timers manager; true puts it on the
    // clock of the node's scene (getStateClock) unless it is there already.
    // The spawn timer keeps its value.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled; }
    // Ghost copies are internal: never saved, never copied with the spawner.
    void setSpawnedObjectGhost(bool on) { ghost = on; }
    bool isSpawnedObjectGhost() const { return ghost; }

    // Milliseconds before the first copy, drawn at every start.
    void setStartDelayRange(const core::vector2df& range) { startDelayRange = range; }
    const core::vector2df& getStartDelayRange() const { return startDelayRange; }
    // Copies per second, drawn at every tick; written directly by the game.
    void setObjectsPerSecRange(const core::vector2df& range) { perSecRange = range; }
    const core::vector2df& getObjectsPerSecRange() const { return perSecRange; }
    // Milliseconds, given to each copy as its "LifeTime".
    void setLifeTimeRange(const core::vector2df& range) { lifeTimeRange = range; }
    const core::vector2df& getLifeTimeRange() const { return lifeTimeRange; }
    // Pixels and degrees relative to the spawner.
    void setXDeltaRange(const core::vector2df& range) { xDeltaRange = range; }
    const core::vector2df& getXDeltaRange() const { return xDeltaRange; }
    void setYDeltaRange(const core::vector2df& range) { yDeltaRange = range; }
    const core::vector2df& getYDeltaRange() const { return yDeltaRange; }
    void setRotationDeltaRange(const core::vector2df& range) { rotationDeltaRange = range; }
    const core::vector2df& getRotationDeltaRange() const { return rotationDeltaRange; }

    // Set on every copy, entry by entry; one reference held, null for none.
    void setObjectsProperties(CProperties* bag);
    CProperties* getObjectsProperties() const { return objectsProperties; }

    // Milliseconds owed to spawning; negative while the start delay runs.
    f32 getSpawnTimer() const { return spawnTimer; }

    // ---- Node behaviour --------------------------------------------------

    // BaseNode's registration; then, visible or not, when Enabled and off any
    // clock: a new start delay and the spawning joins the scene's clock.
    void registerForRender(RenderList* list) override;
    // The templates are looked up again; not consumed.
    bool onSceneActivated(CEventSceneActivated* msg) override;
    bool onTemplatesChanged(CEventTemplatesChanged* msg) override;

    // Documents hold ObjTemplate, IsSpawnedObjectGhost, Enabled, then the six
    // ranges, each when it differs from the default.
    static const std::vector<size_t>& getClassDocumentOrder();
    const std::vector<size_t>& getDocumentOrder() const override { return getClassDocumentOrder(); }
    // The declared entries, then ObjectsProperties when there is a bag.
    void getProperties(CProperties* bag) const override;
    // The declared entries (a start delay read draws a new delay once they
    // are), then ObjectsProperties.
    void setProperties(CProperties* bag) override;
    // BaseNode's copy (which leaves ghost copies out) takes the declared
    // entries; from another spawner also a new start delay and its bag
    // (shared).
    void copyFrom(const BaseNode* source, SceneManager* manager) override;

    // Spawning; always stays scheduled. A rate of 0 or less spawns nothing
    // and owes nothing; at most maxCopiesPerTick copies per tick, the time of
    // the rest is used up.
    bool onTimer(u32 elapsedMs) override;

private:
    void releaseTemplates();
    void restartDelay();
    void spawn(u32 count);

    core::array<CStringId> templateNames;
    core::array<BaseNode*> templates; // one reference each
    f32 spawnTimer;
    bool enabled;
    bool ghost;
    core::vector2df startDelayRange;
    core::vector2df perSecRange;
    core::vector2df lifeTimeRange;
    core::vector2df xDeltaRange;
    core::vector2df yDeltaRange;
    core::vector2df rotationDeltaRange;
    CProperties* objectsProperties; // one reference
};

} // namespace corvado
