/*
 * Reads particle collections from XML text held in memory and checks which emitters end up in the
 * collection, which in the content manager's cache, and who holds references to them. Text goes
 * through a reader into readXml, which creates emitters by kind, keeps the named ones and shares
 * them with the cache of the manager in the collection's key. The fixture is built anew for each
 * test, so cached prototypes from one test don't reach the next. Reference counts tell the owners
 * apart: two means cache and collection, one means a single holder.
 */
#include "engine/platform/particles/ParticleCollection.h"

#include "engine/core/CProperties.h"
#include "engine/platform/particles/PointEmitter.h"
#include "engine/platform/particles/RectangleEmitter.h"
#include "tests/engine/core/PropertyXmlSupport.h"
#include "tests/engine/platform/particles/ParticleContentSupport.h"

#include <gtest/gtest.h>

using namespace corvado;

namespace {

// Must match the four letters under which the fixture looks up its emitter processor; with another
// tag the cache lookups below would search a different content type.
constexpr u32 particleEmitterType = makeContentType("pemt");

// One complete named emitter, which the tests use whole or cut short. Its ranges are written with
// two separators, 5;6 and 2, 8, and its colour begins with zeros, so the parsed values checked
// below cover both spellings and the leading zeros.
const std::string smoke = "<ParticleEmitter Type=\"PointEmitter\"><Properties>"
                          "<string Name=\"Name\" Value=\"Smoke\"/>"
                          "<vector2d Name=\"PPSRange\" Value=\"5;6\"/>"
                          "<vector2d Name=\"RadiusRange\" Value=\"2, 8\"/>"
                          "<color Name=\"ColorEnd\" Value=\"00ff0000\"/>"
                          "</Properties></ParticleEmitter>";

// Adds text input to the shared fixture. Collections made here get a key bound to the fixture's
// manager, and that binding decides whose cache their emitters enter.
class ParticleCollectionTest : public corvado::testing::CParticleContentFixture {
protected:
    // A collection of this fixture's manager read from text; false when refused.
    bool read(ParticleCollection& target, const std::string& text)
    {
        // Held in a local so that the reader lives through the whole call; readXml gets a bare
        // pointer.
        CSharedRef<IXMLReader> reader = fakes::xmlReaderFor(text);
        return target.readXml(reader.get());
    }

    CSharedRef<ParticleCollection> makeCollection(const char* name = "effects.prt")
    {
        return CSharedRef<ParticleCollection>(new ParticleCollection(CContentKey(manager.get(), name)));
    }
};

} // namespace

TEST_F(ParticleCollectionTest, Identity)
{
    auto collection = makeCollection();
    // From the lowest byte up, 70 72 74 63 are the ASCII letters p, r, t, c, the tag under which
    // the fixture looks up its collection processor.
    EXPECT_EQ(0x63747270u, collection->getContentType());
    EXPECT_EQ(u32(ECF_NOT_CACHEABLE), collection->getContentFlags());
    EXPECT_EQ(0u, collection->getEventMask());
    // Unlike its emitters, which are cached and handed out as clones, a collection is flagged as
    // not cacheable and gives no clone.
    EXPECT_EQ(nullptr, collection->clone());
}

TEST_F(ParticleCollectionTest, NamedEmittersOfKnownKindsEnterTheCache)
{
    // Five emitter elements go in and two survive. Rain spreads its settings over two Properties
    // blocks, and both must reach the same emitter: the first gives its name, the second the
    // XRange checked below.
    const std::string text = "<?xml version=\"1.0\"?>\n<ParticleCollection>\n<!-- effects -->\n" + smoke +
                             "<ParticleEmitter Type=\"RectangleEmitter\"><Properties>"
                             "<string Name=\"Name\" Value=\"Rain\"/></Properties>"
                             "<Properties><vector2d Name=\"XRange\" Value=\"0;50\"/></Properties></ParticleEmitter>"
                             // Letter case counts: not created, children skipped.
                             "<ParticleEmitter Type=\"pointemitter\"><Properties>"
                             "<string Name=\"Name\" Value=\"Lost\"/></Properties></ParticleEmitter>"
                             // No name: read and discarded.
                             "<ParticleEmitter Type=\"PointEmitter\"><Properties>"
                             "<vector2d Name=\"PPSRange\" Value=\"1;1\"/></Properties></ParticleEmitter>"
                             "<ParticleEmitter Type=\"PointEmitter\"/>"
                             "</ParticleCollection>\n";
    auto collection = makeCollection();
    ASSERT_TRUE(read(*collection, text));
    // Unknown kinds and nameless emitters are tolerated: the read succeeds and logs no error for
    // them.
    EXPECT_EQ(0u, log.errors());

    ASSERT_EQ(2u, collection->getEmitterCount());
    // Smoke was read first, yet Rain leads the iteration: the order follows the names, not the
    // document.
    EXPECT_EQ(core::stringc("Rain"), collection->getEmitters().begin()->first);
    auto* cachedSmoke = static_cast<BaseEmitter*>(cached(particleEmitterType, "Smoke"));
    ASSERT_NE(nullptr, cachedSmoke);
    // Cache and collection share one object instead of holding copies, so a change made through
    // one shows in the other.
    EXPECT_EQ(collection->getEmitter("Smoke"), cachedSmoke);
    EXPECT_EQ(2, cachedSmoke->getReferenceCount()); // the cache and the collection
    ASSERT_EQ(EMT_POINT_EMITTER, cachedSmoke->getType());
    const auto* point = static_cast<PointEmitter*>(cachedSmoke);
    EXPECT_EQ(core::vector2df(5, 6), point->getPPSRange());
    EXPECT_EQ(core::vector2df(2, 8), point->getRadiusRange());
    EXPECT_EQ(0x00FF0000u, point->getColorEnd().color);
    EXPECT_EQ(nullptr, point->getManager());

    auto* rain = static_cast<BaseEmitter*>(cached(particleEmitterType, "Rain"));
    ASSERT_NE(nullptr, rain);
    ASSERT_EQ(EMT_RECTANGLE_EMITTER, rain->getType());
    EXPECT_EQ(core::vector2df(0, 50), static_cast<RectangleEmitter*>(rain)->getXRange());
    EXPECT_EQ(nullptr, cached(particleEmitterType, "Lost"));

    // A request by name hands out a clone of the prototype.
    CSharedRef<IContent> handed = get(particleEmitterType, "Smoke");
    ASSERT_TRUE(handed);
    EXPECT_NE(cachedSmoke, handed.get());
    EXPECT_EQ(core::stringc("Smoke"), static_cast<BaseEmitter*>(handed.get())->getName());
    EXPECT_EQ(EMT_POINT_EMITTER, static_cast<BaseEmitter*>(handed.get())->getType());

    // The prototypes outlive the collection in the cache.
    collection.reset();
    // The bare pointer is still valid after the reset because the cache's reference keeps the
    // emitter alive: the count falls from two to one, not to zero.
    EXPECT_EQ(1, cachedSmoke->getReferenceCount());
    EXPECT_EQ(cachedSmoke, cached(particleEmitterType, "Smoke"));
}

TEST_F(ParticleCollectionTest, ARereadKeepsTheFirstEmittersInTheCache)
{
    const std::string text = "<ParticleCollection>" + smoke + "</ParticleCollection>";
    auto first = makeCollection();
    ASSERT_TRUE(read(*first, text));
    IContent* original = cached(particleEmitterType, "Smoke");
    ASSERT_NE(nullptr, original);

    auto second = makeCollection();
    ASSERT_TRUE(read(*second, text));
    EXPECT_EQ(original, cached(particleEmitterType, "Smoke"));
    ASSERT_NE(nullptr, second->getEmitter("Smoke"));
    // The name was already taken, so the second Smoke stays out of the cache and belongs to its
    // collection alone, hence the count of one.
    EXPECT_NE(original, second->getEmitter("Smoke"));
    EXPECT_EQ(1, second->getEmitter("Smoke")->getReferenceCount());

    // Within one document the first of two equal names stays too.
    auto third = makeCollection();
    const std::string twice = "<ParticleCollection>" + smoke +
                              "<ParticleEmitter Type=\"RectangleEmitter\"><Properties>"
                              "<string Name=\"Name\" Value=\"Smoke\"/></Properties></ParticleEmitter>"
                              "</ParticleCollection>";
    ASSERT_TRUE(read(*third, twice));
    ASSERT_EQ(1u, third->getEmitterCount());
    // The point kind proves that the first element won; a replacement would have left a rectangle
    // emitter under this name.
    EXPECT_EQ(EMT_POINT_EMITTER, third->getEmitter("Smoke")->getType());
}

TEST_F(ParticleCollectionTest, WrittenDocumentReadsBackTheSame)
{
    auto source = makeCollection();
    ASSERT_TRUE(read(*source,
                     "<ParticleCollection>" + smoke +
                         "<ParticleEmitter Type=\"RectangleEmitter\"><Properties>"
                         "<string Name=\"Name\" Value=\"Rain\"/><vector2d Name=\"YRange\" Value=\"3;4\"/>"
                         "<vector2d Name=\"LifeTimeRange\" Value=\"1000;1000\"/>"
                         "<float Name=\"ScaleVariation\" Value=\"0.5\"/></Properties></ParticleEmitter>"
                         "</ParticleCollection>"));
    const std::string text = fakes::writeXmlText([&](IXMLWriter* writer) { EXPECT_TRUE(source->writeXml(writer)); });

    // Into a second manager, whose cache is still empty.
    CSharedRef<CContentManager> other(new CContentManager(nullptr, files.get(), processors.get()));
    // The key has to name the second manager. In the first one Smoke and Rain are already cached,
    // so the copies would be kept out and the cache check on the twins below would fail.
    CSharedRef<ParticleCollection> copy(new ParticleCollection(CContentKey(other.get(), "copy.prt")));
    CSharedRef<IXMLReader> reader = fakes::xmlReaderFor(text);
    ASSERT_TRUE(copy->readXml(reader.get())) << text;
    ASSERT_EQ(2u, copy->getEmitterCount());
    // Emitters are matched by name, so the comparison doesn't depend on the order in which the
    // document lists them.
    for (const auto& entry : source->getEmitters()) {
        SCOPED_TRACE(entry.first.c_str());
        BaseEmitter* twin = copy->getEmitter(entry.first);
        ASSERT_NE(nullptr, twin);
        EXPECT_EQ(entry.second->getType(), twin->getType());
        EXPECT_EQ(twin, other->findInCache(particleEmitterType, CContentKey(other.get(), entry.first)));
        CSharedRef<CProperties> expected(new CProperties());
        CSharedRef<CProperties> actual(new CProperties());
        entry.second->getProperties(expected.get());
        twin->getProperties(actual.get());
        // Asserted before the walk, because the loop uses one index for both bags.
        ASSERT_EQ(expected->getCount(), actual->getCount());
        for (u32 i = 0; i < expected->getCount(); ++i) {
            EXPECT_EQ(expected->getNameAt(i), actual->getNameAt(i));
            // Comparing the text form lets one loop handle strings, ranges, colours and floats
            // alike.
            EXPECT_EQ(propertyToString(expected->getAt(i)), propertyToString(actual->getAt(i)));
        }
    }
    // Fixed values are checked as well, since the loop would also pass if both sides had lost the
    // same setting.
    const auto* rain = static_cast<RectangleEmitter*>(copy->getEmitter("Rain"));
    EXPECT_EQ(core::vector2df(1000, 1000), rain->getLifeTimeRange());
    EXPECT_EQ(0.5f, rain->getScaleVariation());
}

TEST_F(ParticleCollectionTest, MalformedDocumentsLoadNothing)
{
    // This document is well formed, with 300 opened groups and 300 closing tags, so its depth
    // alone gets it refused.
    std::string nested = "<ParticleCollection>" + smoke;
    for (int i = 0; i < 300; ++i)
        nested += "<Group>";
    for (int i = 0; i < 300; ++i)
        nested += "</Group>";
    nested += "</ParticleCollection>";

    // Several cases put a complete Smoke before the fault. A reader that cached emitters while
    // still parsing would leave it behind, so they may enter the cache only once the document has
    // proved good to its end. Cutting 30 characters removes all but the first of the 31 in the two
    // closing tags, so that text stops at a lone opening bracket.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"text only", "no markup here"},
        {"other root", "<Scene>" + smoke + "</Scene>"},
        {"truncated after an emitter", "<ParticleCollection>" + smoke},
        {"truncated inside an emitter", "<ParticleCollection>" + smoke.substr(0, smoke.size() - 30)},
        {"emitter closed by a foreign tag", "<ParticleCollection>" + smoke + "<ParticleEmitter Type=\"PointEmitter\">"
                                            "</ParticleCollection>"},
        {"mismatched end", "<ParticleCollection>" + smoke + "</Scene>"},
        {"unknown kind left open", "<ParticleCollection>" + smoke + "<ParticleEmitter Type=\"Spiral\">"
                                   "</ParticleCollection>"},
        {"nested too deeply", nested},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count below expects exactly one error, so the lines of the previous case have to go
        // first.
        log.lines.clear();
        auto collection = makeCollection("broken.prt");
        EXPECT_FALSE(read(*collection, c.text));
        EXPECT_EQ(0u, collection->getEmitterCount());
        // The cases share one manager, so an emitter leaked by one of them would fail the later
        // ones too.
        EXPECT_EQ(nullptr, cached(particleEmitterType, "Smoke"));
        ASSERT_EQ(1u, log.errors());
        EXPECT_EQ("broken.prt", log.lines.back().hint);
    }
}

TEST_F(ParticleCollectionTest, AReadStartsFromAnEmptyCollection)
{
    auto collection = makeCollection();
    ASSERT_TRUE(read(*collection, "<ParticleCollection>" + smoke + "</ParticleCollection>"));
    // A bare pointer is enough here: the cache still holds the emitter after the collection lets
    // go of it.
    BaseEmitter* held = collection->getEmitter("Smoke");
    EXPECT_EQ(2, held->getReferenceCount());
    // An unclosed root fails, and the former content is gone as well: a failed read leaves the
    // collection empty instead of restoring what it held.
    EXPECT_FALSE(read(*collection, "<ParticleCollection>"));
    EXPECT_EQ(0u, collection->getEmitterCount());
    EXPECT_EQ(1, held->getReferenceCount());
    // A self-closed root is a valid empty collection. An emitter count of zero therefore doesn't
    // signal failure; the return value does.
    EXPECT_TRUE(read(*collection, "<ParticleCollection/>"));
    EXPECT_EQ(0u, collection->getEmitterCount());

    // Without a content manager nothing is read.
    ParticleCollection loose(CContentKey(nullptr, "loose.prt"));
    // The same document loads when the key has a manager, so the null manager is the reason for
    // the refusal.
    CSharedRef<IXMLReader> reader = fakes::xmlReaderFor("<ParticleCollection>" + smoke + "</ParticleCollection>");
    EXPECT_FALSE(loose.readXml(reader.get()));
    EXPECT_FALSE(collection->readXml(nullptr));
}

TEST_F(ParticleCollectionTest, AddEmitterKeepsTheFirstOfAName)
{
    auto collection = makeCollection();
    CSharedRef<PointEmitter> first(new PointEmitter(CContentKey()));
    CSharedRef<PointEmitter> second(new PointEmitter(CContentKey()));
    // The names are set before adding, because addEmitter takes no name argument and files the
    // emitter under its own.
    first->setName("Spark");
    second->setName("Spark");
    EXPECT_TRUE(collection->addEmitter(first.get()));
    EXPECT_FALSE(collection->addEmitter(second.get()));
    EXPECT_FALSE(collection->addEmitter(nullptr));
    // A refused emitter gains no reference: second stays at the one its CSharedRef holds, while
    // first also has the collection's, which clear() gives back.
    EXPECT_EQ(2, first->getReferenceCount());
    EXPECT_EQ(1, second->getReferenceCount());
    EXPECT_EQ(first.get(), collection->getEmitter("Spark"));
    EXPECT_EQ(nullptr, collection->getEmitter("Other"));
    collection->clear();
    EXPECT_EQ(1, first->getReferenceCount());
    EXPECT_EQ(0u, collection->getEmitterCount());
}
