#include "engine/core/SceneDocument.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/State.h"

#include <algorithm>
#include <vector>

namespace corvado {

namespace {

const core::stringw& sceneNodeElement()
{
    static const core::stringw name(L"SceneNode");
    return name;
}

const core::stringw& typeAttribute()
{
    static const core::stringw name(L"Type");
    return name;
}

const core::stringw& propertiesElement()
{
    static const core::stringw name(L"Properties");
    return name;
}

const core::stringw& statesElement()
{
    static const core::stringw name(L"States");
    return name;
}

const core::stringw& stateElement()
{
    static const core::stringw name(L"State");
    return name;
}

const core::stringw& nameAttribute()
{
    static const core::stringw name(L"Name");
    return name;
}

const core::stringw& nextStateAttribute()
{
    static const core::stringw name(L"NextState");
    return name;
}

const core::stringw& classOverrideAttribute()
{
    static const core::stringw name(L"ClassOverride");
    return name;
}

const c8* const defaultStateKey = "DefaultState";

void logError(const c8* text, const core::stringw& subject)
{
    CEngineLog::Instance().log(text, narrowText(subject).c_str(), ELS_ERROR);
}

void logTruncated(const core::stringw& element)
{
    logError("Scene document ends inside an element", element);
}

void logTooDeep(const core::stringw& element)
{
    logError("Scene document nested too deeply", element);
}

// Everything handed down while a document is read.
struct SReadContext {
    IXMLReader* reader;
    IContentResolver* resolver;
    CNodeFactory* factory;
    // The key of every node below the root: the document's manager, no name.
    CContentKey childKey;
    // The document's own key, for messages.
    CContentKey document;
};

// Why a walk stopped before its element's end, logged; false.
bool logUnfinished(const CXmlChildWalk& walk, const core::stringw& element)
{
    if (walk.isTooDeep())
        logTooDeep(element);
    else
        logTruncated(element);
    return false;
}

// The node a "SceneNode" element names: its ClassOverride when that class is
// known, else its Type. Null when neither is. unknownOverride: the
// ClassOverride when one was given and nobody registered it, else empty.
BaseNode* createNamedNode(IXMLReader* reader, CNodeFactory& factory, const CContentKey& key,
                          core::stringw& unknownOverride)
{
    unknownOverride = core::stringw();
    const core::stringw& classOverride = reader->getAttributeValue(classOverrideAttribute());
    if (!classOverride.empty()) {
        if (BaseNode* made = factory.createNode(classOverride, key))
            return made;
        unknownOverride = classOverride;
    }
    return factory.createNode(reader->getAttributeValue(typeAttribute()), key);
}

// Once the node is read (its name is known): a class that the document asked
// for and did not get is an error, although the node stands as its Type.
void reportUnknownOverride(const BaseNode* node, const core::stringw& unknownOverride, const CContentKey& document)
{
    if (unknownOverride.empty())
        return;
    core::stringc hint = node->getName().getString() + ": " + narrowText(unknownOverride);
    if (!document.getName().empty()) {
        hint += " (";
        hint += document.getName();
        hint += ")";
    }
    CEngineLog::Instance().log("Unknown ClassOverride, the node is made as its Type", hint.c_str(), ELS_ERROR);
}

// The class a "SceneNode" element asks for, for messages.
core::stringw requestedClass(IXMLReader* reader)
{
    const core::stringw& type = reader->getAttributeValue(typeAttribute());
    return type.empty() ? reader->getAttributeValue(classOverrideAttribute()) : type;
}

bool readProperties(BaseNode* node, const SReadContext& context)
{
    CSharedRef<CProperties> bag(new CProperties(context.resolver));
    if (!bag->readXml(context.reader)) {
        logError("Could not read the properties of a scene node", node->getTypeName());
        return false;
    }
    // The class's own version, so that a derived class's keys are taken too.
    node->setProperties(bag.get());
    return true;
}

// One "State" element, appended to parsed unless a state of its name is
// there already (the first one stays).
bool readState(BaseNode* node, IXMLReader* reader, IContentResolver* resolver, std::vector<CSharedRef<State>>& parsed)
{
    const CStringId stateName(narrowText(reader->getAttributeValue(nameAttribute())));
    CSharedRef<State> state(new State(stateName));
    state->setNextState(CStringId(narrowText(reader->getAttributeValue(nextStateAttribute()))));
    if (!state->readXml(reader, node->getSceneManager(), node, resolver))
        return false;
    for (const CSharedRef<State>& earlier : parsed)
        if (earlier->getName() == stateName)
            return true;
    parsed.push_back(state);
    return true;
}

bool readNode(BaseNode* node, const SReadContext& context, u32 depth);

bool readChild(BaseNode* parent, const SReadContext& context, u32 depth)
{
    IXMLReader* reader = context.reader;
    if (depth > maxSceneNodeDepth) {
        logTooDeep(sceneNodeElement());
        return false;
    }
    core::stringw unknownOverride;
    CSharedRef<BaseNode> child(createNamedNode(reader, *context.factory, context.childKey, unknownOverride));
    if (!child) {
        // Its content belongs to no node here: the parent's walk passes it
        // over, which keeps its properties and children off the parent.
        CEngineLog::Instance().log("Unknown scene node class, element skipped",
                                   narrowText(requestedClass(reader)).c_str(), ELS_WARNING);
        return true;
    }
    // Attached before it reads its own content; the parent holds it from here.
    parent->addChild(child.get());
    if (!readNode(child.get(), context, depth))
        return false;
    reportUnknownOverride(child.get(), unknownOverride, context.document);
    return true;
}

// loadNodeFromXml after its checks: the reader stands on node's element.
bool readNode(BaseNode* node, const SReadContext& context, u32 depth)
{
    IXMLReader* reader = context.reader;
    node->removeAllChildren();
    node->clearStates();

    bool ok = true;
    CXmlChildWalk children(reader, depth, sceneNodeElement().c_str());
    while (ok && children.next()) {
        const core::stringw& element = reader->getNodeName();
        if (element == sceneNodeElement())
            ok = readChild(node, context, children.getChildDepth());
        else if (element == propertiesElement())
            ok = readProperties(node, context);
        else if (element == statesElement())
            ok = loadNodeStates(node, reader, context.resolver);
    }
    if (ok && !children.isComplete())
        ok = logUnfinished(children, sceneNodeElement());
    if (!ok) {
        // Nothing half-read stays behind.
        node->removeAllChildren();
        node->clearStates();
        return false;
    }
    node->onLoaded();
    return true;
}

bool writeProperties(const BaseNode* node, IXMLWriter* writer)
{
    CSharedRef<CProperties> bag(new CProperties());
    node->getProperties(bag.get());
    return bag->getCount() == 0 || bag->writeXml(writer);
}

} // namespace

BaseNode* loadSceneDocument(IXMLReader* reader, const CContentKey& key, IContentResolver* resolver,
                            CNodeFactory* factory)
{
    if (!reader) {
        CEngineLog::Instance().log("No reader for scene document", key.getName().c_str(), ELS_ERROR);
        return nullptr;
    }
    CNodeFactory& nodes = factory ? *factory : CNodeFactory::Instance();
    if (!moveToRootElement(reader, sceneNodeElement().c_str())) {
        CEngineLog::Instance().log("No scene node in document", key.getName().c_str(), ELS_ERROR);
        return nullptr;
    }
    core::stringw unknownOverride;
    CSharedRef<BaseNode> root(createNamedNode(reader, nodes, key, unknownOverride));
    if (!root) {
        CEngineLog::Instance().log("Unknown class of scene document root", narrowText(requestedClass(reader)).c_str(),
                                   ELS_ERROR);
        return nullptr;
    }
    if (!loadNodeFromXml(root.get(), reader, resolver, &nodes, 1))
        return nullptr;
    reportUnknownOverride(root.get(), unknownOverride, key);
    return root.release();
}

bool loadNodeFromXml(BaseNode* node, IXMLReader* reader, IContentResolver* resolver, CNodeFactory* factory,
                     u32 depth)
{
    if (!node || !reader)
        return false;
    if (depth > maxSceneNodeDepth) {
        logTooDeep(sceneNodeElement());
        return false;
    }
    const SReadContext context{reader, resolver, factory ? factory : &CNodeFactory::Instance(),
                               CContentKey(node->getContentKey().manager, core::stringc()), node->getContentKey()};
    // Held for the read: onLoaded and property setters run node code.
    const CSharedRef<BaseNode> held = CSharedRef<BaseNode>::share(node);
    return readNode(node, context, depth);
}

bool loadNodeStates(BaseNode* node, IXMLReader* reader, IContentResolver* resolver)
{
    if (!node || !reader)
        return false;
    // Built aside and handed to the node only when the whole element was read.
    std::vector<CSharedRef<State>> parsed;
    CStringId defaultState;
    // The "States" element sits below the node's own.
    CXmlChildWalk children(reader, 1, statesElement().c_str());
    while (children.next()) {
        const core::stringw& element = reader->getNodeName();
        if (element == stateElement()) {
            if (!readState(node, reader, resolver, parsed))
                return false;
        } else if (element == propertiesElement()) {
            CSharedRef<CProperties> bag(new CProperties(resolver));
            if (!bag->readXml(reader)) {
                logError("Could not read the properties of scene node states", node->getTypeName());
                return false;
            }
            if (bag->indexOf(defaultStateKey) >= 0)
                defaultState = CStringId(bag->getString(defaultStateKey));
        }
    }
    if (!children.isComplete())
        return logUnfinished(children, statesElement());

    node->clearStates();
    for (const CSharedRef<State>& state : parsed)
        node->addState(state.get());
    // Known from here on, not entered: that happens when the node joins a scene.
    node->setDefaultState(defaultState);
    return true;
}

bool saveSceneDocument(IXMLWriter* writer, const BaseNode* root)
{
    if (!writer || !root)
        return false;
    writer->writeXMLHeader();
    return saveNodeToXml(root, writer, 1);
}

bool saveNodeToXml(const BaseNode* node, IXMLWriter* writer, u32 depth)
{
    if (!node || !writer)
        return false;
    if (node->isInternal())
        return true;
    if (depth > maxSceneNodeDepth) {
        logError("Scene node tree nested too deeply to save", node->getTypeName());
        return false;
    }
    writer->writeElement(sceneNodeElement().c_str(), false, typeAttribute().c_str(), node->getTypeName());
    writer->writeLineBreak();
    if (!writeProperties(node, writer))
        return false;
    if ((node->getStateCount() > 0 || !node->getDefaultState().isEmpty()) && !saveNodeStates(node, writer))
        return false;
    for (u32 i = 0; i < node->getChildCount(); ++i) {
        const BaseNode* child = node->getChild(i);
        if (child && !saveNodeToXml(child, writer, depth + 1))
            return false;
    }
    writer->writeClosingTag(sceneNodeElement().c_str());
    writer->writeLineBreak();
    return writer->isOk();
}

bool saveNodeStates(const BaseNode* node, IXMLWriter* writer)
{
    if (!node || !writer)
        return false;
    writer->writeElement(statesElement().c_str(), false);
    writer->writeLineBreak();
    const CStringId defaultState = node->getDefaultState();
    if (!defaultState.isEmpty()) {
        CSharedRef<CProperties> bag(new CProperties());
        bag->addString(defaultStateKey, defaultState.getString());
        if (!bag->writeXml(writer))
            return false;
    }
    // In ascending name id (the order in which the process first met the
    // names), whatever order the states came in.
    std::vector<const State*> ordered;
    for (u32 i = 0; i < node->getStateCount(); ++i)
        if (const State* state = node->getStateAt(i))
            ordered.push_back(state);
    std::sort(ordered.begin(), ordered.end(),
              [](const State* a, const State* b) { return a->getName() < b->getName(); });
    for (const State* state : ordered)
        if (!state->writeXml(writer))
            return false;
    writer->writeClosingTag(statesElement().c_str());
    writer->writeLineBreak();
    return writer->isOk();
}

} // namespace corvado
