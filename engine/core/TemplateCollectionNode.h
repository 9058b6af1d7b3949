#pragma once
// The root of a template document: each child is one template, filed under the
// child's name, whose children and states are copied into controls, dialogs and
// game pieces. Shared content (one cached collection for every caller); the
// SceneManager holds the current one. Main thread only.
#include "engine/core/BaseNode.h"

#include <map>

namespace corvado {

class TemplateCollectionNode
    : public TNodeClass<TemplateCollectionNode, BaseNode, ENT_TEMPLATE_COLLECTION_NODE> {
public:
    static const wchar_t* staticClassName() { return L"TemplateCollectionNode"; }

    TemplateCollectionNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);
    ~TemplateCollectionNode() override;

    // Files every child under its name, in child order; a name taken already
    // (by an earlier child or an added template) stays with the earlier one.
    // Entries of children filed by an earlier call are dropped first, so a
    // reload leaves no stale templates; added templates stay.
    void onLoaded() override;

    // Files node under its name without making it a child. False for null and
    // when the name is taken.
    bool addTemplate(BaseNode* node);
    // Null when no template has that name. Not grabbed: it lives as long as
    // the collection holds it.
    BaseNode* findTemplate(CStringId templateName) const;
    // Stops the states of target's children and of target, empties target of
    // children and states, then copies the template's children and states into
    // it and enters the template's DefaultState there. templateName -1 leaves
    // target empty (true). False for a null target, an unknown name (target
    // then empty) and a target inside the template itself (target unchanged).
    bool instantiate(CStringId templateName, BaseNode* target);
    // Releases every template and empties the map.
    void clear();

    u32 getTemplateCount() const { return static_cast<u32>(templates.size()); }

private:
    struct STemplate {
        BaseNode* node;   // one reference
        bool fromChild;   // filed by onLoaded rather than addTemplate
    };
    bool file(BaseNode* node, bool fromChild);

    std::map<CStringId, STemplate> templates;
};

} // namespace corvado
