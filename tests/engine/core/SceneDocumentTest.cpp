/*
 * Checks that node trees are read from XML scene documents and written back by the same rules. A
 * test hands XML text to the fixture's load, then looks at the tree, at what the engine logged, or
 * at the text that save gives for it. The fixture's log sink gathers messages for the whole life
 * of a test, so they pile up until the test clears them. Two small node classes with a Score
 * property stand for game classes, and names left out of the factory serve as unknown ones.
 */
#include "engine/core/SceneDocument.h"

#include "ProbeAnimator.h"
#include "PropertyXmlSupport.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/State.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace corvado;
using namespace corvado::fakes;

namespace {

using NodeRef = CSharedRef<BaseNode>;

// A class with a property of its own, so that reading and writing must go
// through the class's own setProperties and getProperties.
class ScoreNode : public TNodeClass<ScoreNode, BaseNode, ENT_GAME + 40> {
public:
    static const wchar_t* staticClassName() { return L"ScoreNode"; }
    ScoreNode(const CContentKey& key, BaseNode* parent, SceneManager* manager)
        : TNodeClass(key, parent, manager), score(0), loadedCalls(0)
    {
    }
    void getProperties(CProperties* bag) const override
    {
        BaseNode::getProperties(bag);
        // Zero is the default and adds nothing to the bag; a node with nothing else set is then
        // saved without a Properties element.
        if (score != 0)
            bag->addInt("Score", score);
    }
    void setProperties(CProperties* bag) override
    {
        BaseNode::setProperties(bag);
        // A bag without the key leaves score as it was. Loading into a node that already has
        // values relies on this, as does a second Properties element that names only some of them.
        if (bag->indexOf("Score") >= 0)
            score = bag->getInt("Score");
    }
    void copyFrom(const BaseNode* source, SceneManager* manager) override
    {
        BaseNode::copyFrom(source, manager);
        if (const ScoreNode* other = nodeCast<ScoreNode>(source))
            score = other->score;
    }
    void onLoaded() override
    {
        ++loadedCalls;
        // Taken at the moment of the call: a count of 1 for Panel shows that Label was already
        // attached. Reading getChildCount after the load could not tell whether onLoaded ran
        // before or after the children.
        childrenAtLoad = getChildCount();
    }

    s32 score;
    int loadedCalls;
    u32 childrenAtLoad = 0;
};

// Adds only a type id and a name to ScoreNode. The type tells the tests which of the two classes
// was made, while nodeCast to ScoreNode still succeeds, so score can be read either way.
class BonusNode : public TNodeClass<BonusNode, ScoreNode, ENT_GAME + 41> {
public:
    static const wchar_t* staticClassName() { return L"BonusNode"; }
    using TNodeClass::TNodeClass;
};

class SceneDocument : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. Nodes are made by class name, so the names
    // must be known before a document is read. MissingNode, NoSuchNode and BonusNod must stay
    // unregistered, since tests count on their being unknown.
    static void SetUpTestSuite()
    {
        CNodeFactory::Instance().registerNodeClass<ScoreNode>();
        CNodeFactory::Instance().registerNodeClass<BonusNode>();
        ProbeAnimator::registerClass();
    }

    SceneDocument()
    {
        // Each message becomes one line of level, text and bracketed hint, such as "2 No reader
        // for scene document [...]". Setting the sink in the constructor has it in place before
        // the test body runs.
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            logLines.push_back(std::to_string(level) + " " + text + " [" + hint + "]");
        });
    }
    // The sink holds this fixture's address; left in place, the next message would be added to a
    // logLines that no longer exists.
    ~SceneDocument() override { CEngineLog::Instance().setSink(nullptr); }

    // The root arrives with one reference, which the returned NodeRef takes over; a refused
    // document gives an empty NodeRef. documentName becomes the name in the root's content key.
    NodeRef load(const std::string& text, const char* documentName = "menus/main.qscn")
    {
        CSharedRef<IXMLReader> reader = xmlReaderFor(text);
        return NodeRef(loadSceneDocument(reader.get(), CContentKey(nullptr, documentName)));
    }

    static std::string save(const BaseNode* root)
    {
        // Set from inside the lambda, which runs during writeXmlText. The check is an EXPECT
        // because ASSERT cannot be used in a function that returns a value; after a failed save
        // the text is still returned.
        bool saved = false;
        const std::string text = writeXmlText([&](IXMLWriter* writer) { saved = saveSceneDocument(writer, root); });
        EXPECT_TRUE(saved);
        return text;
    }

    bool logged(s32 level, const std::string& text) const
    {
        // Compares only the start of a line, so text may leave out the hint. The 2 added to the
        // size covers a one-digit level and the space: "Unknown scene node class" has 24
        // characters, so 26 are compared.
        for (const std::string& line : logLines)
            if (line.compare(0, text.size() + 2, std::to_string(level) + " " + text) == 0)
                return true;
        return false;
    }

    std::vector<std::string> logLines;
};

std::string documentNameOf(const BaseNode* node)
{
    // A null node gives "(null)" and a node without a name gives "", so a failed comparison shows
    // which of the two it was.
    return node ? node->getName().getString().c_str() : "(null)";
}

std::vector<std::string> documentChildNames(const BaseNode* node)
{
    std::vector<std::string> names;
    for (u32 i = 0; i < node->getChildCount(); ++i)
        names.push_back(documentNameOf(node->getChild(i)));
    return names;
}

// One line per node, indented by depth: class, then the written properties.
void describe(const BaseNode* node, std::string& out, int depth = 0)
{
    out.append(static_cast<size_t>(depth), ' ');
    out += narrowText(node->getTypeName()).c_str();
    CSharedRef<CProperties> bag(new CProperties());
    node->getProperties(bag.get());
    for (u32 i = 0; i < bag->getCount(); ++i)
        out += std::string(" ") + bag->getNameAt(i).c_str() + "=" + propertyToString(bag->getAt(i)).c_str();
    // By name: a saved document lists its states in name-id order, which
    // depends on the names the process met before.
    std::vector<std::string> states;
    for (u32 i = 0; i < node->getStateCount(); ++i) {
        const State* state = node->getStateAt(i);
        // The sample's Shown begins " state:Shown>Idle", then a slash and a count follow for each
        // animator list. Only counts are compared, so animators of different Value look alike
        // here; the round-trip test covers them by comparing the saved text.
        std::string text = std::string(" state:") + state->getName().getString().c_str() + ">" +
                           state->getNextState().getString().c_str();
        for (u32 list = 0; list < ESAL_COUNT; ++list)
            text += "/" + std::to_string(state->getAnimatorCount(static_cast<EStateAnimatorList>(list)));
        states.push_back(text);
    }
    std::sort(states.begin(), states.end());
    for (const std::string& text : states)
        out += text;
    if (!node->getDefaultState().isEmpty())
        out += std::string(" default:") + node->getDefaultState().getString().c_str();
    out += "\n";
    for (u32 i = 0; i < node->getChildCount(); ++i)
        describe(node->getChild(i), out, depth + 1);
}

std::string describe(const BaseNode* node)
{
    // A null node gives an empty text, so two failed loads would compare equal. The tests
    // therefore assert the loaded nodes first.
    std::string out;
    if (node)
        describe(node, out);
    return out;
}

// depth nested nodes, each a ScoreNode named by its level.
std::string nestedDocument(u32 depth)
{
    // The depth counts the root: 2 gives one unnamed BaseNode inside another. Two flat loops build
    // the text, so a depth of 20000 needs no recursion here.
    std::string text;
    for (u32 i = 0; i < depth; ++i)
        text += "<SceneNode Type=\"BaseNode\">";
    for (u32 i = 0; i < depth; ++i)
        text += "</SceneNode>";
    return text;
}

// Tests reach into this by index: child 0 is Panel with Label inside, child 1 has no name and
// closes itself, child 2 is Footer. Footer's States stand before its Properties, so the reader
// must take them in that order too. Its two states cover an element with content and a
// self-closing one. Moving a node here breaks those tests.
const char* const sampleDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SceneNode Type=\"BaseNode\">\n"
    "\t<Properties>\n"
    "\t\t<string Name=\"Name\" Value=\"Root\" />\n"
    "\t</Properties>\n"
    "\t<SceneNode Type=\"ScoreNode\">\n"
    "\t\t<Properties>\n"
    "\t\t\t<string Name=\"Name\" Value=\"Panel\" />\n"
    "\t\t\t<vector3d Name=\"Position\" Value=\"10;20;0.5\" />\n"
    "\t\t\t<int Name=\"Score\" Value=\"42\" />\n"
    "\t\t</Properties>\n"
    "\t\t<SceneNode Type=\"BaseNode\">\n"
    "\t\t\t<Properties><string Name=\"Name\" Value=\"Label\" /></Properties>\n"
    "\t\t</SceneNode>\n"
    "\t</SceneNode>\n"
    "\t<SceneNode Type=\"BaseNode\" />\n"
    "\t<SceneNode Type=\"BaseNode\">\n"
    "\t\t<States>\n"
    "\t\t\t<Properties><string Name=\"DefaultState\" Value=\"Shown\" /></Properties>\n"
    "\t\t\t<State Name=\"Shown\" NextState=\"Idle\">\n"
    "\t\t\t\t<Animator Type=\"ProbeAnimator\" Name=\"Fade\" Value=\"in\" />\n"
    "\t\t\t\t<StartAnimator Type=\"ProbeAnimator\" Value=\"start\"></StartAnimator>\n"
    "\t\t\t</State>\n"
    "\t\t\t<State Name=\"Idle\" />\n"
    "\t\t</States>\n"
    "\t\t<Properties>\n"
    "\t\t\t<string Name=\"Name\" Value=\"Footer\" />\n"
    "\t\t\t<bool Name=\"Visible\" Value=\"false\" />\n"
    "\t\t\t<color Name=\"TintColor\" Value=\"80ff0000\" />\n"
    "\t\t</Properties>\n"
    "\t</SceneNode>\n"
    "</SceneNode>\n";

} // namespace

// ---- Reading -----------------------------------------------------------------

TEST_F(SceneDocument, LoadsNestedNodesPropertiesAndASelfClosingSibling)
{
    const NodeRef root = load(sampleDocument);
    ASSERT_TRUE(root);
    // The loader keeps no reference of its own: the single one belongs to root, which frees the
    // tree when the test ends.
    EXPECT_EQ(1, root->getReferenceCount());
    EXPECT_EQ("Root", documentNameOf(root.get()));
    EXPECT_EQ((std::vector<std::string>{"Panel", "", "Footer"}), documentChildNames(root.get()));

    const ScoreNode* panel = nodeCast<ScoreNode>(root->getChild(0));
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(42, panel->score);
    EXPECT_EQ(core::vector3df(10.f, 20.f, 0.5f), panel->getPosition());
    EXPECT_EQ((std::vector<std::string>{"Label"}), documentChildNames(panel));
    // onLoaded runs once, after the children are read.
    EXPECT_EQ(1, panel->loadedCalls);
    EXPECT_EQ(1u, panel->childrenAtLoad);

    // The self-closing node is empty; the node after it is its sibling.
    EXPECT_EQ(0u, root->getChild(1)->getChildCount());
    const BaseNode* footer = root->getChild(2);
    EXPECT_FALSE(footer->isVisible());
    EXPECT_EQ(video::SColor(0x80ff0000), footer->getTintColor());

    // The root has the document's key; the nodes inside its manager and no name.
    EXPECT_EQ("menus/main.qscn", std::string(root->getContentKey().getName().c_str()));
    EXPECT_EQ(-1, panel->getContentKey().nameId);
    EXPECT_EQ(-1, panel->getChild(0)->getContentKey().nameId);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(SceneDocument, ClassOverrideIsTriedBeforeType)
{
    // The override wins wherever it stands among the attributes. An empty or unknown one falls
    // back to Type, and beside a known one Type may be unknown or absent.
    const struct {
        const char* attributes;
        s32 expectedType;
    } cases[] = {
        {"ClassOverride=\"BonusNode\" Type=\"ScoreNode\"", BonusNode::typeId},
        {"Type=\"ScoreNode\" ClassOverride=\"BonusNode\"", BonusNode::typeId},
        {"ClassOverride=\"\" Type=\"ScoreNode\"", ScoreNode::typeId},
        {"ClassOverride=\"NoSuchNode\" Type=\"ScoreNode\"", ScoreNode::typeId},
        {"ClassOverride=\"BonusNode\" Type=\"NoSuchNode\"", BonusNode::typeId},
        {"ClassOverride=\"BonusNode\"", BonusNode::typeId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::string element = std::string("<SceneNode ") + c.attributes + ">" +
                                    "<Properties><int Name=\"Score\" Value=\"7\" /></Properties></SceneNode>";
        // As the root and as a child.
        const NodeRef root = load(element);
        ASSERT_TRUE(root);
        EXPECT_EQ(c.expectedType, root->getType());
        const NodeRef parent = load("<SceneNode Type=\"BaseNode\">" + element + "</SceneNode>");
        ASSERT_TRUE(parent);
        ASSERT_EQ(1u, parent->getChildCount());
        EXPECT_EQ(c.expectedType, parent->getChild(0)->getType());
        EXPECT_EQ(7, nodeCast<ScoreNode>(parent->getChild(0))->score);
    }
}

// A ClassOverride spelt wrong gives a node of the Type, which behaves as
// nothing the document meant: an error naming the node and the class.
TEST_F(SceneDocument, AnUnknownClassOverrideIsAnErrorNamingTheNodeAndTheClass)
{
    const std::string element = "<SceneNode Type=\"ScoreNode\" ClassOverride=\"BonusNod\"><Properties>"
                                "<string Name=\"Name\" Value=\"Intro\" /></Properties></SceneNode>";
    const NodeRef root = load(element, "scenes/IntroScene.qscn");
    ASSERT_TRUE(root);
    EXPECT_EQ(ScoreNode::typeId, root->getType());
    // Exactly one message, whose hint joins the node's name, the class asked for and the document.
    // Intro stands in Properties, which follow the attributes, so the name is known only once
    // these are read.
    ASSERT_EQ(1u, logLines.size());
    EXPECT_EQ("2 Unknown ClassOverride, the node is made as its Type [Intro: BonusNod (scenes/IntroScene.qscn)]",
              logLines[0]);

    logLines.clear();
    // The child's own key carries no document name, so the hint must get scenes/Menu.qscn from the
    // document as a whole.
    const NodeRef parent = load("<SceneNode Type=\"BaseNode\">" + element + "</SceneNode>", "scenes/Menu.qscn");
    ASSERT_TRUE(parent);
    ASSERT_EQ(1u, parent->getChildCount());
    ASSERT_EQ(1u, logLines.size());
    EXPECT_EQ("2 Unknown ClassOverride, the node is made as its Type [Intro: BonusNod (scenes/Menu.qscn)]",
              logLines[0]);
}

TEST_F(SceneDocument, UnknownClassIsSkippedWithItsWholeElement)
{
    // The root holds First, a MissingNode with content, a self-closing MissingNode and Last. If
    // the skip ended at a closing tag inside the unknown element, the rest of that element would
    // be read as the root's own, and Last could be lost.
    const NodeRef root = load("<SceneNode Type=\"BaseNode\">"
                              "<Properties><string Name=\"Name\" Value=\"Root\"/></Properties>"
                              "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"First\"/>"
                              "</Properties></SceneNode>"
                              "<SceneNode Type=\"MissingNode\">"
                              "<Properties><string Name=\"Name\" Value=\"Ghost\"/></Properties>"
                              "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Orphan\"/>"
                              "</Properties><SceneNode Type=\"BaseNode\"/></SceneNode>"
                              "</SceneNode>"
                              "<SceneNode Type=\"MissingNode\"/>"
                              "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Last\"/>"
                              "</Properties></SceneNode>"
                              "</SceneNode>");
    ASSERT_TRUE(root);
    // Neither the unknown node's properties nor its children land on the parent,
    // and its closing tag does not end the parent.
    EXPECT_EQ("Root", documentNameOf(root.get()));
    EXPECT_EQ((std::vector<std::string>{"First", "Last"}), documentChildNames(root.get()));
    // Level 1, as the document still loads. An unknown class at the root is logged at level 2 and
    // refuses the document.
    EXPECT_TRUE(logged(1, "Unknown scene node class")) << logLines.size();
}

TEST_F(SceneDocument, OtherElementsAndTextAreIgnored)
{
    // One child is expected: the SceneNode within Comment belongs to an ignored element and is not
    // made. The closing Properties tag without an opening one must not end the root, or the child
    // after it would be missed.
    const NodeRef root = load("<!-- made by hand --><SceneNode Type=\"BaseNode\">text"
                              "<Comment>a <SceneNode Type=\"BaseNode\"/> inside</Comment><Note/>"
                              "</Properties>"
                              "<SceneNode Type=\"BaseNode\"/>"
                              "</SceneNode>");
    ASSERT_TRUE(root);
    EXPECT_EQ(1u, root->getChildCount());
}

TEST_F(SceneDocument, LaterPropertiesApplyOverEarlierOnes)
{
    const NodeRef root = load("<SceneNode Type=\"ScoreNode\">"
                              "<Properties><string Name=\"Name\" Value=\"A\"/><int Name=\"Score\" Value=\"1\"/>"
                              "</Properties>"
                              "<Properties><int Name=\"Score\" Value=\"2\"/></Properties>"
                              "</SceneNode>");
    ASSERT_TRUE(root);
    EXPECT_EQ("A", documentNameOf(root.get()));
    EXPECT_EQ(2, nodeCast<ScoreNode>(root.get())->score);
}

TEST_F(SceneDocument, SelfClosingRootIsAnEmptyNode)
{
    // Reading ends with the root, so the BaseNode after it is not taken for a child. onLoaded runs
    // for an empty node too.
    const NodeRef root = load("<SceneNode Type=\"ScoreNode\"/><SceneNode Type=\"BaseNode\"/>");
    ASSERT_TRUE(root);
    EXPECT_EQ(ScoreNode::typeId, root->getType());
    EXPECT_EQ(0u, root->getChildCount());
    EXPECT_EQ(1, nodeCast<ScoreNode>(root.get())->loadedCalls);
}

TEST_F(SceneDocument, NestingIsCappedAt256Levels)
{
    const NodeRef deepest = load(nestedDocument(maxSceneNodeDepth));
    ASSERT_TRUE(deepest);
    u32 levels = 1;
    for (const BaseNode* node = deepest.get(); node->getChildCount() > 0; node = node->getChild(0))
        ++levels;
    EXPECT_EQ(maxSceneNodeDepth, levels);
    EXPECT_TRUE(logLines.empty());

    EXPECT_FALSE(load(nestedDocument(maxSceneNodeDepth + 1)));
    EXPECT_TRUE(logged(2, "Scene document nested too deeply"));

    // Deeper than the stack would take if the reader recursed on.
    logLines.clear();
    EXPECT_FALSE(load(nestedDocument(20000)));
    EXPECT_TRUE(logged(2, "Scene document nested too deeply"));

    // The cap holds inside skipped elements too.
    logLines.clear();
    // Two scene nodes and 300 Deeper elements make 302 open levels, though only the first is of a
    // known class. None is closed, so without a cap here the document would be refused with "Scene
    // document ends inside an element" instead.
    std::string skipped = "<SceneNode Type=\"BaseNode\"><SceneNode Type=\"MissingNode\">";
    for (int i = 0; i < 300; ++i)
        skipped += "<Deeper>";
    EXPECT_FALSE(load(skipped));
    EXPECT_TRUE(logged(2, "Scene document nested too deeply"));
}

TEST_F(SceneDocument, MalformedDocumentsGiveNullAndAnError)
{
    // Two kinds of refusal: no usable root, or an end of text inside an open element. A root
    // without a Type counts as one of unknown class. Each case names its message, so a document
    // refused for another reason does not pass.
    const struct {
        const char* what;
        const char* text;
        const char* error;
    } cases[] = {
        {"empty", "", "No scene node in document"},
        {"not XML", "just some words", "No scene node in document"},
        {"other root", "<Scene Type=\"BaseNode\"/>", "No scene node in document"},
        {"unknown root", "<SceneNode Type=\"MissingNode\"><SceneNode Type=\"BaseNode\"/></SceneNode>",
         "Unknown class of scene document root"},
        {"no class", "<SceneNode><SceneNode Type=\"BaseNode\"/></SceneNode>", "Unknown class of scene document root"},
        {"root never closed", "<SceneNode Type=\"BaseNode\">", "Scene document ends inside an element"},
        {"child never closed", "<SceneNode Type=\"BaseNode\"><SceneNode Type=\"BaseNode\"></SceneNode>",
         "Scene document ends inside an element"},
        {"cut in a tag", "<SceneNode Type=\"BaseNode\"><SceneNode Type=\"Bas", "Scene document ends inside an element"},
        {"cut in properties", "<SceneNode Type=\"BaseNode\"><Properties><int Name=\"x\" Value=\"1\"/>",
         "Scene document ends inside an element"},
        {"cut in skipped child",
         "<SceneNode Type=\"BaseNode\"><SceneNode Type=\"MissingNode\"><Properties>",
         "Scene document ends inside an element"},
        {"cut in other element", "<SceneNode Type=\"BaseNode\"><Comment><b>",
         "Scene document ends inside an element"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One fixture serves the whole loop; without this, a message from an earlier case could
        // satisfy the check.
        logLines.clear();
        EXPECT_FALSE(load(c.text));
        EXPECT_TRUE(logged(2, c.error)) << (logLines.empty() ? "nothing logged" : logLines.front());
    }
}

TEST_F(SceneDocument, PropertiesTooDeepRefuseTheDocument)
{
    std::string text = "<SceneNode Type=\"BaseNode\"><Properties>";
    // Opens maxPropertiesDepth + 2 nested bags and closes none. Text that merely ends inside
    // Properties is logged as ending inside an element, so the message checked below shows that
    // the depth was refused.
    for (u32 i = 0; i <= maxPropertiesDepth + 1; ++i)
        text += "<properties Name=\"n\">";
    EXPECT_FALSE(load(text));
    EXPECT_TRUE(logged(2, "Could not read the properties of a scene node"));
}

TEST_F(SceneDocument, NullReaderGivesNull)
{
    EXPECT_EQ(nullptr, loadSceneDocument(nullptr, CContentKey(nullptr, "x.qscn")));
    EXPECT_TRUE(logged(2, "No reader for scene document"));
    NodeRef node(new BaseNode(CContentKey()));
    EXPECT_FALSE(loadNodeFromXml(node.get(), nullptr));
}

TEST_F(SceneDocument, LoadingIntoANodeReplacesItsChildren)
{
    NodeRef node(new ScoreNode(CContentKey(), nullptr, nullptr));
    // Joins node through its constructor. The test's own reference keeps old alive after the load
    // drops it, so its parent can be looked at below.
    NodeRef old(new BaseNode(CContentKey(), node.get()));
    node->setName(CStringId("Kept"));

    CSharedRef<IXMLReader> reader = xmlReaderFor("<SceneNode Type=\"ScoreNode\">"
                                                 "<Properties><int Name=\"Score\" Value=\"5\"/></Properties>"
                                                 "<SceneNode Type=\"BaseNode\"/><SceneNode Type=\"BaseNode\"/>"
                                                 "</SceneNode>");
    // loadNodeFromXml reads the element the reader stands on, so the reader must first be moved to
    // the opening tag.
    ASSERT_TRUE(moveToElement(reader.get(), L"SceneNode"));
    ASSERT_TRUE(loadNodeFromXml(node.get(), reader.get()));
    EXPECT_EQ(2u, node->getChildCount());
    EXPECT_EQ(nullptr, old->getParent());
    // Keys absent from the element leave the node's values as they were.
    EXPECT_EQ("Kept", documentNameOf(node.get()));
    EXPECT_EQ(5, nodeCast<ScoreNode>(node.get())->score);
}

TEST_F(SceneDocument, FailedLoadLeavesNoHalfBuiltChildren)
{
    NodeRef node(new ScoreNode(CContentKey(), nullptr, nullptr));
    // The first child is complete and the second is cut off. The failure must take away the
    // finished one as well, and onLoaded must not run on the node.
    CSharedRef<IXMLReader> reader =
        xmlReaderFor("<SceneNode Type=\"ScoreNode\"><SceneNode Type=\"BaseNode\"/><SceneNode Type=\"BaseNode\">");
    ASSERT_TRUE(moveToElement(reader.get(), L"SceneNode"));
    EXPECT_FALSE(loadNodeFromXml(node.get(), reader.get()));
    EXPECT_EQ(0u, node->getChildCount());
    EXPECT_EQ(0, nodeCast<ScoreNode>(node.get())->loadedCalls);
}

// ---- States ------------------------------------------------------------------

TEST_F(SceneDocument, StatesLoadInDocumentOrderWithoutBeingEntered)
{
    const NodeRef root = load(sampleDocument);
    ASSERT_TRUE(root);
    const BaseNode* footer = root->getChild(2);
    ASSERT_EQ(2u, footer->getStateCount());
    // Index 0 is Shown because reading keeps the document's order; sorting by name id belongs to
    // saving.
    const State* shown = footer->getStateAt(0);
    EXPECT_EQ("Shown", std::string(shown->getName().getString().c_str()));
    EXPECT_EQ(CStringId("Idle"), shown->getNextState());
    EXPECT_EQ(footer, shown->getOwner());
    EXPECT_EQ(shown, footer->findState(CStringId("Shown")));
    ASSERT_EQ(1u, shown->getAnimatorCount(ESAL_MAIN));
    EXPECT_EQ(CStringId("Fade"), shown->getAnimator(0)->getName());
    EXPECT_EQ(footer, static_cast<ProbeAnimator*>(shown->getAnimator(0))->target);
    EXPECT_EQ(1u, shown->getAnimatorCount(ESAL_START));
    // The self-closing state is empty, and its sibling is still read.
    EXPECT_EQ(0u, footer->getStateAt(1)->getAnimatorCount(ESAL_MAIN));
    EXPECT_TRUE(footer->getStateAt(1)->getNextState().isEmpty());
    // Known, not entered.
    EXPECT_EQ(CStringId("Shown"), footer->getDefaultState());
    EXPECT_EQ(nullptr, footer->getCurrentState());
    EXPECT_TRUE(logLines.empty());
}

TEST_F(SceneDocument, TheFirstStateOfANameStays)
{
    // The second Twice is dropped whole. Merged into the first, it would show as a NextState of
    // Other or as three animators instead of one.
    const NodeRef root = load("<SceneNode Type=\"BaseNode\"><States>"
                              "<State Name=\"Twice\"><Animator Type=\"ProbeAnimator\" Value=\"first\"/></State>"
                              "<State Name=\"Twice\" NextState=\"Other\"><Animator Type=\"ProbeAnimator\"/>"
                              "<Animator Type=\"ProbeAnimator\"/></State>"
                              "</States></SceneNode>");
    ASSERT_TRUE(root);
    ASSERT_EQ(1u, root->getStateCount());
    const State* kept = root->getStateAt(0);
    EXPECT_TRUE(kept->getNextState().isEmpty());
    ASSERT_EQ(1u, kept->getAnimatorCount());
    EXPECT_EQ(core::stringw(L"first"), static_cast<ProbeAnimator*>(kept->getAnimator(0))->value);
}

TEST_F(SceneDocument, SelfClosingStatesAmongSiblingsIsEmpty)
{
    // A reader that looked for a closing tag after the self-closing States would swallow the child
    // node. The State outside States is ignored, and the Properties after it still count. The
    // child repeats the case with an empty pair of tags.
    const NodeRef root = load("<SceneNode Type=\"BaseNode\"><States/>"
                              "<SceneNode Type=\"BaseNode\"><States></States><SceneNode Type=\"BaseNode\"/>"
                              "</SceneNode><State Name=\"Stray\"/>"
                              "<Properties><string Name=\"Name\" Value=\"After\"/></Properties></SceneNode>");
    ASSERT_TRUE(root);
    EXPECT_EQ(0u, root->getStateCount());
    EXPECT_EQ("After", documentNameOf(root.get()));
    ASSERT_EQ(1u, root->getChildCount());
    EXPECT_EQ(1u, root->getChild(0)->getChildCount());
}

TEST_F(SceneDocument, UnreadableStatesRefuseTheDocument)
{
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"cut in States", "<SceneNode Type=\"BaseNode\"><States><State Name=\"A\"/>"},
        {"cut in State", "<SceneNode Type=\"BaseNode\"><States><State Name=\"A\"><Animator Type=\"ProbeAnimator\">"},
        {"cut in DefaultState", "<SceneNode Type=\"BaseNode\"><States><Properties><string Name=\"DefaultState\""},
        {"cut in other element", "<SceneNode Type=\"BaseNode\"><States><Extra><Deeper>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logLines.clear();
        EXPECT_FALSE(load(c.text));
        EXPECT_FALSE(logLines.empty());
    }
}

TEST_F(SceneDocument, LoadingReplacesTheNodesStates)
{
    NodeRef node(new BaseNode(CContentKey()));
    CSharedRef<State> old(new State(CStringId("Old")));
    ASSERT_TRUE(node->addState(old.get()));
    node->setDefaultState(CStringId("Old"));

    CSharedRef<IXMLReader> reader = xmlReaderFor("<SceneNode Type=\"BaseNode\"><States><State Name=\"New\"/>"
                                                 "</States></SceneNode>");
    ASSERT_TRUE(moveToElement(reader.get(), L"SceneNode"));
    ASSERT_TRUE(loadNodeFromXml(node.get(), reader.get()));
    ASSERT_EQ(1u, node->getStateCount());
    EXPECT_EQ(CStringId("New"), node->getStateAt(0)->getName());
    // The default state is replaced along with the states: the new element names none, so Old must
    // not stay. Properties work the other way, absent keys keeping their values.
    EXPECT_TRUE(node->getDefaultState().isEmpty());
    EXPECT_EQ(nullptr, old->getOwner());
}

// Ascending name id: "OrderLater" was interned first, so it comes first
// whatever the document's order, and a node given the same states the other
// way round writes the same.
TEST_F(SceneDocument, StatesAreWrittenInNameIdOrder)
{
    // Made only to claim ids, in this order. The document below names OrderEarlier first, so
    // without these lines it could get the lower id and the expected text would fail.
    CStringId("OrderLater");
    CStringId("OrderEarlier");
    const NodeRef first = load("<SceneNode Type=\"BaseNode\"><States>"
                               "<State Name=\"OrderEarlier\" NextState=\"OrderLater\"/>"
                               "<State Name=\"OrderLater\"><EndAnimator Type=\"ProbeAnimator\" Value=\"x\"/></State>"
                               "</States></SceneNode>");
    ASSERT_TRUE(first);
    const std::string written = save(first.get());
    // The first three bytes are the UTF-8 byte order mark; the escape ends at "<", which is no hex
    // digit. OrderLater has no next state, so that attribute is left out, and elements without
    // content are still written as a pair of tags.
    EXPECT_EQ("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<SceneNode Type=\"BaseNode\">\n"
              "\t<States>\n"
              "\t\t<State Name=\"OrderLater\">\n"
              "\t\t\t<EndAnimator Type=\"ProbeAnimator\" Value=\"x\">\n"
              "\t\t\t</EndAnimator>\n"
              "\t\t</State>\n"
              "\t\t<State Name=\"OrderEarlier\" NextState=\"OrderLater\">\n"
              "\t\t</State>\n"
              "\t</States>\n"
              "</SceneNode>\n",
              written);
    // This text lists the states in the reverse of the first document's order, so equal output
    // shows that document order has no part in saving.
    const NodeRef second = load(written);
    ASSERT_TRUE(second);
    EXPECT_EQ(written, save(second.get()));
}

TEST_F(SceneDocument, ADefaultStateAloneIsKept)
{
    NodeRef node(new BaseNode(CContentKey()));
    // Appear names no existing state. The name must survive saving even so, without a state being
    // made for it.
    node->setDefaultState(CStringId("Appear"));
    const NodeRef readBack = load(save(node.get()));
    ASSERT_TRUE(readBack);
    EXPECT_EQ(CStringId("Appear"), readBack->getDefaultState());
    EXPECT_EQ(0u, readBack->getStateCount());
}

// ---- Writing -----------------------------------------------------------------

TEST_F(SceneDocument, RoundTripGivesAnEqualTree)
{
    const NodeRef first = load(sampleDocument);
    ASSERT_TRUE(first);
    const std::string written = save(first.get());
    const NodeRef second = load(written);
    ASSERT_TRUE(second);
    EXPECT_EQ(describe(first.get()), describe(second.get()));
    // Two empty descriptions would be equal as well; this makes sure that the class and its
    // properties are in the text.
    EXPECT_NE(std::string::npos, describe(second.get()).find("ScoreNode Name=Panel Position="));
    // Load, save, load, save gives the same document.
    EXPECT_EQ(written, save(second.get()));
}

TEST_F(SceneDocument, WritesTypeOnlyAndOnlyNonDefaultProperties)
{
    // The node is made as BonusNode, and that becomes the written Type. The override is not
    // written, so the saved document no longer mentions ScoreNode. Neither node has a property off
    // its default, so no Properties element appears.
    const NodeRef root = load("<SceneNode ClassOverride=\"BonusNode\" Type=\"ScoreNode\">"
                              "<SceneNode Type=\"BaseNode\"/></SceneNode>");
    ASSERT_TRUE(root);
    EXPECT_EQ("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<SceneNode Type=\"BonusNode\">\n"
              "\t<SceneNode Type=\"BaseNode\">\n"
              "\t</SceneNode>\n"
              "</SceneNode>\n",
              save(root.get()));
}

TEST_F(SceneDocument, InternalNodesAreNotWritten)
{
    NodeRef root(new BaseNode(CContentKey()));
    // Marked after joining, so that it is listed and must skip itself.
    NodeRef templateRoot(new BaseNode(CContentKey(), root.get()));
    templateRoot->setInternal(true);
    NodeRef listed(new ScoreNode(CContentKey(), root.get(), nullptr));
    nodeCast<ScoreNode>(listed.get())->score = 3;

    EXPECT_EQ("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<SceneNode Type=\"BaseNode\">\n"
              "\t<SceneNode Type=\"ScoreNode\">\n"
              "\t\t<Properties>\n"
              "\t\t\t<int Name=\"Score\" Value=\"3\" />\n"
              "\t\t</Properties>\n"
              "\t</SceneNode>\n"
              "</SceneNode>\n",
              save(root.get()));

    // Asked for directly, an internal node writes nothing and still reports success, so a parent
    // can pass over it without its own save failing.
    bool saved = false;
    EXPECT_EQ("", writeXmlText([&](IXMLWriter* writer) { saved = saveNodeToXml(templateRoot.get(), writer); }));
    EXPECT_TRUE(saved);
}

TEST_F(SceneDocument, TreesTooDeepAreNotWritten)
{
    NodeRef root(new BaseNode(CContentKey()));
    BaseNode* last = root.get();
    // With the root this makes maxSceneNodeDepth + 1 levels, one too many.
    for (u32 i = 1; i <= maxSceneNodeDepth; ++i) {
        // The NodeRef ends with each turn of the loop, and the parent then keeps the child alive.
        // last is a plain pointer that relies on this.
        NodeRef child(new BaseNode(CContentKey(), last));
        last = child.get();
    }
    bool saved = true;
    writeXmlText([&](IXMLWriter* writer) { saved = saveSceneDocument(writer, root.get()); });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(logged(2, "Scene node tree nested too deeply to save"));

    // One level less is written and read back whole.
    NodeRef shorter(new BaseNode(CContentKey()));
    last = shorter.get();
    // Adds maxSceneNodeDepth - 1 nodes, which with the root is exactly the limit.
    for (u32 i = 1; i < maxSceneNodeDepth; ++i) {
        NodeRef child(new BaseNode(CContentKey(), last));
        last = child.get();
    }
    const NodeRef readBack = load(save(shorter.get()));
    ASSERT_TRUE(readBack);
    EXPECT_EQ(describe(shorter.get()), describe(readBack.get()));
}

TEST_F(SceneDocument, NullArgumentsWriteNothing)
{
    const NodeRef root = load(sampleDocument);
    EXPECT_FALSE(saveSceneDocument(nullptr, root.get()));
    EXPECT_FALSE(saveNodeToXml(root.get(), nullptr));
    bool saved = true;
    // The writer is there but the root is not: not even the XML declaration may be written.
    EXPECT_EQ("", writeXmlText([&](IXMLWriter* writer) { saved = saveSceneDocument(writer, nullptr); }));
    EXPECT_FALSE(saved);
}
