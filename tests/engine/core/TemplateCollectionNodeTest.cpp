/*
 * Covers a collection node whose direct children serve as templates looked up by name, and
 * instantiate, which replaces a target's children with copies of a template's children and takes
 * over its states. The lookup map is built by onLoaded: loading a document takes care of that,
 * while tests that add children by hand call it themselves. addTemplate puts further nodes into
 * the same map without making them children. The map holds references of its own, so several tests
 * count references to show who still keeps a node.
 */
#include "engine/core/TemplateCollectionNode.h"

#include "ProbeAnimator.h"
#include "PropertyXmlSupport.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/SceneDocument.h"
#include "engine/core/State.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvado;
using namespace corvado::fakes;

namespace {

using NodeRef = CSharedRef<BaseNode>;
using CollectionRef = CSharedRef<TemplateCollectionNode>;

// A parent keeps its own reference to the new node, so callers that only want a child in place may
// drop the returned one. A null name leaves the node unnamed.
NodeRef makeCollectionNode(const char* name, BaseNode* parent = nullptr)
{
    NodeRef made(new BaseNode(CContentKey(), parent));
    if (name)
        made->setName(CStringId(name));
    return made;
}

std::string collectionNameOf(const BaseNode* node)
{
    return node ? node->getName().getString().c_str() : "(null)";
}

// Names come in child order, so comparing the result checks the order as well as the set of
// children.
std::vector<std::string> collectionChildNames(const BaseNode* node)
{
    std::vector<std::string> names;
    for (u32 i = 0; i < node->getChildCount(); ++i)
        names.push_back(collectionNameOf(node->getChild(i)));
    return names;
}

// A collection with templates "Button" (children "Face", "Label"), a second
// "Button" (child "Other") and "Frame" (child "Border"), read from a document.
CollectionRef loadCollection()
{
    CSharedRef<IXMLReader> reader = xmlReaderFor(
        "<SceneNode Type=\"TemplateCollectionNode\">"
        "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Button\"/></Properties>"
        "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Face\"/></Properties></SceneNode>"
        "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Label\"/></Properties></SceneNode>"
        "</SceneNode>"
        "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Button\"/></Properties>"
        "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Other\"/></Properties></SceneNode>"
        "</SceneNode>"
        "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Frame\"/></Properties>"
        "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Border\"/></Properties></SceneNode>"
        "</SceneNode>"
        "</SceneNode>");
    BaseNode* root = loadSceneDocument(reader.get(), CContentKey(nullptr, "scenes/TemplateCollection.qscn"));
    // A failure here does not stop the function. A null root passes through the cast and gives an
    // empty reference, which is why callers assert on the result before using it.
    EXPECT_NE(nullptr, nodeCast<TemplateCollectionNode>(root));
    return CollectionRef(static_cast<TemplateCollectionNode*>(root));
}

} // namespace

TEST(TemplateCollectionNode, IsAFactoryClassOfSharedContent)
{
    NodeRef made(CNodeFactory::Instance().createNode(L"TemplateCollectionNode", CContentKey()));
    ASSERT_TRUE(made);
    EXPECT_EQ(ENT_TEMPLATE_COLLECTION_NODE, made->getType());
    EXPECT_TRUE(made->isKindOf(ENT_BASE_NODE));
    // The class derives from the base node directly and not by way of the control node.
    EXPECT_FALSE(made->isKindOf(ENT_CONTROL_NODE));
    EXPECT_EQ(std::wstring(L"TemplateCollectionNode"), made->getTypeName());
    EXPECT_EQ(u32(ECF_SHARED), made->getContentFlags());
}

TEST(TemplateCollectionNode, LoadedChildrenAreTheTemplatesAndTheFirstOfANameStays)
{
    const CollectionRef collection = loadCollection();
    ASSERT_TRUE(collection);
    // Three children but two distinct names. The second Button remains child 1 without an entry in
    // the map, so Frame is found at index 2.
    EXPECT_EQ(2u, collection->getTemplateCount());
    EXPECT_EQ(collection->getChild(0), collection->findTemplate(CStringId("Button")));
    EXPECT_EQ(collection->getChild(2), collection->findTemplate(CStringId("Frame")));
    EXPECT_EQ(nullptr, collection->findTemplate(CStringId("Missing")));
    // The map holds a reference besides the parent's; the second Button none.
    EXPECT_EQ(2, collection->getChild(0)->getReferenceCount());
    EXPECT_EQ(1, collection->getChild(1)->getReferenceCount());
}

TEST(TemplateCollectionNode, AChildWithoutANameIsFoundOnlyByTheEmptyName)
{
    CollectionRef collection(new TemplateCollectionNode(CContentKey(), nullptr, nullptr));
    NodeRef unnamed = makeCollectionNode(nullptr, collection.get());
    NodeRef second = makeCollectionNode(nullptr, collection.get());
    // Builds the map from the children added by hand above.
    collection->onLoaded();
    // Both unnamed children fall under the empty name. As with any repeated name, the first one
    // keeps the entry, hence a count of 1.
    EXPECT_EQ(unnamed.get(), collection->findTemplate(CStringId()));
    EXPECT_EQ(nullptr, collection->findTemplate(CStringId("Unnamed")));
    EXPECT_EQ(1u, collection->getTemplateCount());
}

TEST(TemplateCollectionNode, InstantiateCopiesTheTemplatesChildrenOnly)
{
    const CollectionRef collection = loadCollection();
    ASSERT_TRUE(collection);
    NodeRef target = makeCollectionNode("MyButton");
    // Something for instantiate to remove: if the old children were kept, Previous would show up
    // in the list below.
    makeCollectionNode("Previous", target.get());

    ASSERT_TRUE(collection->instantiate(CStringId("Button"), target.get()));
    // The template's root is not copied as a node; its children hang directly under the target,
    // which keeps its own name.
    EXPECT_EQ((std::vector<std::string>{"Face", "Label"}), collectionChildNames(target.get()));
    // Copies, not the template's own children; the template itself stays whole.
    EXPECT_NE(collection->getChild(0)->getChild(0), target->getChild(0));
    EXPECT_EQ(2u, collection->getChild(0)->getChildCount());
    EXPECT_EQ("MyButton", collectionNameOf(target.get()));

    // A second time replaces the first copy.
    ASSERT_TRUE(collection->instantiate(CStringId("Button"), target.get()));
    EXPECT_EQ((std::vector<std::string>{"Face", "Label"}), collectionChildNames(target.get()));

    // Another template replaces it too.
    ASSERT_TRUE(collection->instantiate(CStringId("Frame"), target.get()));
    EXPECT_EQ((std::vector<std::string>{"Border"}), collectionChildNames(target.get()));
}

TEST(TemplateCollectionNode, InstantiateWithoutATemplateEmptiesTheTarget)
{
    const CollectionRef collection = loadCollection();
    ASSERT_TRUE(collection);
    // Asking for no template is a valid way to empty the target and succeeds. An unknown name
    // empties it as well but is reported as a failure.
    const struct {
        const char* name;
        bool result;
    } cases[] = {{nullptr, true}, {"Missing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(none)");
        NodeRef target = makeCollectionNode("Target");
        makeCollectionNode("Previous", target.get());
        EXPECT_EQ(c.result, collection->instantiate(c.name ? CStringId(c.name) : CStringId(), target.get()));
        EXPECT_EQ(0u, target->getChildCount());
    }
    // The template exists this time, so the refusal is due to the null target alone.
    EXPECT_FALSE(collection->instantiate(CStringId("Button"), nullptr));
}

TEST(TemplateCollectionNode, InstantiateIntoTheTemplateItselfIsRefused)
{
    const CollectionRef collection = loadCollection();
    ASSERT_TRUE(collection);
    // The refusals below are expected, so their log output is swallowed. The log is one shared
    // instance, and the sink has to be reset afterwards or it would silence later tests too.
    CEngineLog::Instance().setSink([](s32, const c8*, const c8*) {});
    BaseNode* button = collection->findTemplate(CStringId("Button"));
    // Emptying the target first, as instantiate does elsewhere, would here remove the very
    // children that are to be copied.
    EXPECT_FALSE(collection->instantiate(CStringId("Button"), button));
    // A node inside the template is refused too, since changing it would alter the source of the
    // copy.
    EXPECT_FALSE(collection->instantiate(CStringId("Button"), button->getChild(0)));
    CEngineLog::Instance().setSink(nullptr);
    EXPECT_EQ((std::vector<std::string>{"Face", "Label"}), collectionChildNames(button));
}

TEST(TemplateCollectionNode, AddedTemplatesAreFoundButNotCloned)
{
    const CollectionRef collection = loadCollection();
    ASSERT_TRUE(collection);
    NodeRef firework = makeCollectionNode("Firework");
    NodeRef secondButton = makeCollectionNode("Button");

    EXPECT_TRUE(collection->addTemplate(firework.get()));
    // The loaded child named Button already holds this entry, and adding does not replace it.
    EXPECT_FALSE(collection->addTemplate(secondButton.get()));
    EXPECT_FALSE(collection->addTemplate(nullptr));
    EXPECT_EQ(firework.get(), collection->findTemplate(CStringId("Firework")));
    EXPECT_EQ(nullptr, firework->getParent());
    // One reference is the test's and one the map's. The refused node below still has just the
    // test's.
    EXPECT_EQ(2, firework->getReferenceCount());
    EXPECT_EQ(1, secondButton->getReferenceCount());

    CSharedRef<IContent> copy(collection->clone());
    // clone hands back an IContent, so the pointer goes through BaseNode before nodeCast can check
    // its actual class.
    TemplateCollectionNode* cloned = nodeCast<TemplateCollectionNode>(static_cast<BaseNode*>(copy.get()));
    ASSERT_NE(nullptr, cloned);
    // Firework was never a child, so copying the children does not bring it along.
    EXPECT_EQ(nullptr, cloned->findTemplate(CStringId("Firework")));
    ASSERT_NE(nullptr, cloned->findTemplate(CStringId("Button")));
    // The clone's map must point at the clone's own children and not at those of the original.
    EXPECT_EQ(cloned->getChild(0), cloned->findTemplate(CStringId("Button")));
    EXPECT_EQ(collection->getContentKey().nameId, cloned->getContentKey().nameId);
}

TEST(TemplateCollectionNode, OnLoadedAgainDropsTheEntriesOfFormerChildren)
{
    const CollectionRef collection = loadCollection();
    ASSERT_TRUE(collection);
    NodeRef firework = makeCollectionNode("Firework");
    ASSERT_TRUE(collection->addTemplate(firework.get()));
    // findTemplate returns a borrowed pointer. share takes an additional reference, so the node
    // outlives its removal and its count can still be read.
    const NodeRef frame = NodeRef::share(collection->findTemplate(CStringId("Frame")));
    ASSERT_TRUE(frame);

    collection->removeChild(frame.get());
    makeCollectionNode("Dialog", collection.get());
    // Rebuilds the map: entries of children that are gone are dropped, new children are entered,
    // and nodes from addTemplate stay.
    collection->onLoaded();
    EXPECT_EQ(nullptr, collection->findTemplate(CStringId("Frame")));
    // Only the test's reference is left, so both the parent and the map have let go.
    EXPECT_EQ(1, frame->getReferenceCount());
    EXPECT_NE(nullptr, collection->findTemplate(CStringId("Dialog")));
    EXPECT_EQ(firework.get(), collection->findTemplate(CStringId("Firework")));

    // Reading a document into the collection again keeps no old template either.
    CSharedRef<IXMLReader> reader = xmlReaderFor(
        "<SceneNode Type=\"TemplateCollectionNode\"><SceneNode Type=\"BaseNode\">"
        "<Properties><string Name=\"Name\" Value=\"Fresh\"/></Properties></SceneNode></SceneNode>");
    // The reader is moved onto the SceneNode element before loadNodeFromXml reads into the
    // existing collection.
    ASSERT_TRUE(moveToElement(reader.get(), L"SceneNode"));
    ASSERT_TRUE(loadNodeFromXml(collection.get(), reader.get()));
    EXPECT_EQ(nullptr, collection->findTemplate(CStringId("Button")));
    EXPECT_EQ(nullptr, collection->findTemplate(CStringId("Dialog")));
    EXPECT_EQ(collection->getChild(0), collection->findTemplate(CStringId("Fresh")));
    EXPECT_EQ(firework.get(), collection->findTemplate(CStringId("Firework")));
    // Fresh from the new document and the added Firework.
    EXPECT_EQ(2u, collection->getTemplateCount());
}

TEST(TemplateCollectionNode, ClearAndDestructionReleaseEveryTemplate)
{
    NodeRef firework = makeCollectionNode("Firework");
    // Declared outside the block so that it outlives the collection and can be examined after its
    // destruction.
    NodeRef child;
    {
        CollectionRef collection(new TemplateCollectionNode(CContentKey(), nullptr, nullptr));
        child = makeCollectionNode("Child", collection.get());
        collection->onLoaded();
        collection->addTemplate(firework.get());
        // The three holders are the test, the parent and the map.
        EXPECT_EQ(3, child->getReferenceCount());

        // Empties the map but leaves the children in place: Child goes from 3 references to 2,
        // while Firework, which has no parent, goes from 2 to 1.
        collection->clear();
        EXPECT_EQ(0u, collection->getTemplateCount());
        EXPECT_EQ(1, firework->getReferenceCount());
        EXPECT_EQ(2, child->getReferenceCount());

        // Fills the map again so that the destructor has entries of both kinds to release.
        collection->onLoaded();
        collection->addTemplate(firework.get());
    }
    EXPECT_EQ(1, firework->getReferenceCount());
    EXPECT_EQ(1, child->getReferenceCount());
    // The surviving child must not keep a pointer to its destroyed parent.
    EXPECT_EQ(nullptr, child->getParent());
}

TEST(TemplateCollectionNode, InstantiateCopiesStatesAndEntersTheDefaultState)
{
    CSharedRef<IXMLReader> reader = xmlReaderFor(
        "<SceneNode Type=\"TemplateCollectionNode\"><SceneNode Type=\"BaseNode\">"
        "<Properties><string Name=\"Name\" Value=\"Blink\"/></Properties>"
        "<States><Properties><string Name=\"DefaultState\" Value=\"On\"/></Properties>"
        "<State Name=\"On\" NextState=\"Off\"/><State Name=\"Off\"/></States>"
        "<SceneNode Type=\"BaseNode\"/></SceneNode></SceneNode>");
    CollectionRef collection(
        static_cast<TemplateCollectionNode*>(loadSceneDocument(reader.get(), CContentKey(nullptr, "t.qscn"))));
    ASSERT_TRUE(collection);
    const BaseNode* blink = collection->findTemplate(CStringId("Blink"));
    ASSERT_NE(nullptr, blink);

    NodeRef target = makeCollectionNode("Target");
    ASSERT_TRUE(collection->instantiate(CStringId("Blink"), target.get()));
    ASSERT_EQ(2u, target->getStateCount());
    // States are copied for the target instead of shared, because each State has a single owner.
    EXPECT_NE(blink->getStateAt(0), target->getStateAt(0));
    EXPECT_EQ(target.get(), target->getStateAt(0)->getOwner());
    EXPECT_EQ(CStringId("On"), target->getDefaultState());
    // Entered at once: without a clock "On" ends there and then, and its
    // NextState "Off" follows.
    EXPECT_EQ(target->findState(CStringId("Off")), target->getCurrentState());
    EXPECT_EQ(1u, target->getChildCount());
    // Neither loading nor copying the template may start its own states; only the target enters
    // one.
    EXPECT_EQ(nullptr, blink->getCurrentState());
}

TEST(TemplateCollectionNode, InstantiateStopsTheTargetsRunningStatesFirst)
{
    ProbeAnimator::registerClass();
    CollectionRef collection(new TemplateCollectionNode(CContentKey(), nullptr, nullptr));
    // This template has neither children nor states, so whatever the target held before must be
    // gone at the end.
    makeCollectionNode("Empty", collection.get());
    collection->onLoaded();

    // Declared before the nodes, so it is destroyed after the test's references to them.
    CTimersManager clock;
    NodeRef target = makeCollectionNode("Target");
    target->setStateClock(&clock);
    NodeRef child = makeCollectionNode("Child", target.get());
    // Returns a reference to the State so that the test can still ask whether it runs once
    // instantiate has removed it from its node.
    const auto runningState = [](BaseNode* node) {
        CSharedRef<State> state(new State(CStringId("Run")));
        CSharedRef<Base> animator(new ProbeAnimator);
        state->addAnimator(animator.get());
        node->addState(state.get());
        node->setState(CStringId("Run"), nullptr);
        return state;
    };
    const CSharedRef<State> own = runningState(target.get());
    const CSharedRef<State> childs = runningState(child.get());
    // Both runs have to be open at this point, or the checks after instantiate would pass without
    // anything having been stopped.
    ASSERT_TRUE(own->isRunning());
    ASSERT_TRUE(childs->isRunning());

    ASSERT_TRUE(collection->instantiate(CStringId("Empty"), target.get()));
    EXPECT_FALSE(own->isRunning());
    // The child is itself removed by instantiate, so its run has to be stopped as well as the
    // target's own.
    EXPECT_FALSE(childs->isRunning());
    EXPECT_EQ(0u, target->getStateCount());
    EXPECT_EQ(0u, target->getChildCount());
}
