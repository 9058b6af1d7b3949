/*
 * Drives the name-to-creator table of CPropertyDataFactory: a type name and an optional content
 * manager go in, and a new reference-counted value or an empty reference comes out. Results are
 * compared by type number, type name and text form, and propertyCast then reaches the parts that
 * text cannot show, such as the manager or the nested bag. The tests share one factory instance,
 * so a name that one of them registers is still taken for whatever runs later in the process.
 */
#include "engine/core/CPropertyDataFactory.h"

#include "engine/core/CPropertyDataAtlasTexture.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataFont.h"
#include "engine/core/CPropertyDataProperties.h"
#include "engine/core/CPropertyDataSound.h"
#include "engine/core/CPropertyDataStringWArray.h"

#include "FakeContentResolver.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvado;
using namespace corvado::fakes;

TEST(CPropertyDataFactory, MakesEmptyValuesOfTheFifteenTypes)
{
    const struct {
        const wchar_t* name;
        s32 type;
        const char* text;
    } cases[] = {
        {L"bool", 2, "false"},
        {L"int", 1, "0"},
        {L"float", 3, "0.000000"},
        {L"color", 4, "00000000"}, // starts at 0, never uninitialised
        {L"colorf", 5, "0.000000;0.000000;0.000000;0.000000"},
        {L"vector2d", 6, "0.000000;0.000000"},
        {L"vector3d", 7, "0.000000;0.000000;0.000000"},
        {L"rect", 8, "0.000000;0.000000;0.000000;0.000000"},
        {L"string", 9, ""},
        {L"stringw", 10, ""},
        {L"stringwArray", 11, ""},
        {L"font", 14, ""},
        {L"atlasTexture", 13, ""},
        {L"sound", 15, ""},
        {L"properties", 12, ""},
    };
    for (const auto& c : cases) {
        // The rows share one loop body, so the trace adds the type number to a failure to tell
        // which row it came from.
        SCOPED_TRACE(c.type);
        CPropertyRef value = CPropertyDataFactory::Instance().create(c.name, nullptr);
        // An assertion that ends the test, because the lines below dereference the value.
        ASSERT_TRUE(value);
        // A count of 1 means the returned reference is the sole owner and the factory keeps no
        // hold on what it made.
        EXPECT_EQ(1, value->getReferenceCount());
        EXPECT_EQ(c.type, value->getType());
        EXPECT_EQ(core::stringw(c.name), value->getTypeName());
        EXPECT_EQ(std::string(c.text), value->toString().c_str());
    }
    // A list gives empty text even when it has items, so the row above proves nothing about its
    // length.
    EXPECT_EQ(0u, propertyToStringWArray(CPropertyDataFactory::Instance().create(L"stringwArray", nullptr)).size());
    CPropertyRef bag = CPropertyDataFactory::Instance().create(L"properties", nullptr);
    EXPECT_EQ(nullptr, propertyCast<CPropertyDataProperties>(bag)->getProperties());
}

TEST(CPropertyDataFactory, UnknownNamesGiveNothing)
{
    // Names match whole and by case: "Int" and "int " both miss although "int" is registered.
    for (const wchar_t* name : {L"double", L"Int", L"none", L"", L"int "})
        EXPECT_FALSE(CPropertyDataFactory::Instance().create(name, nullptr)) << core::stringc(name).c_str();
}

TEST(CPropertyDataFactory, ContentReferencesKeepTheManager)
{
    FakeContentResolver manager;
    CPropertyDataFactory& factory = CPropertyDataFactory::Instance();
    // The temporary reference lives to the end of the full expression, so the raw pointer from
    // propertyCast is still valid for the call.
    EXPECT_EQ(&manager, propertyCast<CPropertyDataFont>(factory.create(L"font", &manager))->getContentManager());
    EXPECT_EQ(&manager, propertyCast<CPropertyDataSound>(factory.create(L"sound", &manager))->getContentManager());
    EXPECT_EQ(&manager,
              propertyCast<CPropertyDataAtlasTexture>(factory.create(L"atlasTexture", &manager))->getContentManager());
    // A nested bag gets none, whatever manager the reader has.
    CPropertyRef bag = factory.create(L"properties", &manager);
    EXPECT_EQ(nullptr, propertyCast<CPropertyDataProperties>(bag)->getProperties());
}

namespace {

// Gives 2.5, which the built-in float creator does not (it starts at 0), so the text "2.500000"
// proves that this function ran.
CPropertyRef makeFloat(IContentResolver*) { return CPropertyDataFloat::create(2.5f); }

} // namespace

TEST(CPropertyDataFactory, FirstRegistrationWins)
{
    CPropertyDataFactory& factory = CPropertyDataFactory::Instance();
    EXPECT_FALSE(factory.registerCreator(L"int", &makeFloat));
    // Type 1 is still the built-in int; had the refused creator replaced it, the float's type 3
    // would appear.
    EXPECT_EQ(1, factory.create(L"int", nullptr)->getType());

    EXPECT_TRUE(factory.registerCreator(L"half", &makeFloat));
    EXPECT_FALSE(factory.registerCreator(L"half", &makeFloat));
    EXPECT_FALSE(factory.registerCreator(L"nothing", nullptr));
    CPropertyRef made = factory.create(L"half", nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(core::stringc("2.500000"), made->toString());
}
