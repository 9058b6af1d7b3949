/*
 * Puts a base emitter through the routes by which its settings travel: setters and getters, a
 * property bag, access by name, a clone, and XML in both directions. The helpers build a fresh
 * emitter, collect its bag and place a reader on an element, so the tests share no emitter. Name,
 * PPSRange and LifeTimeRange take part in those routes, while the emit position, the particle
 * array and the timers manager count as running state and stay out of a clone. A reader has to
 * stand on the emitter's element before readXml is called.
 */
#include "engine/platform/particles/BaseEmitter.h"

#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimersManager.h"
#include "engine/platform/particles/CParticleArray.h"
#include "tests/engine/core/PropertyXmlSupport.h"
#include "tests/engine/platform/particles/EmitterTestSupport.h"

#include <gtest/gtest.h>

using namespace corvado;
using corvado::testing::bagKeys;
using corvado::testing::bagRange;
using corvado::testing::vec;

namespace {

// The reference takes over the count that new gives, so an emitter from here starts at a reference
// count of 1. The count checks further down build on that.
CSharedRef<BaseEmitter> makeEmitter()
{
    // The key is made with a null manager, so these tests need no content manager.
    return CSharedRef<BaseEmitter>(new BaseEmitter(CContentKey(nullptr, "Sparks.prt")));
}

CSharedRef<CProperties> bagOf(const BaseEmitter& emitter)
{
    // A new bag for every call keeps keys of an earlier call out of the result. This matters
    // because getProperties leaves out defaults instead of overwriting them.
    CSharedRef<CProperties> bag(new CProperties());
    emitter.getProperties(bag.get());
    return bag;
}

// A reader standing on the first "ParticleEmitter" element of text.
CSharedRef<IXMLReader> readerOnEmitter(const std::string& text)
{
    CSharedRef<IXMLReader> reader = fakes::xmlReaderFor(text);
    // A failed search is reported here but does not stop the test, so a later readXml failure may
    // only be a consequence of this one.
    EXPECT_TRUE(fakes::moveToElement(reader.get(), L"ParticleEmitter"));
    return reader;
}

} // namespace

TEST(BaseEmitter, DefaultsAndIdentity)
{
    auto emitter = makeEmitter();
    EXPECT_EQ(0, emitter->getType());
    EXPECT_TRUE(emitter->isKindOf(EMT_BASE_EMITTER));
    EXPECT_FALSE(emitter->isKindOf(EMT_POINT_EMITTER));
    EXPECT_STREQ(L"BaseEmitter", emitter->getTypeName());
    EXPECT_STREQ(L"BaseEmitter", emitter->getClassName());
    EXPECT_EQ(0x746D6570u, emitter->getContentType());
    EXPECT_EQ(0u, emitter->getContentFlags());
    EXPECT_EQ(30u, emitter->getPeriodMs());
    EXPECT_EQ(nullptr, emitter->getManager());
    EXPECT_EQ(nullptr, emitter->getParticles());
    EXPECT_TRUE(emitter->getName().empty());
    EXPECT_EQ(vec(10, 10), emitter->getPPSRange());
    EXPECT_EQ(vec(2000, 3000), emitter->getLifeTimeRange());
    EXPECT_EQ(vec(0, 0), emitter->getEmitPosition());
}

TEST(BaseEmitter, EmitsNothingAndStaysScheduled)
{
    auto emitter = makeEmitter();
    CParticleArray particles(8);
    emitter->setParticles(&particles);
    // 100 calls of 30 ms make 3 s, enough for 30 particles at the default rate of 10 per second.
    // The base class still adds none, and its true result asks to stay scheduled.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(emitter->onTimer(30));
    EXPECT_EQ(0u, particles.size());
}

TEST(BaseEmitter, TimersManagerAttachMoveAndStop)
{
    CSharedRef<CTimersManager> first(new CTimersManager());
    CSharedRef<CTimersManager> second(new CTimersManager());
    auto emitter = makeEmitter();

    EXPECT_TRUE(emitter->setTimersManager(first.get()));
    EXPECT_EQ(first.get(), emitter->getManager());
    const s32 heldByFirst = emitter->getReferenceCount();
    // One reference belongs to the local variable and one to the timers manager.
    EXPECT_EQ(2, heldByFirst);

    // The same manager again: not added a second time.
    EXPECT_TRUE(emitter->setTimersManager(first.get()));
    EXPECT_EQ(heldByFirst, emitter->getReferenceCount());

    // Moving must leave the first manager before joining the second is complete: a count of 3
    // below would mean that the first still holds the emitter.
    EXPECT_TRUE(emitter->setTimersManager(second.get()));
    EXPECT_EQ(second.get(), emitter->getManager());
    EXPECT_EQ(2, emitter->getReferenceCount());

    emitter->stopEmitting();
    EXPECT_EQ(nullptr, emitter->getManager());
    EXPECT_EQ(1, emitter->getReferenceCount());
    // Stopping an emitter that has no manager must be harmless. A second release here would take
    // away the reference of the local variable.
    emitter->stopEmitting();
    EXPECT_EQ(nullptr, emitter->getManager());

    emitter->setTimersManager(first.get());
    // A null manager is a valid request to detach and succeeds, with the same outcome as
    // stopEmitting.
    EXPECT_TRUE(emitter->setTimersManager(nullptr));
    EXPECT_EQ(nullptr, emitter->getManager());
    EXPECT_EQ(1, emitter->getReferenceCount());
}

TEST(BaseEmitter, BagHoldsOnlyValuesThatDifferFromTheDefaults)
{
    auto emitter = makeEmitter();
    EXPECT_EQ(0u, bagOf(*emitter)->getCount());

    emitter->setLifeTimeRange(vec(1000, 1000));
    EXPECT_EQ(std::vector<std::string>{"LifeTimeRange"}, bagKeys(*bagOf(*emitter)));

    emitter->setName("Smoke");
    emitter->setPPSRange(vec(10, 10.5f));
    auto bag = bagOf(*emitter);
    // The keys come in the order of the property table, not in the order of the setter calls:
    // LifeTimeRange was set first and is still last.
    EXPECT_EQ((std::vector<std::string>{"Name", "PPSRange", "LifeTimeRange"}), bagKeys(*bag));
    EXPECT_EQ(core::stringc("Smoke"), bag->getString("Name"));
    EXPECT_EQ(vec(10, 10.5f), bagRange(*bag, "PPSRange"));

    // A hair off the default is still written: the comparison is exact.
    emitter->setPPSRange(vec(10, 10.0001f));
    EXPECT_EQ(vec(10, 10.0001f), bagRange(*bagOf(*emitter), "PPSRange"));

    // A null bag has to be tolerated. There is no result to check, so the test passes by getting
    // through the call.
    emitter->getProperties(nullptr);
}

TEST(BaseEmitter, BagRoundTripKeepsEveryValue)
{
    auto source = makeEmitter();
    source->setName("Smoke");
    source->setPPSRange(vec(3, 7));
    source->setLifeTimeRange(vec(1000, 1000));

    auto copy = makeEmitter();
    // The temporary bag lives until the end of the whole statement, so the raw pointer stays valid
    // during setProperties.
    copy->setProperties(bagOf(*source).get());
    EXPECT_EQ(core::stringc("Smoke"), copy->getName());
    EXPECT_EQ(vec(3, 7), copy->getPPSRange());
    EXPECT_EQ(vec(1000, 1000), copy->getLifeTimeRange());

    // Read into an emitter that is not at its defaults, a default bag changes nothing.
    copy->setProperties(bagOf(*makeEmitter()).get());
    // Because defaults are left out of a bag and missing keys leave the target alone, a bag cannot
    // bring a changed emitter back to its defaults: (3, 7) stays instead of turning into (10, 10).
    EXPECT_EQ(vec(3, 7), copy->getPPSRange());
}

TEST(BaseEmitter, BagValuesOfAnotherTypeReadAsZeroAndNameAsText)
{
    auto emitter = makeEmitter();
    emitter->setName("Old");
    CSharedRef<CProperties> bag(new CProperties());
    // A key that is present with the wrong type is not treated like a missing key. The number 42
    // becomes the text "42", while the ranges drop to (0, 0) instead of keeping their old values;
    // even the text "5;5" is not parsed as a vector.
    bag->addInt("Name", 42);
    bag->addString("PPSRange", "5;5");
    bag->addFloat("LifeTimeRange", 100.f);
    emitter->setProperties(bag.get());
    EXPECT_EQ(core::stringc("42"), emitter->getName());
    EXPECT_EQ(vec(0, 0), emitter->getPPSRange());
    EXPECT_EQ(vec(0, 0), emitter->getLifeTimeRange());

    emitter->setProperties(nullptr);
}

TEST(BaseEmitter, PropertiesByName)
{
    auto emitter = makeEmitter();
    const CPropertyTable& table = emitter->getPropertyTable();
    // The position in the table is part of what is checked, since the bag test expects its keys in
    // this same order.
    ASSERT_EQ(3u, table.size());
    EXPECT_EQ(core::stringc("Name"), table[0].name);
    EXPECT_EQ(core::stringc("PPSRange"), table[1].name);
    EXPECT_EQ(core::stringc("LifeTimeRange"), table[2].name);

    EXPECT_TRUE(emitter->setProperty("PPSRange", CPropertyDataVector2d::create(vec(20, 40))));
    EXPECT_EQ(vec(20, 40), emitter->getPPSRange());
    // The reference is kept in a local so that the data pointer cast from it stays valid for the
    // checks below.
    const CPropertyRef held = emitter->getProperty("PPSRange");
    const CPropertyDataVector2d* pps = propertyCast<CPropertyDataVector2d>(held);
    ASSERT_NE(nullptr, pps);
    EXPECT_EQ(vec(20, 40), pps->getValue());

    EXPECT_TRUE(emitter->setProperty("Name", CPropertyDataString::create("Fire")));
    EXPECT_EQ(core::stringc("Fire"), propertyToString(emitter->getProperty("Name")));
    // By name, a value of another type counts as the empty name or the zero range.
    EXPECT_TRUE(emitter->setProperty("Name", CPropertyDataInt::create(3)));
    // This differs from the bag route, where an integer name is turned into text: there 42 gives
    // "42", here 3 gives the empty name.
    EXPECT_TRUE(emitter->getName().empty());
    // The result tells whether the name is known, not whether the value fits, so even a null
    // reference returns true and zeroes the range.
    EXPECT_TRUE(emitter->setProperty("LifeTimeRange", CPropertyRef()));
    EXPECT_EQ(vec(0, 0), emitter->getLifeTimeRange());

    // A name outside the table is refused, and reading it gives a null reference instead of some
    // default value.
    EXPECT_FALSE(emitter->setProperty("RadiusRange", CPropertyDataVector2d::create(vec(1, 1))));
    EXPECT_TRUE(emitter->getProperty("RadiusRange").isNull());
}

TEST(BaseEmitter, CloneCopiesSettingsButNotTheRunningState)
{
    CSharedRef<CTimersManager> timers(new CTimersManager());
    CParticleArray particles(4);
    auto emitter = makeEmitter();
    emitter->setName("Smoke");
    emitter->setPPSRange(vec(1, 2));
    emitter->setLifeTimeRange(vec(3, 4));
    emitter->setEmitPosition(vec(5, 6));
    emitter->setParticles(&particles);
    emitter->setTimersManager(timers.get());

    CSharedRef<IContent> made(emitter->clone());
    ASSERT_TRUE(made);
    BaseEmitter* copy = static_cast<BaseEmitter*>(made.get());
    // The clone arrives with a single reference, which the variable above has taken over. A higher
    // count would leak the copy.
    EXPECT_EQ(1, copy->getReferenceCount());
    EXPECT_EQ(0, copy->getType());
    EXPECT_EQ(emitter->getContentKey().nameId, copy->getContentKey().nameId);
    EXPECT_EQ(core::stringc("Smoke"), copy->getName());
    EXPECT_EQ(vec(1, 2), copy->getPPSRange());
    EXPECT_EQ(vec(3, 4), copy->getLifeTimeRange());
    // The source stood at (5, 6). The position belongs to the running state, so the copy is back
    // at the origin.
    EXPECT_EQ(vec(0, 0), copy->getEmitPosition());
    EXPECT_EQ(nullptr, copy->getParticles());
    EXPECT_EQ(nullptr, copy->getManager());
    // The manager holds a reference of its own. Without this call the emitter would still be alive
    // after the particle array on the stack, which it points to, is gone.
    emitter->stopEmitting();
}

TEST(BaseEmitter, ReadXmlAppliesBagsInOrder)
{
    // Two bags are direct children, and the later one wins where both have a key: PPSRange goes
    // from (1, 2) to (5, 6), while Name survives because the second bag lacks it. The Properties
    // element inside Comment is no direct child and must be skipped along with its parent.
    auto reader = readerOnEmitter("<ParticleCollection><ParticleEmitter Type=\"BaseEmitter\">"
                                  "<Properties><string Name=\"Name\" Value=\"Smoke\"/>"
                                  "<vector2d Name=\"PPSRange\" Value=\"1;2\"/></Properties>"
                                  "<Comment><Properties/></Comment>"
                                  "<Properties><vector2d Name=\"PPSRange\" Value=\"5;6\"/></Properties>"
                                  "</ParticleEmitter><ParticleEmitter/></ParticleCollection>");
    auto emitter = makeEmitter();
    ASSERT_TRUE(emitter->readXml(reader.get()));
    EXPECT_EQ(core::stringc("Smoke"), emitter->getName());
    EXPECT_EQ(vec(5, 6), emitter->getPPSRange());
    EXPECT_EQ(vec(2000, 3000), emitter->getLifeTimeRange());
    // The reader stands on the emitter's end: the next element is its sibling.
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(EXN_ELEMENT, reader->getNodeType());
    EXPECT_EQ(core::stringw(L"ParticleEmitter"), reader->getNodeName());
}

TEST(BaseEmitter, ReadXmlOfSelfClosingElementReadsNoSibling)
{
    // A self-closing element has no end tag of its own. Code that reads on until it meets one
    // would run into the sibling bag and pick up the name "Stolen".
    auto reader = readerOnEmitter("<ParticleCollection><ParticleEmitter Type=\"BaseEmitter\"/>"
                                  "<Properties><string Name=\"Name\" Value=\"Stolen\"/></Properties>"
                                  "</ParticleCollection>");
    auto emitter = makeEmitter();
    EXPECT_TRUE(emitter->readXml(reader.get()));
    EXPECT_TRUE(emitter->getName().empty());
}

TEST(BaseEmitter, MalformedElementLeavesTheEmitterUnchanged)
{
    const std::string bag = "<Properties><string Name=\"Name\" Value=\"Smoke\"/></Properties>";
    const char* const cases[] = {
        // The text ends inside the element.
        "<ParticleEmitter Type=\"BaseEmitter\">",
        // Ends inside a skipped child.
        "<ParticleEmitter Type=\"BaseEmitter\"><Extra>",
        // Closed by a foreign end tag.
        "<ParticleEmitter Type=\"BaseEmitter\"></ParticleCollection>",
    };
    for (const char* tail : cases) {
        SCOPED_TRACE(tail);
        std::string text = tail;
        // The first '>' closes the start tag, so a valid bag comes before the damage in every
        // case. The empty name afterwards shows that values read so far are not applied unless the
        // element ends properly.
        text.insert(text.find('>') + 1, bag);
        auto reader = readerOnEmitter(text);
        auto emitter = makeEmitter();
        EXPECT_FALSE(emitter->readXml(reader.get()));
        EXPECT_TRUE(emitter->getName().empty());
    }
    EXPECT_FALSE(makeEmitter()->readXml(nullptr));
}

TEST(BaseEmitter, DeeplyNestedChildrenAreRefused)
{
    // The text is well formed, so the refusal can come from the depth alone. The limit lies
    // somewhere below these 300 levels; its exact value is not pinned here.
    std::string text = "<ParticleEmitter Type=\"BaseEmitter\">";
    for (int i = 0; i < 300; ++i)
        text += "<a>";
    for (int i = 0; i < 300; ++i)
        text += "</a>";
    text += "</ParticleEmitter>";
    auto reader = readerOnEmitter(text);
    EXPECT_FALSE(makeEmitter()->readXml(reader.get()));
}

TEST(BaseEmitter, WriteXmlReadsBack)
{
    auto source = makeEmitter();
    source->setName("Smoke");
    source->setLifeTimeRange(vec(1000, 1000));
    const std::string text =
        fakes::writeXmlText([&](IXMLWriter* writer) { EXPECT_TRUE(source->writeXml(writer)); });
    EXPECT_NE(std::string::npos, text.find("Type=\"BaseEmitter\""));

    auto reader = readerOnEmitter(text);
    auto copy = makeEmitter();
    ASSERT_TRUE(copy->readXml(reader.get()));
    EXPECT_EQ(core::stringc("Smoke"), copy->getName());
    // The rate was at its default in the source and so is not in its bag; the copy shows its own
    // default here.
    EXPECT_EQ(vec(10, 10), copy->getPPSRange());
    EXPECT_EQ(vec(1000, 1000), copy->getLifeTimeRange());
}
