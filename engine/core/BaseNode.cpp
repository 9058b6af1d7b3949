#include "engine/core/BaseNode.h"

#include "engine/core/CAnimationEvent.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/CProperties.h"
#include "engine/core/CRefSnapshot.h"
#include "engine/core/DeclaredProperties.h"
#include "engine/core/IRenderBatch.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/SceneManager.h"
#include "engine/core/State.h"
#include "engine/core/TextUtils.h"

#include <cmath>

namespace corvado {

namespace {

// Main thread only, as the nodes are.
u64 nextDrawnVersion()
{
    static u64 last = 0;
    return ++last;
}

constexpr u32 baseNodeEventMask = EEC_SYSTEM | EEC_FLOW | EEC_NODE | EEC_GAME;
constexpr f32 degreesToRadians = 0.017453292f;
// Tolerance of the default-value tests and of the singular-matrix test.
constexpr f32 valueTolerance = 0.000001f;

const core::vector3df zeroVector(0.f, 0.f, 0.f);
const core::vector3df unitScale(1.f, 1.f, 1.f);
const core::vector3df defaultBounds(100.f, 100.f, 0.f);
const video::SColor opaqueWhite(0xFFFFFFFF);

// out = a * b for the transforms of the plane: the 2x2 part and the
// translation; depths add. The other elements of out keep their values.
void multiply2d(const core::matrix4& a, const core::matrix4& b, core::matrix4& out)
{
    if (a.isIdentity()) {
        out = b;
        return;
    }
    if (b.isIdentity()) {
        out = a;
        return;
    }
    out[0] = a[0] * b[0] + a[4] * b[1];
    out[1] = a[1] * b[0] + a[5] * b[1];
    out[4] = a[0] * b[4] + a[4] * b[5];
    out[5] = a[1] * b[4] + a[5] * b[5];
    out[12] = a[0] * b[12] + a[4] * b[13] + a[12];
    out[13] = a[1] * b[12] + a[5] * b[13] + a[13];
    out[14] = a[14] + b[14];
}

core::vector2df transform2d(const core::matrix4& m, f32 x, f32 y)
{
    return core::vector2df(m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]);
}

// Only nodes own node tables. An entry of a class without a type id (a base
// its kinds share) comes only from a node of the target's own class.
bool copiesFrom(const IPropertyTableOwner& target, const IPropertyTableOwner& source, s32 ownerType)
{
    const BaseNode& from = static_cast<const BaseNode&>(source);
    return ownerType >= 0 ? from.isKindOf(ownerType) : from.getType() == static_cast<const BaseNode&>(target).getType();
}

} // namespace

// ---- Construction -----------------------------------------------------------

BaseNode::BaseNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : IContent(key),
      currentState(nullptr),
      drawnVersion(nextDrawnVersion()),
      position(zeroVector),
      rotation(zeroVector),
      scale(unitScale),
      bounds(defaultBounds),
      pivot(0.f, 0.f),
      absoluteColor(opaqueWhite),
      tint(opaqueWhite),
      transformDirty(true),
      colorDirty(true),
      parent(nullptr),
      sceneManager(manager),
      scene(nullptr),
      visible(true),
      canBeHit(true),
      internal(false),
      childrenClipped(false),
      userData(nullptr),
      callbackDepth(0),
      detachPending(false)
{
    mask |= baseNodeEventMask;
    if (parentNode)
        parentNode->addChild(this);
}

BaseNode::~BaseNode()
{
    removeAllChildren();
    releaseStates();
    if (userData)
        userData->drop();
}

// ---- Class identity ---------------------------------------------------------

const CPropertyTable& BaseNode::getClassPropertyTable()
{
    using B = BaseNode;
    // Documents hold Visible after TintColor (getClassDocumentOrder).
    static const CPropertyTable& table = makePropertyTable(emptyPropertyTable(), {
        // Documents may give the name as any text; animators only as a string.
        declareProperty<&B::name, &B::name, SPropertyConversion<CStringId>, &B::name, SPropertyAnyName>("Name", {}),
        declareField<&B::visible>("Visible", true),
        declareProperty<&B::setPosition, &B::position>("Position", zeroVector),
        declareProperty<&B::setRotation, &B::rotation>("Rotation", zeroVector),
        declareProperty<&B::setScale, &B::scale>("Scale", unitScale),
        // Documents' bounds are clamped; animated bounds are stored as given.
        declareProperty<&B::bounds, &B::bounds, SPropertyConversion<core::vector3df>, &B::setBounds>("Bounds",
                                                                                                  defaultBounds),
        declareProperty<&B::setPivotPoint, &B::pivot, SPropertyExactVector2d>("PivotPoint", {}),
        declareProperty<&B::setTintColor, &B::tint>("TintColor", opaqueWhite),
        declareField<&B::canBeHit>("CanBeHit", true),
        declareField<&B::childrenClipped>("ChildrenClipped", false),
    });
    return table;
}

const std::vector<size_t>& BaseNode::getClassDocumentOrder()
{
    static const std::vector<size_t> order =
        documentOrder(getClassPropertyTable(), {"Name", "Position", "Rotation", "Scale", "Bounds", "PivotPoint",
                                                "TintColor", "Visible", "CanBeHit", "ChildrenClipped"});
    return order;
}

BaseNode* BaseNode::clone(BaseNode* parentNode, SceneManager* manager) const
{
    SceneManager* used = cloneManager(manager);
    return finishClone(new BaseNode(getContentKey(), parentNode, used), parentNode, used);
}

IContent* BaseNode::clone()
{
    return clone(nullptr, nullptr);
}

BaseNode* BaseNode::finishClone(BaseNode* made, BaseNode* parentNode, SceneManager* manager) const
{
    made->copyFrom(this, manager);
    made->onLoaded();
    if (parentNode && made->getParent() == parentNode) {
        made->drop();
    }
    return made;
}

const wchar_t* BaseNode::getTypeName() const
{
    return staticClassName();
}

const wchar_t* BaseNode::getClassName() const
{
    return staticClassName();
}

s32 BaseNode::getType() const
{
    return typeId;
}

bool BaseNode::isKindOf(s32 id) const
{
    return id == typeId;
}

// ---- Tree -------------------------------------------------------------------

bool BaseNode::addChild(BaseNode* child)
{
    return adopt(child, false, nullptr);
}

bool BaseNode::insertChild(BaseNode* child, BaseNode* after)
{
    return adopt(child, true, after);
}

bool BaseNode::adopt(BaseNode* child, bool placeAfter, const BaseNode* after)
{
    if (!acceptsAsChild(child))
        return false;

    // Grab first: the old parent may hold the last reference.
    child->grab();
    if (child->parent)
        child->parent->detachChild(child);
    child->detachPending = false;

    if (!child->internal) {
        u32 at = children.size();
        if (placeAfter) {
            const s32 found = after ? indexOfChild(after) : -1;
            if (!after)
                at = 0;
            else if (found >= 0)
                at = static_cast<u32>(found) + 1;
        }
        children.insert(child, at);
        childrenChanged();
    }
    child->parent = this;
    child->attachToScene(sceneManager, scene);
    markChanged();
    return true;
}

bool BaseNode::acceptsAsChild(const BaseNode* child) const
{
    if (!child)
        return false;
    if (child == this || child->isAncestorOf(this)) {
        CEngineLog::Instance().log("Refused to add a node under itself or its own subtree",
                                   child->name.getString().c_str(), ELS_WARNING);
        return false;
    }
    return true;
}

bool BaseNode::removeChild(BaseNode* child)
{
    if (!child || indexOfChild(child) < 0)
        return false;
    if (child->callbackDepth > 0) {
        // Still running its own code, which may go on using its parent and its
        // scene: it leaves when that returns.
        child->detachPending = true;
        routingChanged();
        return true;
    }
    return detachChild(child);
}

bool BaseNode::detachChild(BaseNode* child)
{
    const s32 at = indexOfChild(child);
    if (at < 0)
        return false;
    forgetLinksAbove(child);
    children.erase(static_cast<u32>(at));
    childrenChanged();
    markChanged();
    child->clearLinks();
    // The list's reference; the last one when nobody else holds the child.
    child->drop();
    return true;
}

void BaseNode::clearLinks()
{
    parent = nullptr;
    detachPending = false;
    attachToScene(nullptr, nullptr);
}

void BaseNode::forgetLinksAbove(const BaseNode* leaving)
{
    for (BaseNode* node = this; node; node = node->parent)
        node->forgetLinksTo(leaving);
}

void BaseNode::childrenChanged()
{
    ++childrenGeneration;
    walkedChildren.reset();
    routingChanged();
}

void BaseNode::removeAllChildren()
{
    if (children.empty())
        return;
    // Emptied before the drops: a child's destructor finds no list to change.
    core::array<BaseNode*> leaving;
    leaving.swap(children);
    childrenChanged();
    for (u32 i = 0; i < leaving.size(); ++i) {
        forgetLinksAbove(leaving[i]);
        leaving[i]->clearLinks();
        leaving[i]->drop();
    }
}

void BaseNode::setParent(BaseNode* newParent)
{
    // Checked first, so that a refused move leaves the node where it was.
    if (newParent && !newParent->acceptsAsChild(this))
        return;
    CKeepAlive self(this);
    if (parent) {
        // Not listed when internal: then only the link changes.
        if (!parent->detachChild(this))
            clearLinks();
    }
    parent = newParent;
    if (newParent && !newParent->addChild(this))
        parent = nullptr;
}

void BaseNode::attachToScene(SceneManager* manager, SceneNode* newScene)
{
    // A control's template root follows its links when it handles a message.
    if (manager != sceneManager || newScene != scene)
        routingChanged();
    sceneManager = manager;
    scene = newScene;
    if (newScene && !defaultState.isEmpty())
        enterDefaultState();
    // A SceneManager hung into a scene links its own scenes to itself.
    if (children.empty() || isKindOf(ENT_SCENE_MANAGER))
        return;
    // Entering a state runs handlers, which may change the list.
    const CRefSnapshot<BaseNode> held(children);
    for (u32 i = 0; i < held.size(); ++i) {
        if (held[i] && held[i]->parent == this)
            held[i]->attachToScene(manager, newScene);
    }
}

void BaseNode::finishPendingDetach()
{
    detachPending = false;
    if (parent)
        parent->detachChild(this);
}

s32 BaseNode::indexOfChild(const BaseNode* child) const
{
    for (u32 i = 0; i < children.size(); ++i) {
        if (children[i] == child)
            return static_cast<s32>(i);
    }
    return -1;
}

bool BaseNode::isAncestorOf(const BaseNode* node) const
{
    for (const BaseNode* up = node ? node->parent : nullptr; up; up = up->parent) {
        if (up == this)
            return true;
    }
    return false;
}

BaseNode* BaseNode::findChild(CStringId childName, s32 depth) const
{
    for (u32 i = 0; i < children.size(); ++i) {
        if (children[i]->name == childName)
            return children[i];
    }

    s32 next;
    if (depth == -1 || depth == 0)
        next = -1;
    else if (depth - 1 > 0)
        next = depth - 1;
    else
        return nullptr;

    for (u32 i = 0; i < children.size(); ++i) {
        if (BaseNode* found = children[i]->findChild(childName, next))
            return found;
    }
    return nullptr;
}

BaseNode* BaseNode::hitTest(const core::vector3df& point)
{
    if (!visible || !canBeHit)
        return nullptr;
    if (isHit(point))
        return this;
    for (u32 i = 0; i < children.size(); ++i) {
        if (BaseNode* hit = children[i]->hitTest(point))
            return hit;
    }
    return nullptr;
}

void BaseNode::setUserData(IReferenceCounted* data)
{
    // Grab before drop: the old object may hold the only reference to the new one.
    if (data)
        data->grab();
    if (userData)
        userData->drop();
    userData = data;
}

// ---- Transform and colour ---------------------------------------------------

void BaseNode::setPosition(const core::vector3df& value)
{
    if (position == value)
        return;
    position = value;
    transformDirty = true;
    markMoved();
}

void BaseNode::setRotation(const core::vector3df& value)
{
    if (rotation == value)
        return;
    rotation = value;
    transformDirty = true;
    markMoved();
}

void BaseNode::setScale(const core::vector3df& value)
{
    if (scale == value)
        return;
    scale = value;
    transformDirty = true;
    markMoved();
}

void BaseNode::setBounds(const core::vector3df& value)
{
    const core::vector3df clamped(value.X < 0.f ? 0.f : value.X, value.Y < 0.f ? 0.f : value.Y, 0.f);
    if (bounds == clamped)
        return;
    bounds = clamped;
    markChanged();
}

u64 BaseNode::newDrawnVersion()
{
    return nextDrawnVersion();
}

void BaseNode::markChanged() const
{
    // A clipping ancestor draws this node itself; the others draw only
    // themselves, and their entries stay as they were.
    const u64 version = nextDrawnVersion();
    drawnVersion = version;
    for (const BaseNode* node = parent; node; node = node->parent) {
        if (node->childrenClipped)
            node->drawnVersion = version;
    }
    if (sceneManager)
        sceneManager->raiseNodeChangeMark();
}

void BaseNode::markMoved() const
{
    // The node's own entry and those below it carry their absolute
    // transforms, which the frames compare; a clipping ancestor draws them
    // in its own entry.
    const u64 version = nextDrawnVersion();
    for (const BaseNode* node = parent; node; node = node->parent) {
        if (node->childrenClipped)
            node->drawnVersion = version;
    }
    if (childrenClipped)
        drawnVersion = version;
    if (sceneManager)
        sceneManager->raiseNodeChangeMark();
}

void BaseNode::setPivotPoint(const core::vector2df& value)
{
    if (pivot == value)
        return;
    pivot = value;
    transformDirty = true;
    markMoved();
}

void BaseNode::setTintColor(video::SColor value)
{
    if (tint == value)
        return;
    tint = value;
    colorDirty = true;
    markChanged();
}

core::matrix4 BaseNode::getRelativeTransform() const
{
    core::matrix4 m;
    m.setRotationRadians(rotation * degreesToRadians);
    if (!scale.equals(unitScale, valueTolerance)) {
        const f32 factors[3] = {scale.X, scale.Y, scale.Z};
        for (u32 column = 0; column < 3; ++column) {
            for (u32 row = 0; row < 3; ++row)
                m[column * 4 + row] *= factors[column];
        }
    }
    core::vector3df translation = position;
    if (pivot.X != 0.f || pivot.Y != 0.f) {
        translation.X -= m[0] * pivot.X + m[4] * pivot.Y;
        translation.Y -= m[1] * pivot.X + m[5] * pivot.Y;
        translation.Z -= m[2] * pivot.X + m[6] * pivot.Y;
    }
    m.setTranslation(translation);
    return m;
}

void BaseNode::updateAbsoluteTransform()
{
    const core::matrix4 relative = getRelativeTransform();
    if (parent)
        multiply2d(parent->absoluteTransform, relative, absoluteTransform);
    else
        absoluteTransform = relative;
    for (u32 i = 0; i < children.size(); ++i)
        children[i]->updateAbsoluteTransform();
    transformDirty = false;
}

void BaseNode::updateAbsoluteColor()
{
    absoluteColor = parent ? modulateColor(parent->absoluteColor, tint) : tint;
    for (u32 i = 0; i < children.size(); ++i)
        children[i]->updateAbsoluteColor();
    colorDirty = false;
}

void BaseNode::refreshAbsoluteValues()
{
    if (transformDirty)
        updateAbsoluteTransform();
    if (colorDirty)
        updateAbsoluteColor();
}

// ---- Drawing and hit tests --------------------------------------------------

core::rectf placedRect(const core::matrix4& m, const core::rectf& local)
{
    const core::vector2df& a = local.UpperLeftCorner;
    const core::vector2df& b = local.LowerRightCorner;
    core::rectf placed(transform2d(m, a.X, a.Y), transform2d(m, a.X, a.Y));
    placed.addInternalPoint(transform2d(m, b.X, a.Y));
    placed.addInternalPoint(transform2d(m, a.X, b.Y));
    placed.addInternalPoint(transform2d(m, b.X, b.Y));
    return placed;
}

void BaseNode::registerForRender(RenderList* list)
{
    if (!visible || !list)
        return;
    refreshAbsoluteValues();
    if (childrenClipped) {
        if (children.empty())
            return;
        list->add(this, getAbsoluteDepth(), 0);
        // What render will draw, to tell whether all of it is tracked.
        RenderList own;
        for (u32 i = 0; i < children.size(); ++i)
            children[i]->registerForRender(&own);
        clippedTracked = true;
        for (u32 i = 0; i < own.size() && clippedTracked; ++i)
            clippedTracked = own[i].node->isDrawingTracked();
        return;
    }
    for (u32 i = 0; i < children.size(); ++i)
        children[i]->registerForRender(list);
}

void BaseNode::render(video::IVideoDriver* driver, const core::recti* clip)
{
    if (!childrenClipped)
        return;
    RenderList own;
    for (u32 i = 0; i < children.size(); ++i)
        children[i]->registerForRender(&own);
    if (own.empty())
        return;

    // The clip given by this node's own parent is not combined with this one.
    const core::vector2df upperLeft = transform2d(absoluteTransform, 0.f, 0.f);
    const core::vector2df lowerRight = transform2d(absoluteTransform, bounds.X, bounds.Y);
    core::recti ownClip(core::round32(upperLeft.X), core::round32(upperLeft.Y), core::round32(lowerRight.X),
                        core::round32(lowerRight.Y));
    ownClip.repair();
    // The batch is flushed before and after these entries (setClip flushes),
    // so that they alone are drawn with this clip; an enclosing clipped node's
    // clip comes back for what follows.
    SceneManager* manager = getSceneManager();
    IRenderBatch* batch = manager ? manager->getRenderBatch(driver) : nullptr;
    core::recti outerClip;
    const bool outerClipped = batch && batch->getClip(outerClip);
    if (batch)
        batch->setClip(&ownClip);
    for (u32 i = 0; i < own.size(); ++i)
        own[i].node->render(driver, &ownClip);
    if (batch)
        batch->setClip(outerClipped ? &outerClip : nullptr);
}

bool BaseNode::getDrawnRect(core::rectf& rect) const
{
    if (!childrenClipped)
        return false;
    rect = placedRect(absoluteTransform, core::rectf(0.f, 0.f, bounds.X, bounds.Y));
    return true;
}

bool BaseNode::isDrawingTracked() const
{
    return childrenClipped && clippedTracked;
}

bool BaseNode::isPointInside(const core::vector3df& point) const
{
    // Inverted in the plane: depth and the z scale play no part in hitting.
    const core::matrix4& m = absoluteTransform;
    const f32 determinant = m[0] * m[5] - m[1] * m[4];
    if (std::fabs(determinant) <= valueTolerance)
        return false;
    const f32 dx = point.X - m[12];
    const f32 dy = point.Y - m[13];
    const f32 x = (m[5] * dx - m[4] * dy) / determinant;
    const f32 y = (m[0] * dy - m[1] * dx) / determinant;
    return 0.f < x && x < bounds.X && 0.f < y && y < bounds.Y;
}

bool BaseNode::isHit(const core::vector3df& point) const
{
    return false;
}

// ---- Properties -------------------------------------------------------------

void BaseNode::getProperties(CProperties* bag) const
{
    if (bag)
        saveDeclaredProperties(*this, *bag, getDocumentOrder());
}

void BaseNode::setProperties(CProperties* bag)
{
    if (bag)
        readDeclaredProperties(*this, *bag, getReadOrder());
}

void BaseNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    if (!source || source == this)
        return;
    absoluteTransform = source->absoluteTransform;
    // BaseNode's own before the children are cloned, whose onLoaded may read
    // their parent; the classes' own after, once the children are there.
    const size_t own = getClassPropertyTable().size();
    copyDeclaredProperties(*this, *source, &copiesFrom, 0, own);
    source->copyChildrenAndStatesTo(this);
    copyDeclaredProperties(*this, *source, &copiesFrom, own);
}

void BaseNode::copyChildrenAndStatesTo(BaseNode* target) const
{
    if (!target || target == this)
        return;
    if (isAncestorOf(target)) {
        // The copies would land inside the subtree being copied.
        CEngineLog::Instance().log("Refused to copy a node's children into its own subtree",
                                   name.getString().c_str(), ELS_WARNING);
    } else if (!children.empty()) {
        // A clone's onLoaded may change this list.
        const CRefSnapshot<BaseNode> held(children);
        for (u32 i = 0; i < held.size(); ++i) {
            BaseNode* child = held[i];
            if (child && child->parent == this && !child->internal)
                child->clone(target, target->sceneManager);
        }
    }
    cloneStatesTo(target);
}

// ---- Messages ---------------------------------------------------------------

const CMessageMap& BaseNode::getMessageMap()
{
    static const CMessageMap& map = CMessageMap::derive(IContent::getMessageMap())
                                        .on<&BaseNode::onSceneActivated>()
                                        .on<&BaseNode::onTemplatesChanged>()
                                        .on<&BaseNode::onRebuild>(EET_REBUILD)
                                        .on<&BaseNode::onAnimatorNotify>(EET_ANIMATOR_NOTIFY)
                                        .on<&BaseNode::onAnimationEvent>()
                                        .on<&BaseNode::onStateStarted>()
                                        .on<&BaseNode::onStateEnded>()
                                        .on<&BaseNode::onChildStateEnded>()
                                        .on<&BaseNode::onChildrenStateEnded>();
    return map;
}

bool BaseNode::handleWithMap(const CMessageMap& map, CEvent* msg)
{
    const CCallbackScope scope(this);
    return IContent::handleWithMap(map, msg);
}

void BaseNode::postMessage(IContent* receiver, s32 mode, CEvent* msg)
{
    if (!sceneManager || !receiver || !msg || !receiver->acceptsCategory(msg->category))
        return;
    sceneManager->postMessage(receiver, mode, msg);
}

void BaseNode::postToParent(s32 mode, CEvent* msg)
{
    postMessage(parent, mode, msg);
}

bool BaseNode::sendToParent(s32 mode, CEvent* msg)
{
    return dispatchTo(parent, mode, msg);
}

bool BaseNode::sendToChildren(s32 mode, CEvent* msg)
{
    if (!msg || children.empty())
        return false;
    // Every message walks the tree: the copy is made once per change of the
    // list, without references. A child the walk has not reached is alive
    // while the list holds it; once the list changed, one it no longer holds
    // is skipped unread.
    if (!walkedChildren)
        walkedChildren = std::make_shared<const std::vector<BaseNode*>>(children.const_pointer(),
                                                                        children.const_pointer() + children.size());
    const std::shared_ptr<const std::vector<BaseNode*>> walked = walkedChildren;
    const u64 generation = childrenGeneration;
    for (size_t i = walked->size(); i-- > 0;) {
        BaseNode* child = (*walked)[i];
        if (childrenGeneration != generation && indexOfChild(child) < 0)
            continue;
        if (passesOver(child, mode, msg))
            continue;
        const CKeepAlive held(child);
        if (child->parent == this && dispatchTo(child, mode, msg))
            return true;
    }
    return false;
}

bool BaseNode::takesWalkedMessage(CEvent* msg)
{
    const u64 now = getRoutingGeneration();
    if (walkVerdictsGeneration != now) {
        walkVerdictsGeneration = now;
        walkVerdictCount = 0;
    }
    const s32 type = msg->getType();
    for (u32 i = 0; i < walkVerdictCount; ++i) {
        const SWalkVerdict& known = walkVerdicts[i];
        if (known.type == type && known.category == msg->category)
            return known.takes;
    }
    // Asks nothing that runs a handler: the generation still holds after it.
    const bool takes = findTakes(msg);
    u32 at = walkVerdictCount;
    if (walkVerdictCount < walkVerdictSlots) {
        ++walkVerdictCount;
    } else {
        at = nextWalkVerdict;
        nextWalkVerdict = static_cast<u8>((nextWalkVerdict + 1) % walkVerdictSlots);
    }
    walkVerdicts[at] = SWalkVerdict{type, msg->category, takes};
    return takes;
}

bool BaseNode::findTakes(CEvent* msg)
{
    if (!getPreHandlers().empty() || !getPostHandlers().empty() || detachPending)
        return true;
    const CMessageMap* map = getRoutingMap();
    if (!map || map->find(msg->getType()))
        return true;
    // A walk of its own may lead elsewhere, with children or without.
    if (!walksChildrenOnly(msg))
        return true;
    for (u32 i = 0; i < children.size(); ++i) {
        BaseNode* child = children[i];
        if (child->acceptsCategory(msg->category) && child->takesWalkedMessage(msg))
            return true;
    }
    return false;
}

const CMessageMap* BaseNode::getRoutingMap() const
{
    // A plain BaseNode; a class of its own answers through TNodeClass.
    return getType() == ENT_BASE_NODE ? &getMessageMap() : nullptr;
}

bool BaseNode::walksChildrenOnly(const CEvent* msg) const
{
    return getType() == ENT_BASE_NODE;
}

bool BaseNode::onSceneActivated(CEventSceneActivated* msg)
{
    return false;
}

bool BaseNode::onTemplatesChanged(CEventTemplatesChanged* msg)
{
    return false;
}

bool BaseNode::onRebuild(CEvent* msg)
{
    return false;
}

bool BaseNode::onAnimatorNotify(CEvent* msg)
{
    return false;
}

bool BaseNode::onAnimationEvent(CAnimationEvent* msg)
{
    return false;
}

bool BaseNode::onStateStarted(CEventStateStarted* msg)
{
    return false;
}

bool BaseNode::onChildrenStateEnded(CEventNodeChildrenStateEnded* msg)
{
    return false;
}

BaseNode::CCallbackScope::CCallbackScope(BaseNode* node)
    : held(node && node->getReferenceCount() > 0 ? node : nullptr)
{
    // A node inside its destructor (count 0) is not held: a grab would lead to
    // a second delete.
    if (held) {
        held->grab();
        ++held->callbackDepth;
    }
}

BaseNode::CCallbackScope::~CCallbackScope()
{
    if (!held)
        return;
    if (--held->callbackDepth == 0 && held->detachPending)
        held->finishPendingDetach();
    held->drop();
}

// ---- States -----------------------------------------------------------------

namespace {

// How deep NextState entries may nest inside one another (states that end at
// once and name each other, or themselves), and replacements of a resolver.
constexpr u32 maxStateChainDepth = 32;
constexpr u32 maxResolverDepth = 16;

} // namespace

void BaseNode::setChildrenState(CStringId state, StateResolver resolver)
{
    if (children.empty()) {
        reportStateEnd(state, true);
        return;
    }
    const CCallbackScope scope(this);
    CSharedRef<CEventNodeChildrenStateBegin> begin(new CEventNodeChildrenStateBegin(this, state));
    handleMessage(begin.get());
    // Counted before any child starts: a child may report within its setState.
    pendingChildStates[state] = children.size();
    const CRefSnapshot<BaseNode> held(children);
    for (u32 i = 0; i < held.size(); ++i) {
        if (held[i] && held[i]->parent == this)
            held[i]->setState(state, resolver, CStringId());
    }
}

void BaseNode::setState(CStringId state, StateResolver resolver, CStringId reported)
{
    if (state.isEmpty())
        return;
    if (reported.isEmpty())
        reported = state;
    // The States' messages run this node's handlers: a removal meanwhile
    // waits for the end of this call.
    const CCallbackScope scope(this);

    const auto found = states.find(state);
    if (found != states.end()) {
        State* entered = found->second;
        const CKeepAlive heldEntered(entered);
        if (currentState) {
            // Stopped while still current: its 67 (interrupted) is reported up.
            State* old = currentState;
            const CKeepAlive heldOld(old);
            old->stop(false);
            currentState = nullptr;
        }
        // A handler of the old State's end may have taken the states away.
        if (entered->getOwner() != this)
            return;
        currentState = entered;
        entered->start(getStateClock(), reported);
        return;
    }

    if (resolver) {
        const CStringId alternative = resolver(state);
        if (alternative == state) {
            CEngineLog::Instance().log("State resolver maps a state to itself", state.getString().c_str(), ELS_WARNING);
        } else if (!alternative.isEmpty()) {
            if (resolverDepth >= maxResolverDepth) {
                CEngineLog::Instance().log("State resolver chain too long; state reported missing",
                                           reported.getString().c_str(), ELS_WARNING);
            } else {
                ++resolverDepth;
                setState(alternative, resolver, reported);
                --resolverDepth;
                return;
            }
        }
    }
    reportStateEnd(reported, false);
}

void BaseNode::reportStateEnd(CStringId id, bool toSelf)
{
    if (toSelf) {
        CSharedRef<CEventNodeChildrenStateBegin> begin(new CEventNodeChildrenStateBegin(this, id));
        CSharedRef<CEventNodeChildrenStateEnded> ended(new CEventNodeChildrenStateEnded(this, id));
        handleMessage(begin.get());
        handleMessage(ended.get());
        return;
    }
    CSharedRef<CEventNodeStateMissing> missing(new CEventNodeStateMissing(this, id));
    CSharedRef<CEventNodeChildStateEnded> ended(new CEventNodeChildStateEnded(this, id));
    sendToParent(EDM_SELF, missing.get());
    sendToParent(EDM_SELF, ended.get());
}

bool BaseNode::onStateEnded(CEventStateEnded* msg)
{
    if (!msg || !msg->state || msg->state != currentState)
        return false;
    const CStringId next = msg->state->getNextState();
    const CKeepAlive self(this);
    const s32 heldBefore = getReferenceCount();

    CSharedRef<CEventNodeChildStateEnded> report(new CEventNodeChildStateEnded(this, msg->reportedId));
    const bool consumed = sendToParent(EDM_SELF, report.get());

    if (consumed || msg->interrupted || next.isEmpty() || !isStillHeldAfterReport(heldBefore))
        return false;
    if (stateChainDepth >= maxStateChainDepth) {
        // States that end at once and lead back to each other would recurse
        // without end: the chain stops here.
        CEngineLog::Instance().log("State chain stopped: NextState entered too often without time passing",
                                   next.getString().c_str(), ELS_WARNING);
        return false;
    }
    ++stateChainDepth;
    setState(next, nullptr, CStringId());
    --stateChainDepth;
    return false;
}

bool BaseNode::isStillHeldAfterReport(s32 heldBefore) const
{
    // The report's delivery holds the node through temporary references, so
    // the count alone cannot tell. A removal from the parent meanwhile is
    // pending until the delivery ends; a parent link still held means the
    // parent keeps the node; without one, nobody let go when the count has
    // not fallen.
    if (detachPending)
        return false;
    return parent != nullptr || getReferenceCount() >= heldBefore;
}

bool BaseNode::onChildStateEnded(CEventNodeChildStateEnded* msg)
{
    if (!msg || !msg->node || msg->node->parent != this)
        return false;
    const auto found = pendingChildStates.find(msg->stateId);
    if (found == pendingChildStates.end() || found->second == 0)
        return false;
    if (--found->second > 0)
        return false;
    CSharedRef<CEventNodeChildrenStateEnded> done(new CEventNodeChildrenStateEnded(this, msg->stateId));
    if (!handleMessage(done.get()))
        sendToParent(EDM_SELF, done.get());
    return false;
}

State* BaseNode::findState(CStringId stateName) const
{
    const auto found = states.find(stateName);
    return found != states.end() ? found->second : nullptr;
}

void BaseNode::stopState(CStringId stateName, bool jump)
{
    if (State* state = findState(stateName)) {
        const CKeepAlive held(state);
        state->stop(jump);
    }
}

void BaseNode::stopAllStates(bool jump)
{
    if (states.empty())
        return;
    // Stopping runs handlers, which may change the map.
    std::vector<State*> inMapOrder;
    inMapOrder.reserve(states.size());
    for (const auto& entry : states)
        inMapOrder.push_back(entry.second);
    const CRefSnapshot<State> held(inMapOrder);
    for (u32 i = 0; i < held.size(); ++i) {
        if (held[i] && held[i]->getOwner() == this)
            held[i]->stop(jump);
    }
}

bool BaseNode::addState(State* state)
{
    if (!state || states.count(state->getName()) > 0)
        return false;
    state->grab();
    states.emplace(state->getName(), state);
    stateOrder.push_back(state);
    state->setOwner(this);
    return true;
}

CTimersManager* BaseNode::getStateClock() const
{
    if (scene) {
        for (const BaseNode* up = this; up; up = up->parent) {
            if (CTimersManager* own = up->getOwnTimersManager())
                return own;
        }
    }
    for (const BaseNode* up = this; up; up = up->parent) {
        if (up->stateClock)
            return up->stateClock;
    }
    return nullptr;
}

void BaseNode::clearStates()
{
    // Emptied before the drops: a State's destructor finds no map to change.
    std::map<CStringId, State*> taken;
    taken.swap(states);
    stateOrder.clear();
    defaultState = CStringId();
    currentState = nullptr;
    for (auto& entry : taken) {
        entry.second->setOwner(nullptr);
        entry.second->drop();
    }
}

void BaseNode::enterDefaultState()
{
    setState(defaultState, nullptr, CStringId());
}

void BaseNode::cloneStatesTo(BaseNode* target) const
{
    for (u32 i = 0; i < stateOrder.size(); ++i) {
        State* copy = stateOrder[i]->clone(target, target->sceneManager);
        target->addState(copy);
        copy->drop();
    }
    target->defaultState = defaultState;
    if (!defaultState.isEmpty())
        target->enterDefaultState();
}

void BaseNode::releaseStates()
{
    // A dying node's States must not run on with animators pointing at it:
    // each lets go of the node first (so its 67 reaches nobody and its
    // animators lose their target), then it is stopped and dropped.
    std::map<CStringId, State*> taken;
    taken.swap(states);
    stateOrder.clear();
    defaultState = CStringId();
    currentState = nullptr;
    for (auto& entry : taken) {
        State* state = entry.second;
        state->setOwner(nullptr);
        state->stop(false);
        state->drop();
    }
}

} // namespace corvado
