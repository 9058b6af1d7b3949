#pragma once
// Turns class names from scene documents into objects: node creators and
// animator creators, each keyed by the exact, case-sensitive class name. The
// first registration of a name stays in force, so a game class cannot take
// over an engine name. Process-wide singleton, not counted, deleted at exit.
// Main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CSingleton.h"

#include <map>
#include <vector>

namespace corvado {

class Base;
class IMessageBoxBuilder;

class CNodeFactory {
public:
    // A new node of one class with key, no parent and no SceneManager; the
    // caller owns its one reference.
    using NodeCreator = BaseNode* (*)(const CContentKey& key);
    // A new animator of one class; the caller owns its one reference.
    using AnimatorCreator = Base* (*)();

    static CNodeFactory& Instance() { return CSingleton<CNodeFactory>::Instance(); }

    // Registers core's node classes and the animators.
    CNodeFactory();
    virtual ~CNodeFactory();
    CNodeFactory(const CNodeFactory&) = delete;
    CNodeFactory& operator=(const CNodeFactory&) = delete;

    // False, nothing changed, when the name is registered already or the
    // creator is null.
    bool registerNodeCreator(const core::stringw& className, NodeCreator creator);
    bool registerAnimatorCreator(const core::stringw& className, AnimatorCreator creator);

    // Registers Node under its staticClassName.
    template <class Node>
    bool registerNodeClass()
    {
        return registerNodeCreator(Node::staticClassName(), &createNodeOf<Node>);
    }

    // What the name's creator makes; null for a name nobody registered.
    BaseNode* createNode(const core::stringw& className, const CContentKey& key) const;
    // Every registered node class name, in name order.
    std::vector<core::stringw> getNodeClassNames() const;
    // The key is accepted for symmetry; the engine's creators do not use it.
    Base* createAnimator(const core::stringw& className, const CContentKey& key) const;

    // The builder the device gives the scene managers it makes (held here;
    // null until the widgets set theirs).
    void setMessageBoxBuilder(IMessageBoxBuilder* builder);
    IMessageBoxBuilder* getMessageBoxBuilder() const { return messageBoxBuilder; }

    template <class Node>
    static BaseNode* createNodeOf(const CContentKey& key)
    {
        return new Node(key, nullptr, nullptr);
    }

private:
    std::map<core::stringw, NodeCreator> nodeCreators;
    std::map<core::stringw, AnimatorCreator> animatorCreators;
    IMessageBoxBuilder* messageBoxBuilder;
};

} // namespace corvado
