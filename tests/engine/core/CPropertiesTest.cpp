/*
 * Checks the property bag CProperties: an ordered list of named values that may hold a name twice,
 * null values and further bags. Tests fill a bag made by makeBag, pass it through typed getters,
 * clone or XML, and compare the result with expectSameBag or with exact text. writeBag and readBag
 * are the two halves of a round trip, and nestedDocument builds input for the depth limit. The
 * last tests cover fallback bags, by applying the same change to a bag with a fallback and to one
 * filled with the defaults beforehand.
 */
#include "engine/core/CProperties.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CPropertyDataAtlasTexture.h"
#include "engine/core/CPropertyDataBool.h"
#include "engine/core/CPropertyDataColorf.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataFont.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataProperties.h"
#include "engine/core/CPropertyDataRect.h"
#include "engine/core/CPropertyDataSound.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/core/CPropertyDataStringWArray.h"

#include "FakeContentResolver.h"
#include "PropertyXmlSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace corvado;
using namespace corvado::fakes;

namespace {

using Bag = CSharedRef<CProperties>;

// Bag takes over the reference the new object starts with, so the tests need no explicit release.
Bag makeBag(IContentResolver* manager = nullptr) { return Bag(new CProperties(manager)); }

// Captures the log's lines for the length of a test.
class PropertiesLogCapture {
public:
    PropertiesLogCapture()
    {
        // The one shared log keeps this sink, which captures this, so a capture must not be copied
        // or moved. A line reads level|text|hint.
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            lines.push_back(std::to_string(level) + "|" + text + "|" + hint);
        });
    }
    // Without this the shared log would go on calling into a capture that no longer exists.
    ~PropertiesLogCapture() { CEngineLog::Instance().setSink(nullptr); }
    std::vector<std::string> lines;
};

std::string writeBag(const CProperties& bag, bool header = false)
{
    // The result of writeXml is checked inside the lambda, because writeXmlText gives back only
    // the text.
    return writeXmlText([&](IXMLWriter* writer) { EXPECT_TRUE(bag.writeXml(writer, header)); });
}

// Reads the first "Properties" element of the document into bag.
bool readBag(CProperties& bag, const std::string& document)
{
    CSharedRef<IXMLReader> reader = xmlReaderFor(document);
    if (!moveToElement(reader.get(), L"Properties"))
        return false;
    // readXml starts from the element the reader stands on, so moveToElement has to come first.
    return bag.readXml(reader.get(), true, L"Properties");
}

// Same names in the same order, values of the same classes and contents.
void expectSameBag(const CProperties& expected, const CProperties& actual)
{
    // A failed ASSERT leaves only this helper, not the calling test; here it keeps the loop from
    // indexing past a shorter bag.
    ASSERT_EQ(expected.getCount(), actual.getCount());
    for (u32 i = 0; i < expected.getCount(); ++i) {
        SCOPED_TRACE(expected.getNameAt(i).c_str());
        EXPECT_EQ(expected.getNameAt(i), actual.getNameAt(i));
        CPropertyRef a = expected.getAt(i);
        CPropertyRef b = actual.getAt(i);
        // Two nulls count as equal, and the continue below then skips the calls that need a value.
        ASSERT_EQ(a.isNull(), b.isNull());
        if (!a)
            continue;
        // Equal types are established first, since the casts further down choose the class from a
        // and apply it to b as well.
        ASSERT_EQ(a->getType(), b->getType());
        EXPECT_EQ(a->toStringW(), b->toStringW());
        if (a->getType() == EPT_STRINGW_ARRAY) {
            const auto& x = propertyCast<CPropertyDataStringWArray>(a)->getValue();
            const auto& y = propertyCast<CPropertyDataStringWArray>(b)->getValue();
            ASSERT_EQ(x.size(), y.size());
            for (u32 k = 0; k < x.size(); ++k)
                EXPECT_EQ(x[k], y[k]);
        }
        if (a->getType() == EPT_PROPERTIES) {
            CProperties* x = propertyCast<CPropertyDataProperties>(a)->getProperties();
            CProperties* y = propertyCast<CPropertyDataProperties>(b)->getProperties();
            ASSERT_TRUE(x && y);
            // Recurses, so bags inside nested bags are compared entry by entry too.
            expectSameBag(*x, *y);
        }
    }
}

// A "Properties" document with levels nested bags inside it.
std::string nestedDocument(int levels)
{
    // For levels = 2 this gives Properties, two nested properties elements and the int inside the
    // inner one: the outer bag does not count as a level.
    std::string text = "<Properties>";
    for (int i = 0; i < levels; ++i)
        text += "<properties Name=\"n\">";
    text += "<int Name=\"deepest\" Value=\"1\"/>";
    for (int i = 0; i < levels; ++i)
        text += "</properties>";
    return text + "</Properties>";
}

} // namespace

TEST(CProperties, AddKeepsDuplicatesAndGetFindsTheNewest)
{
    Bag bag = makeBag();
    bag->addInt("x", 1);
    bag->addInt("x", 2);
    // add does not replace: entry 0 keeps 1 and entry 1 holds 2. Lookup by name takes the last
    // match, hence value 2 and index 1.
    ASSERT_EQ(2u, bag->getCount());
    EXPECT_EQ(2, bag->getInt("x"));
    EXPECT_EQ(1, bag->indexOf("x"));

    // set changes the entry that lookup finds and leaves the older one alone, so the values become
    // 1 and 3.
    bag->setInt("x", 3);
    EXPECT_EQ("1", std::string(propertyToString(bag->getAt(0)).c_str()));
    EXPECT_EQ("3", std::string(propertyToString(bag->getAt(1)).c_str()));

    EXPECT_EQ("<Properties>\n"
              "\t<int Name=\"x\" Value=\"1\" />\n"
              "\t<int Name=\"x\" Value=\"3\" />\n"
              "</Properties>\n",
              writeBag(*bag));
}

TEST(CProperties, FindsByNameAndWalksByIndex)
{
    Bag bag = makeBag();
    bag->addString("b", "first");
    bag->addFloat("a", 1.5f);
    bag->setBool("c", true); // absent: added
    EXPECT_EQ(3u, bag->getCount());
    EXPECT_EQ(0, bag->indexOf("b"));
    EXPECT_EQ(1, bag->indexOf("a"));
    EXPECT_EQ(2, bag->indexOf("c"));
    EXPECT_EQ(-1, bag->indexOf("B")); // case-sensitive
    EXPECT_EQ(core::stringc("a"), bag->getNameAt(1));

    // With 3 entries, index 3 is one past the end: reads give an empty result, and setAt neither
    // writes nor appends.
    EXPECT_FALSE(bag->getAt(3));
    EXPECT_EQ(core::stringc(), bag->getNameAt(3));
    bag->setAt(3, CPropertyDataInt::create(9));
    EXPECT_EQ(3u, bag->getCount());
    // Puts an int where a string was: the entry keeps its place and its name, but its class may
    // change.
    bag->setAt(0, CPropertyDataInt::create(9));
    EXPECT_EQ(9, bag->getInt("b"));

    // get hands out a reference of its own: the value outlives the bag.
    CPropertyRef kept = bag->get("a");
    bag->clear();
    EXPECT_EQ(0u, bag->getCount());
    EXPECT_EQ(-1, bag->indexOf("a"));
    // clear dropped the bag's reference, which leaves the one that kept holds.
    EXPECT_EQ(1, kept->getReferenceCount());
    EXPECT_EQ(core::stringc("1.500000"), kept->toString());
}

TEST(CProperties, TypedGettersOnlyTakeTheirOwnClass)
{
    Bag bag = makeBag();
    bag->addFloat("float", 3.7f);
    bag->addInt("int", 1);
    bag->addBool("bool", true);
    bag->add("null", CPropertyRef());
    // The typed getters do not convert: 3.7 gives the default 0 rather than 3, and the int 1 is
    // not read as true. getString, in contrast, gives text for values of other classes.
    EXPECT_EQ(0, bag->getInt("float"));
    EXPECT_FALSE(bag->getBool("int"));
    EXPECT_TRUE(bag->getBool("bool"));
    EXPECT_EQ(core::stringc("true"), bag->getString("bool"));
    EXPECT_EQ(core::stringc("1"), bag->getString("int"));
    EXPECT_EQ(core::stringc(), bag->getString("absent"));
    EXPECT_EQ(0, bag->getInt("absent"));
    EXPECT_FALSE(bag->get("null"));
    EXPECT_EQ(core::stringc(), bag->getString("null"));
}

TEST(CProperties, CloneIsDeep)
{
    FakeContentResolver manager;
    Bag inner = makeBag();
    inner->addInt("depth", 1);
    Bag bag = makeBag(&manager);
    bag->addNestedProperties("inner", inner.get());
    bag->add("null", CPropertyRef());
    bag->addString("s", "text");

    Bag copy = bag->clone();
    EXPECT_EQ(1, copy->getReferenceCount());
    EXPECT_EQ(&manager, copy->getContentManager());
    expectSameBag(*bag, *copy);
    EXPECT_EQ(1, copy->indexOf("null"));

    // The reference returned by get ends with this statement; the raw pointer stays valid because
    // copy still holds the value.
    CProperties* copiedInner = propertyCast<CPropertyDataProperties>(copy->get("inner"))->getProperties();
    // Equal contents would also pass with a shared inner bag, so the pointers and the effect of a
    // later change are checked too.
    ASSERT_NE(inner.get(), copiedInner);
    copiedInner->setInt("depth", 5);
    copy->setString("s", "changed");
    EXPECT_EQ(1, inner->getInt("depth"));
    EXPECT_EQ(core::stringc("text"), bag->getString("s"));
}

TEST(CProperties, EveryValueTypeRoundTripsThroughXml)
{
    FakeContentResolver manager;
    // Names are written and read relative to this folder: scenes/art/button.png appears in the
    // text as art/button.png.
    manager.folder = "scenes";
    AtlasTexture* texture = manager.addAtlas("scenes/art/button.png");
    BaseFont* font = manager.addFont("scenes/fonts/big.qfnt");
    ISound* sound = manager.addSound("scenes/sounds/click.ogg");

    Bag nestedDeeper = makeBag();
    nestedDeeper->addVector3d("v", core::vector3df(1.f, 2.f, 3.f));
    Bag nested = makeBag();
    nested->addInt("count", -12);
    nested->addNestedProperties("deeper", nestedDeeper.get());
    nested->addNestedProperties("empty", makeBag().get());

    core::array<core::stringw> items;
    items.push_back(L"first & <second>");
    items.push_back(L"");
    // U+1F600 lies outside the basic plane: it takes two units where wchar_t has 16 bits and one
    // where it has 32.
    items.push_back(L"\u00fcber \u20ac \U0001F600");

    Bag bag = makeBag(&manager);
    bag->addInt("Int", 2147483647);
    bag->addBool("Bool", true);
    // The float values in this bag are exact in binary and need few decimals, so passing through
    // text does not change them.
    bag->addFloat("Float", -14.25f);
    bag->addColor("Color", video::SColor(0x80, 0x10, 0x20, 0xff));
    bag->add("Colorf", CPropertyRef(new CPropertyDataColorf(video::SColorf(0.25f, 0.5f, 0.75f, 1.f))));
    bag->addVector2d("Vector2d", core::vector2df(-1.5f, 2.f));
    bag->addVector3d("Vector3d", core::vector3df(1.f, -2.f, 3.5f));
    bag->add("Rect", CPropertyRef(new CPropertyDataRect(core::rectf(1.f, 2.f, 3.f, 4.f))));
    // The text holds &amp; literally, so its ampersand has to be escaped again; otherwise it would
    // come back as a bare &.
    bag->addString("String", "a \"quoted\" 'text' &amp; <tag>\nline two");
    bag->add("StringW", CPropertyDataStringW::create(L"Gr\u00fc\u00dfe \u4e16\u754c \U0001F600\t"));
    bag->addStringWArray("Items", items);
    bag->addNestedProperties("Nested", nested.get());
    bag->addAtlasTexture("Texture", texture, &manager);
    bag->add("Font", CPropertyRef(new CPropertyDataFont(font, &manager)));
    bag->add("Sound", CPropertyRef(new CPropertyDataSound(sound, &manager)));
    bag->add("Skipped", CPropertyRef());
    bag->addInt("Int", 7); // a second entry of the same name

    const std::string document = writeBag(*bag, true);
    // A position of 0 means the text starts with the byte order mark and the declaration, which
    // the header flag asks for.
    EXPECT_EQ(0u, document.find("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Properties>\n"));
    EXPECT_EQ(std::string::npos, document.find("Skipped"));
    EXPECT_NE(std::string::npos, document.find("<atlasTexture Name=\"Texture\" Value=\"art/button.png\" />"));

    Bag read = makeBag(&manager);
    ASSERT_TRUE(readBag(*read, document));
    // The null entry is not written, so it does not come back.
    Bag expected = makeBag();
    // Filtering into a new bag keeps the order, so the indexes that expectSameBag compares line up
    // again after the gap.
    for (u32 i = 0; i < bag->getCount(); ++i)
        if (bag->getAt(i))
            expected->add(bag->getNameAt(i), bag->getAt(i));
    expectSameBag(*expected, *read);
    // Both entries named Int came back in order, so lookup finds the later 7 and not 2147483647.
    EXPECT_EQ(7, read->getInt("Int"));

    // Content names were resolved against the manager's folder to the same content.
    EXPECT_EQ(texture, propertyCast<CPropertyDataAtlasTexture>(read->get("Texture"))->getTexture());
    EXPECT_EQ(font, propertyCast<CPropertyDataFont>(read->get("Font"))->getFont());
    EXPECT_EQ(sound, propertyCast<CPropertyDataSound>(read->get("Sound"))->getSound());
}

TEST(CProperties, WritesNestedBagsOneEntryALine)
{
    Bag nested = makeBag();
    nested->addInt("b", 2);
    Bag bag = makeBag();
    bag->addInt("a", 1);
    bag->addNestedProperties("n", nested.get());
    bag->addNestedProperties("none", nullptr); // a nested value without a bag writes nothing
    bag->addStringWArray("list", core::array<core::stringw>());
    // Nested entries are indented one tab deeper, and an empty list still writes its element,
    // unlike the value without a bag.
    EXPECT_EQ("<Properties>\n"
              "\t<int Name=\"a\" Value=\"1\" />\n"
              "\t<properties Name=\"n\">\n"
              "\t\t<int Name=\"b\" Value=\"2\" />\n"
              "\t</properties>\n"
              "\n"
              "\t<stringwArray Name=\"list\">\n"
              "\t</stringwArray>\n"
              "</Properties>\n",
              writeBag(*bag));

    const std::string bare
        = writeXmlText([&](IXMLWriter* writer) { EXPECT_TRUE(nested->writeXml(writer, false, L"Settings", false)); });
    // With the last argument false only the entries are written, without an enclosing element or
    // indentation, and the name Settings goes unused.
    EXPECT_EQ("<int Name=\"b\" Value=\"2\" />\n", bare);
    const std::string named
        = writeXmlText([&](IXMLWriter* writer) { EXPECT_TRUE(nested->writeXml(writer, false, L"Settings")); });
    EXPECT_EQ(0u, named.find("<Settings>\n"));
    EXPECT_FALSE(bag->writeXml(nullptr));
}

TEST(CProperties, UnknownTypesBecomeNullEntriesAndNamelessElementsAreDropped)
{
    Bag bag = makeBag();
    ASSERT_TRUE(readBag(*bag,
                        "<Properties>"
                        "<double Name=\"x\" Value=\"1.5\"/>"
                        "<int Value=\"3\"/>"
                        "<int Name=\"\" Value=\"4\"/>"
                        "<!-- a comment -->text between"
                        "<int Name=\"y\" Value=\"5\"></int>"
                        "</Properties>"));
    // Two entries remain of four elements: the unknown double as a null under x, and y. The
    // comment and the loose text are passed over.
    ASSERT_EQ(2u, bag->getCount());
    EXPECT_EQ(0, bag->indexOf("x"));
    EXPECT_FALSE(bag->get("x"));
    EXPECT_EQ(5, bag->getInt("y"));
    // Writing skips the null, so x is lost on the way out although the bag held its name.
    EXPECT_EQ("<Properties>\n\t<int Name=\"y\" Value=\"5\" />\n</Properties>\n", writeBag(*bag));
}

TEST(CProperties, SelfClosingElementsDoNotSwallowTheirSiblings)
{
    CSharedRef<IXMLReader> reader = xmlReaderFor("<Root><Properties/><int Name=\"after\" Value=\"1\"/></Root>");
    ASSERT_TRUE(moveToElement(reader.get(), L"Properties"));
    Bag empty = makeBag();
    // This entry shows that a successful read empties the bag first, even when the element has no
    // content.
    empty->addInt("old", 1);
    EXPECT_TRUE(empty->readXml(reader.get(), true, L""));
    EXPECT_EQ(0u, empty->getCount());
    // A self-closing element has no closing tag to wait for. The reader must not have moved past
    // it, so that this read yields the int.
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(core::stringw(L"int"), reader->getNodeName());
    EXPECT_EQ(core::stringw(L"after"), reader->getAttributeValue(core::stringw(L"Name")));

    // Inside a bag: a self-closing nested bag and list, each followed by a sibling.
    Bag bag = makeBag();
    ASSERT_TRUE(readBag(*bag,
                        "<Properties>"
                        "<properties Name=\"n\"/><int Name=\"a\" Value=\"1\"/>"
                        "<stringwArray Name=\"s\"/><int Name=\"b\" Value=\"2\"/>"
                        "</Properties>"
                        "<Properties><int Name=\"other\" Value=\"3\"/></Properties>"));
    ASSERT_EQ(4u, bag->getCount());
    EXPECT_EQ(0u, propertyCast<CPropertyDataProperties>(bag->get("n"))->getProperties()->getCount());
    EXPECT_EQ(0u, propertyToStringWArray(bag->get("s")).size());
    EXPECT_EQ(1, bag->getInt("a"));
    EXPECT_EQ(2, bag->getInt("b"));
    // The outer read ends at its own closing tag, so the second Properties element is not merged
    // in.
    EXPECT_EQ(-1, bag->indexOf("other"));
}

TEST(CProperties, ReadingChecksTheElementName)
{
    CSharedRef<IXMLReader> reader = xmlReaderFor("<Other><int Name=\"a\" Value=\"1\"/></Other>");
    ASSERT_TRUE(moveToElement(reader.get(), L"Other"));
    Bag bag = makeBag();
    bag->addInt("kept", 4);
    EXPECT_FALSE(bag->readXml(reader.get(), true, L"Properties"));
    // A refused read must fail before it clears the bag, and must leave the reader on the element,
    // as the same reader is used again below.
    EXPECT_EQ(1u, bag->getCount());
    EXPECT_EQ(4, bag->getInt("kept"));
    EXPECT_FALSE(bag->readXml(nullptr, false, L""));

    // Any element name can hold a bag; without checkName the current node is
    // taken as it is.
    EXPECT_TRUE(bag->readXml(reader.get(), false, L"Other"));
    EXPECT_EQ(1, bag->getInt("a"));
    // An accepted read replaces the contents, so the earlier entry is gone.
    EXPECT_EQ(-1, bag->indexOf("kept"));
}

TEST(CProperties, ADocumentThatEndsEarlyKeepsWhatWasRead)
{
    Bag bag = makeBag();
    EXPECT_TRUE(readBag(*bag, "<Properties><int Name=\"a\" Value=\"1\"/><properties Name=\"n\"><int Name=\"b\""));
    // The text breaks off inside a nested tag; the read still reports success, and a, complete
    // before that point, is kept.
    EXPECT_EQ(1, bag->getInt("a"));
}

TEST(CProperties, NestingIsCappedAt256Levels)
{
    Bag accepted = makeBag();
    ASSERT_TRUE(readBag(*accepted, nestedDocument(256)));
    CProperties* level = accepted.get();
    // The outer bag is not counted, so 256 steps down lead to the bag that holds deepest.
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(1u, level->getCount());
        level = propertyCast<CPropertyDataProperties>(level->get("n"))->getProperties();
        ASSERT_TRUE(level);
    }
    EXPECT_EQ(1, level->getInt("deepest"));

    PropertiesLogCapture log;
    Bag refused = makeBag();
    refused->addInt("kept", 1);
    EXPECT_FALSE(readBag(*refused, nestedDocument(257)));
    // One level more refuses the whole document: the target keeps its old entry instead of
    // receiving the levels within the limit.
    ASSERT_EQ(1u, refused->getCount());
    EXPECT_EQ(1, refused->getInt("kept"));
    // The refusal is logged once, not again for each level left on the way out.
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("2|Properties nested too deeply|properties", log.lines[0]);

    // Far deeper documents are refused the same way, without exhausting the stack.
    EXPECT_FALSE(readBag(*refused, nestedDocument(100000)));
    EXPECT_EQ(1, refused->getInt("kept"));
}

TEST(CProperties, WritingRefusesBagsNestedTooDeeply)
{
    Bag top = makeBag();
    Bag level = top;
    for (int i = 0; i < 257; ++i) {
        Bag next = makeBag();
        // The nested value must share next and not copy it: the following round adds to next
        // itself, and only sharing makes the chain 257 deep.
        level->addNestedProperties("n", next.get());
        level = next;
    }
    PropertiesLogCapture log;
    const std::string written
        = writeXmlText([&](IXMLWriter* writer) { EXPECT_FALSE(top->writeXml(writer, false, L"", true)); });
    // Writing refuses 257 levels just as reading does, with the same single log line.
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("2|Properties nested too deeply|properties", log.lines[0]);
}

TEST(CProperties, NestedBagsReadContentReferencesAsEmpty)
{
    FakeContentResolver manager;
    BaseFont* font = manager.addFont("big.qfnt");
    Bag bag = makeBag(&manager);
    ASSERT_TRUE(readBag(*bag,
                        "<Properties><font Name=\"top\" Value=\"big.qfnt\"/>"
                        "<properties Name=\"n\"><font Name=\"inner\" Value=\"big.qfnt\"/></properties>"
                        "</Properties>"));
    EXPECT_EQ(font, propertyCast<CPropertyDataFont>(bag->get("top"))->getFont());
    CProperties* nested = propertyCast<CPropertyDataProperties>(bag->get("n"))->getProperties();
    // Nested bags are read without a manager, so the inner font has nothing to resolve its name
    // with: the value exists but is empty.
    EXPECT_EQ(nullptr, nested->getContentManager());
    CPropertyDataFont* inner = propertyCast<CPropertyDataFont>(nested->get("inner"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(nullptr, inner->getFont());
    // Just the top font was requested; the inner one did not reach the manager.
    EXPECT_EQ(1u, manager.requests.size());
}

namespace {

// The defaults a bag falls back on: one name also in the bag, a null entry and
// a name twice (the first is the one read).
Bag makeDefaults()
{
    // In this order level, sound, empty, name, name and volume have the indexes 0 to 5.
    Bag defaults = makeBag();
    defaults->addInt("level", -1);
    defaults->addBool("sound", true);
    defaults->add("empty", CPropertyRef());
    defaults->addString("name", "first");
    defaults->addString("name", "second");
    defaults->addFloat("volume", 50.f);
    return defaults;
}

// The name level is also in the defaults and extra is not, so the overlapping and the bag-only
// case both occur.
Bag makeOwn()
{
    Bag bag = makeBag();
    bag->addInt("extra", 3);
    bag->addInt("level", 5);
    return bag;
}

// The same bag with copies: each name of defaults it lacks, in order, shared.
Bag filledWith(Bag bag, const CProperties& defaults)
{
    // With makeOwn and makeDefaults the result is extra, level, sound, empty, name, volume. The
    // defaults' level is skipped because the bag has one, the second name because the first was
    // just added; the null entry is carried over like the rest.
    for (u32 i = 0; i < defaults.getCount(); ++i)
        if (bag->indexOf(defaults.getNameAt(i)) < 0)
            bag->addShared(defaults, i);
    return bag;
}

} // namespace

// Whatever is done to it, a bag with a fallback reads, walks and writes as
// the same bag filled with copies would, and the fallback stays as it was.
TEST(CProperties, ABagWithAFallbackActsAsIfFilledWithCopies)
{
    // In the filled order index 3 is empty and index 4 is name, so setAt and addShared hit entries
    // that come from the fallback. addShared also covers source and target being the same bag.
    const std::vector<std::pair<const char*, std::function<void(CProperties&)>>> steps = {
        {"nothing", [](CProperties&) {}},
        {"set an own name", [](CProperties& bag) { bag.setInt("level", 9); }},
        {"set a fallback name", [](CProperties& bag) { bag.setBool("sound", false); }},
        {"set the doubled name", [](CProperties& bag) { bag.setString("name", "mine"); }},
        {"set a new name", [](CProperties& bag) { bag.setInt("new", 1); }},
        {"add a fallback name", [](CProperties& bag) { bag.addFloat("volume", 1.f); }},
        {"set at a fallback place", [](CProperties& bag) { bag.setAt(3, CPropertyDataInt::create(4)); }},
        {"add shared from itself", [](CProperties& bag) { bag.addShared(bag, 4); }},
        {"clear", [](CProperties& bag) { bag.clear(); }},
        {"read", [](CProperties& bag) { readBag(bag, "<Properties><int Name=\"read\" Value=\"2\"/></Properties>"); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.first);
        Bag defaults = makeDefaults();
        // Taken before the step: the bag may share values with the defaults, so a write into one
        // in place would show up below as changed text.
        const std::string defaultsText = writeBag(*defaults);
        Bag bag = makeOwn();
        bag->setFallback(defaults.get());
        // This bag draws on the same defaults but has no fallback, so it is the plain model that
        // the other must match.
        Bag copied = filledWith(makeOwn(), *defaults);
        step.second(*bag);
        step.second(*copied);

        expectSameBag(*copied, *bag);
        EXPECT_EQ(writeBag(*copied), writeBag(*bag));
        expectSameBag(*copied, *bag->clone());
        // The names new and read exist only after their own steps and none in no case, so lookups
        // of absent names are compared as well.
        for (const char* name : {"extra", "level", "sound", "empty", "name", "volume", "new", "read", "none"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(copied->indexOf(name), bag->indexOf(name));
            EXPECT_EQ(copied->getString(name), bag->getString(name));
        }
        EXPECT_EQ(defaultsText, writeBag(*defaults));
    }
}

TEST(CProperties, AFallbackIsReadAsItIsAndSharesItsValues)
{
    Bag defaults = makeDefaults();
    Bag bag = makeOwn();
    bag->setFallback(defaults.get());
    EXPECT_EQ(defaults.get(), bag->getFallback());
    // The two references are equal, not just their values: the bag hands out the defaults' own
    // object.
    EXPECT_EQ(defaults->get("sound"), bag->get("sound"));
    EXPECT_EQ(core::stringc("first"), bag->getString("name"));
    EXPECT_EQ(5, bag->getInt("level"));
    // Read at each use: a default set later is seen until the bag is changed.
    defaults->setFloat("volume", 20.f);
    defaults->addInt("late", 7);
    EXPECT_EQ(core::stringc("20.000000"), bag->getString("volume"));
    EXPECT_EQ(7, bag->getInt("late"));
    // The first change takes the fallback's entries into the bag and drops the link, even though
    // level was the bag's own. From here late is fixed at 7.
    bag->setInt("level", 6);
    EXPECT_EQ(nullptr, bag->getFallback());
    defaults->setInt("late", 8);
    // The 7 can remain only if setInt on the defaults does not write into a value object that both
    // bags hold.
    EXPECT_EQ(7, bag->getInt("late"));
    // A bag is not its own fallback.
    bag->setFallback(bag.get());
    // With itself as fallback, the lookup of a missing name could go round without end, so the
    // call leaves no fallback.
    EXPECT_EQ(nullptr, bag->getFallback());
}
