/*
 * Adds clones of template nodes as its own children at a randomly drawn rate. findTemplates turns
 * the stored names into grabbed nodes, and does so again when the scene is activated or the
 * templates change; onTimer turns elapsed time into a number of copies, and spawn creates and sets
 * them up. spawnTimer carries the state between ticks: below zero it is a start delay still
 * running, above zero it is time not yet used up by copies.
 */
#include "engine/widgets/SpawnerNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataProperties.h"
#include "engine/core/CRandom.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/DeclaredProperties.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/core/TextUtils.h"

#include <cmath>

namespace corvado {

namespace {

// Shared by the constructor and the property table, so that a new node holds exactly the declared
// defaults.
const core::vector2df zeroRange(0.f, 0.f);
const core::vector2df defaultPerSecRange(1.f, 1.f);
const core::vector2df defaultLifeTimeRange(1000.f, 1000.f);

f32 drawFrom(const core::vector2df& range)
{
    return CRandom::Instance().nextFloatRange(range.X, range.Y);
}

// A drawn lifetime as whole milliseconds, truncated toward zero and held to
// the s32 range (NaN gives 0).
s32 toLifeTime(f32 drawn)
{
    // Tested first, because NaN would pass both comparisons below and converting it to an integer
    // is undefined.
    if (std::isnan(drawn))
        return 0;
    if (drawn <= -2147483648.f)
        return -2147483647 - 1;
    // As a float this limit rounds up to 2147483648, so whatever passes the test is at most
    // 2147483520 and fits.
    if (drawn >= 2147483647.f)
        return 2147483647;
    return static_cast<s32>(drawn);
}

} // namespace

SpawnerNode::SpawnerNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), spawnTimer(0.f), enabled(true), ghost(true), startDelayRange(zeroRange),
      perSecRange(defaultPerSecRange), lifeTimeRange(defaultLifeTimeRange), xDeltaRange(zeroRange),
      yDeltaRange(zeroRange), rotationDeltaRange(zeroRange), objectsProperties(nullptr)
{
    setPeriodMs(30);
}

SpawnerNode::~SpawnerNode()
{
    releaseTemplates();
    if (objectsProperties)
        objectsProperties->drop();
}

const CPropertyTable& SpawnerNode::getClassPropertyTable()
{
    using S = SpawnerNode;
    using V = SPropertyExactVector2d;
    // The ranges are stored only; documents draw a new start delay once the
    // bag is read (setProperties). The nested ObjectsProperties is no entry:
    // animators do not set a bag, so the class reads, saves and copies it.
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        declareProperty<&S::setObjTemplate, &S::getObjTemplate, SPropertyAnyText>("ObjTemplate", {}),
        declareProperty<&S::setEnabled, &S::isEnabled>("Enabled", true),
        declareProperty<&S::setSpawnedObjectGhost, &S::ghost>("IsSpawnedObjectGhost", true),
        declareProperty<&S::setStartDelayRange, &S::startDelayRange, V>("ObjectsSpawnStartDelayRange", zeroRange),
        declareProperty<&S::setObjectsPerSecRange, &S::perSecRange, V>("ObjectsPerSecRange", defaultPerSecRange),
        declareProperty<&S::setLifeTimeRange, &S::lifeTimeRange, V>("ObjectsLifeTimeRange", defaultLifeTimeRange),
        declareProperty<&S::setXDeltaRange, &S::xDeltaRange, V>("ObjectsXDeltaRange", zeroRange),
        declareProperty<&S::setYDeltaRange, &S::yDeltaRange, V>("ObjectsYDeltaRange", zeroRange),
        declareProperty<&S::setRotationDeltaRange, &S::rotationDeltaRange, V>("ObjectsRotationDeltaRange", zeroRange),
    });
    return table;
}

const std::vector<size_t>& SpawnerNode::getClassDocumentOrder()
{
    static const std::vector<size_t> order =
        documentOrderOf<BaseNode, SpawnerNode>({"ObjTemplate", "IsSpawnedObjectGhost", "Enabled"});
    return order;
}

// ---- Templates ----------------------------------------------------------------

void SpawnerNode::setObjTemplate(const core::stringc& text)
{
    templateNames = splitNameIds(text);
    findTemplates();
}

// Joins the stored names, not the nodes found, so a name without a template is kept. A and B give
// "A;B".
core::stringc SpawnerNode::getObjTemplate() const
{
    core::stringc joined;
    for (u32 i = 0; i < templateNames.size(); ++i) {
        if (i)
            joined += ";";
        joined += templateNames[i].getString();
    }
    return joined;
}

void SpawnerNode::releaseTemplates()
{
    // Emptied before the drops: a template's destructor may run node code.
    core::array<BaseNode*> old;
    old.swap(templates);
    for (u32 i = 0; i < old.size(); ++i)
        old[i]->drop();
}

void SpawnerNode::findTemplates()
{
    SceneManager* manager = getSceneManager();
    TemplateCollectionNode* collection = manager ? manager->getTemplateCollection() : nullptr;
    // Without a collection the templates found earlier stay in use; the names are kept for the
    // next try.
    if (!collection)
        return;
    core::array<BaseNode*> found;
    for (u32 i = 0; i < templateNames.size(); ++i) {
        // A name without a template is skipped. One standing twice in the list is added twice, and
        // so is picked twice as often.
        if (BaseNode* node = collection->findTemplate(templateNames[i])) {
            node->grab();
            found.push_back(node);
        }
    }
    // The new nodes are already grabbed, so a template in both lists does not lose its last
    // reference here.
    releaseTemplates();
    templates.swap(found);
}

// ---- Switches -------------------------------------------------------------------

void SpawnerNode::setEnabled(bool on)
{
    enabled = on;
    // The timer value is left as it is: no new start delay is drawn here, unlike in
    // registerForRender.
    setManager(on ? getStateClock() : nullptr);
}

void SpawnerNode::setObjectsProperties(CProperties* bag)
{
    // Grabbed before the old bag is dropped, so that setting the same bag again cannot destroy it.
    if (bag)
        bag->grab();
    if (objectsProperties)
        objectsProperties->drop();
    objectsProperties = bag;
}

void SpawnerNode::restartDelay()
{
    // A delay of 500 sets the timer to -500; with ticks of 30 ms it first rises above 0 on the
    // 17th, at 10.
    spawnTimer = -drawFrom(startDelayRange);
}

// ---- Spawning ---------------------------------------------------------------------

bool SpawnerNode::onTimer(u32 elapsedMs)
{
    const CCallbackScope scope(this);
    spawnTimer += static_cast<f32>(elapsedMs);
    if (!(spawnTimer > 0.f))
        return true;

    // Drawn anew on each tick past the delay, so with a wide range the interval varies from tick
    // to tick.
    const f32 rate = drawFrom(perSecRange);
    if (!(rate > 0.f)) {
        // Nothing is owed for a time in which nothing was to be spawned.
        spawnTimer = 0.f;
        return true;
    }
    // With a rate of 1 the interval is 1000 ms. At ticks of 30 ms the timer reaches 1020 on the
    // 34th, which gives one copy and leaves 20 for the next.
    const f32 interval = 1000.f / rate;
    const f32 due = spawnTimer / interval;
    u32 count;
    // The bound is 2 to the power 32, the first value a u32 cannot hold; converting it or an
    // infinite result would be undefined.
    if (std::isfinite(due) && due < 4294967296.f) {
        const f32 whole = std::floor(due);
        if (whole < 1.f)
            return true;
        // Rounding may leave a hair below 0, which would restart a delay.
        spawnTimer = std::fmax(0.f, spawnTimer - interval * whole);
        count = static_cast<u32>(whole);
    } else {
        spawnTimer = 0.f;
        count = maxCopiesPerTick;
    }
    // The time of the copies beyond the cap is used up all the same.
    spawn(count < maxCopiesPerTick ? count : maxCopiesPerTick);
    return true;
}

void SpawnerNode::spawn(u32 count)
{
    if (templates.empty() || count == 0)
        return;
    CRandom& random = CRandom::Instance();
    // Held: a copy's code may change the template list.
    const CSharedRef<BaseNode> pattern = CSharedRef<BaseNode>::share(templates[random.next() % templates.size()]);
    const CSharedRef<CProperties> bag = CSharedRef<CProperties>::share(objectsProperties);

    for (u32 n = 0; n < count; ++n) {
        BaseNode* copy = pattern->clone(this, nullptr);
        // A clone that did not end up under this node is left alone.
        if (!copy || copy->getParent() != this)
            continue;
        // Keeps the copy alive until its last property is set, even if one of the setters removes
        // it from the tree.
        const CSharedRef<BaseNode> held = CSharedRef<BaseNode>::share(copy);
        // Drawn in separate statements, because the order in which constructor arguments are
        // evaluated is not fixed.
        const f32 x = drawFrom(xDeltaRange);
        const f32 y = drawFrom(yDeltaRange);
        copy->setPosition(core::vector3df(x, y, copy->getPosition().Z));
        copy->setRotation(core::vector3df(0.f, 0.f, drawFrom(rotationDeltaRange)));
        if (ghost)
            copy->setInternal(true);
        copy->setVisible(true);
        // Applied after position, rotation and visibility, so the bag can override them.
        if (bag) {
            for (u32 i = 0; i < bag->getCount(); ++i)
                copy->setProperty(bag->getNameAt(i), bag->getAt(i));
        }
        // Set last, so the drawn lifetime wins over a "LifeTime" in the bag.
        copy->setProperty("LifeTime", CPropertyDataInt::create(toLifeTime(drawFrom(lifeTimeRange))));
    }
}

// ---- Node behaviour -----------------------------------------------------------

void SpawnerNode::registerForRender(RenderList* list)
{
    BaseNode::registerForRender(list);
    if (!enabled || getManager())
        return;
    if (CTimersManager* clock = getStateClock()) {
        // Drawn before the node joins the clock, so that its first tick already counts against the
        // delay.
        restartDelay();
        clock->add(this);
    }
}

bool SpawnerNode::onSceneActivated(CEventSceneActivated* msg)
{
    findTemplates();
    return false;
}

bool SpawnerNode::onTemplatesChanged(CEventTemplatesChanged* msg)
{
    findTemplates();
    return false;
}

// ---- Properties and copies --------------------------------------------------------

void SpawnerNode::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    BaseNode::getProperties(bag);
    if (objectsProperties)
        bag->addNestedProperties("ObjectsProperties", objectsProperties);
}

void SpawnerNode::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    BaseNode::setProperties(bag);
    // Must follow BaseNode's reading, which stores the new range that the delay is drawn from.
    if (bag->contains("ObjectsSpawnStartDelayRange"))
        restartDelay();
    if (bag->contains("ObjectsProperties")) {
        const CPropertyRef value = bag->get("ObjectsProperties");
        // An entry of another kind clears the bag, whereas a missing entry keeps the present one.
        const bool nested = value && value->isKindOf(EPT_PROPERTIES);
        setObjectsProperties(nested ? static_cast<CPropertyDataProperties*>(value.get())->getProperties() : nullptr);
    }
}

void SpawnerNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    BaseNode::copyFrom(source, manager);
    const SpawnerNode* other = nodeCast<SpawnerNode>(source);
    if (!other || other == this)
        return;
    // The delay is drawn afresh instead of taking over the source's timer, so the copy runs on its
    // own time.
    restartDelay();
    // Both nodes then hold the same bag, not two copies: a change made inside it shows in the
    // spawns of both.
    setObjectsProperties(other->objectsProperties);
}

} // namespace corvado
