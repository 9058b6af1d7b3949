#pragma once
// Scene documents: XML trees of "SceneNode" elements. Each element names its
// node class ("ClassOverride" tried before "Type"), holds the node's
// non-default "Properties", optionally its "States", and its child nodes.
// Reading builds the tree through the node factory; writing puts a tree back.
// The 'snod' content processor calls these. Main thread only.
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/Types.h"

namespace corvado {

class BaseNode;
class CContentKey;
class CNodeFactory;
class IContentResolver;
class IXMLReader;
class IXMLWriter;

// Deepest nesting of "SceneNode" elements a document may have (the root is
// level 1); deeper documents are refused when read and trees are refused when
// written.
constexpr u32 maxSceneNodeDepth = maxXmlNesting;

// The document's first "SceneNode" element, as a new node tree. The root gets
// key; every node inside gets key's manager and the empty name. resolver turns
// content names inside property values into content (may be null); factory
// null: the process's CNodeFactory. Null (logged) without a reader, without a
// "SceneNode" element, for a root class nobody registered, and for a document
// that is truncated, nested too deeply or holds unreadable properties or
// states: nothing half-built is returned. The caller drops the result.
BaseNode* loadSceneDocument(IXMLReader* reader, const CContentKey& key, IContentResolver* resolver = nullptr,
                            CNodeFactory* factory = nullptr);

// Reads one node's content into node: the reader stands on the node's own
// "SceneNode" element (a self-closing one has no content). Loading replaces
// the node's children and states; its properties are those of the element
// applied over the ones it had. A child whose class nobody registered is
// skipped with its whole element (logged). Then onLoaded runs. Default states
// are not entered. depth is the element's nesting level (the root is 1).
// False (logged) for a malformed element, as for loadSceneDocument; node then
// has no children and no states, and onLoaded has not run.
bool loadNodeFromXml(BaseNode* node, IXMLReader* reader, IContentResolver* resolver = nullptr,
                     CNodeFactory* factory = nullptr, u32 depth = 1);

// Reads a "States" element (the reader stands on it) into node: a "State"
// element per state ("Name", optional "NextState", its animators read by the
// State) and an optional "Properties" element whose "DefaultState" names the
// state the node enters when it joins a scene. The states replace node's old
// ones, in document order; of two states of one name the first stays. The
// default state is not entered here. False (logged), node's states
// unchanged, for a truncated or unreadable element.
bool loadNodeStates(BaseNode* node, IXMLReader* reader, IContentResolver* resolver = nullptr);

// The XML header, then root's tree. False for a null writer or root, a tree
// nested too deeply or a failed write.
bool saveSceneDocument(IXMLWriter* writer, const BaseNode* root);

// node's "SceneNode" element with "Type" (never "ClassOverride"), a
// "Properties" element only when some property differs from its default, a
// "States" element only when the node has states or a default state, then
// each listed child.
// An internal node writes nothing (true). False for a null node or writer, a
// subtree nested deeper than maxSceneNodeDepth (depth counts from 1) or a
// failed write.
bool saveNodeToXml(const BaseNode* node, IXMLWriter* writer, u32 depth = 1);

// The "States" element of node: a "Properties" element holding "DefaultState"
// when one is set, then every state in ascending name id, so that the written
// order depends on the names alone, not on the order the states came in.
bool saveNodeStates(const BaseNode* node, IXMLWriter* writer);

} // namespace corvado
