// What every value type shares, run over each of them: ids and names, clones,
// text and document round trips, and the end of an interpolation.
#include "engine/core/CPropertyDataBool.h"
#include "engine/core/CPropertyDataColor.h"
#include "engine/core/CPropertyDataColorf.h"
#include "engine/core/CPropertyDataFactory.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataFont.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataRect.h"
#include "engine/core/CPropertyDataSound.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/core/CPropertyDataVector2d.h"
#include "engine/core/CPropertyDataVector3d.h"
#include "engine/core/PropertyDataText.h"

#include "FakeContentResolver.h"
#include "PropertyXmlSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace corvado;
using namespace corvado::fakes;

namespace {

// One value type: its class, id and names, and two different texts in the
// form the type writes them.
template <class T, s32 id, const wchar_t* type, const wchar_t* className>
struct SCase {
    using Value = T;
    // The ids are written as plain numbers in the cases below, so renumbering a value type fails
    // the first typed test.
    static constexpr s32 typeId = id;
    static constexpr const wchar_t* typeName = type;
    static constexpr const wchar_t* name = className;
    // Read by the fixture in an if constexpr, which is why cases that leave it false need no kind
    // member.
    static constexpr bool refersToContent = false;
};

template <class T, s32 id, const wchar_t* type, const wchar_t* className>
struct SContentCase : SCase<T, id, type, className> {
    // Hides the false inherited from SCase, since a lookup through the derived case finds this one
    // first.
    static constexpr bool refersToContent = true;
};

// Named arrays are needed here because a string literal cannot be a template argument.
constexpr wchar_t intName[] = L"int", intClass[] = L"CPropertyDataInt";
constexpr wchar_t boolName[] = L"bool", boolClass[] = L"CPropertyDataBool";
constexpr wchar_t floatName[] = L"float", floatClass[] = L"CPropertyDataFloat";
constexpr wchar_t colorName[] = L"color", colorClass[] = L"CPropertyDataColor";
constexpr wchar_t colorfName[] = L"colorf", colorfClass[] = L"CPropertyDataColorf";
constexpr wchar_t vector2dName[] = L"vector2d", vector2dClass[] = L"CPropertyDataVector2d";
constexpr wchar_t vector3dName[] = L"vector3d", vector3dClass[] = L"CPropertyDataVector3d";
constexpr wchar_t rectName[] = L"rect", rectClass[] = L"CPropertyDataRect";
constexpr wchar_t stringName[] = L"string", stringClass[] = L"CPropertyDataString";
constexpr wchar_t stringwName[] = L"stringw", stringwClass[] = L"CPropertyDataStringW";
constexpr wchar_t fontName[] = L"font", fontClass[] = L"CPropertyDataFont";
constexpr wchar_t soundName[] = L"sound", soundClass[] = L"CPropertyDataSound";

// In every case the two texts must differ and be exactly what the type writes, as the tests
// compare strings. Most tests hold texts[1] and use texts[0] as the value to change to or start
// from. 65536 does not fit in 16 bits.
struct SInt : SCase<CPropertyDataInt, 1, intName, intClass> {
    static constexpr const char* texts[2] = {"-7", "65536"};
};
struct SBool : SCase<CPropertyDataBool, 2, boolName, boolClass> {
    static constexpr const char* texts[2] = {"false", "true"};
};
struct SFloat : SCase<CPropertyDataFloat, 3, floatName, floatClass> {
    // Both numbers are exact in binary, so six decimals print them without rounding.
    static constexpr const char* texts[2] = {"-0.500000", "14.000000"};
};
struct SColor : SCase<CPropertyDataColor, 4, colorName, colorClass> {
    // Lower case and leading zeros matter: "0" or "FF7F1A02" would not match the text written.
    static constexpr const char* texts[2] = {"00000000", "ff7f1a02"};
};
struct SColorf : SCase<CPropertyDataColorf, 5, colorfName, colorfClass> {
    // -1 and 2 lie outside 0..1 and must survive, so a type that clamped its components would
    // fail.
    static constexpr const char* texts[2]
        = {"0.000000;0.000000;0.000000;0.000000", "0.250000;-1.000000;2.000000;1.000000"};
};
struct SVector2d : SCase<CPropertyDataVector2d, 6, vector2dName, vector2dClass> {
    static constexpr const char* texts[2] = {"1.000000;-2.000000", "0.000000;3.500000"};
};
struct SVector3d : SCase<CPropertyDataVector3d, 7, vector3dName, vector3dClass> {
    static constexpr const char* texts[2] = {"1.000000;2.000000;3.000000", "-4.000000;0.000000;6.250000"};
};
struct SRect : SCase<CPropertyDataRect, 8, rectName, rectClass> {
    static constexpr const char* texts[2]
        = {"0.000000;0.000000;10.000000;20.000000", "-1.000000;2.000000;3.000000;4.000000"};
};
struct SString : SCase<CPropertyDataString, 9, stringName, stringClass> {
    // Quotes, angle brackets and the ampersand have to be escaped in an attribute, so this text
    // exercises the document round trip.
    static constexpr const char* texts[2] = {"", "a \"b\" <c> & d"};
};
struct SStringW : SCase<CPropertyDataStringW, 10, stringwName, stringwClass> {
    // The byte 0xe9 stands for U+00E9 when widened one character at a time, but takes two bytes in
    // a UTF-8 document. The hex escape ends before the t, which is not a hex digit.
    static constexpr const char* texts[2] = {"Button01", "\xe9t\xe9"};
};
// For content types the text is the name of a resource, and kind tells the fixture what to add to
// the resolver under that name.
struct SFont : SContentCase<CPropertyDataFont, 14, fontName, fontClass> {
    static constexpr EFakeKind kind = EFakeKind::Font;
    static constexpr const char* texts[2] = {"small.qfnt", "big.qfnt"};
};
struct SSound : SContentCase<CPropertyDataSound, 15, soundName, soundClass> {
    static constexpr EFakeKind kind = EFakeKind::Sound;
    static constexpr const char* texts[2] = {"click.ogg", "music/theme.ogg"};
};

// Each test gets a fresh fixture, and with it a fresh resolver, so content added for one case is
// not seen by another.
template <class Case>
class PropertyValueTypes : public ::testing::Test {
protected:
    using Value = typename Case::Value;

    PropertyValueTypes()
    {
        // Both names are added before the test body runs, so any value made there can be given
        // either text. For other types this branch is not instantiated.
        if constexpr (Case::refersToContent)
            for (const char* text : Case::texts)
                manager.add(Case::kind, text);
    }

    // A value as the factory makes it for a bag read through the manager.
    CPropertyRef empty() { return CPropertyDataFactory::Instance().create(Case::typeName, &manager); }
    // Goes through the factory and fromString, so nearly every test here also depends on the
    // type's text parser.
    CPropertyRef holding(const char* text)
    {
        CPropertyRef value = empty();
        value->fromString(text);
        return value;
    }

    FakeContentResolver manager; // outlives the values made in a test
};

using Cases = ::testing::Types<SInt, SBool, SFloat, SColor, SColorf, SVector2d, SVector3d, SRect, SString, SStringW,
                               SFont, SSound>;
// Every TYPED_TEST below runs once for each entry of Cases; a new value type is covered by adding
// its case struct there.
TYPED_TEST_SUITE(PropertyValueTypes, Cases);

// The characters are copied into the std::string before the temporary returned by propertyToString
// is destroyed.
std::string valueText(const CPropertyRef& value) { return propertyToString(value).c_str(); }

// A value of some other type.
CPropertyRef otherThan(s32 typeId)
{
    // An int serves for all types but int itself, which gets a bool. Neither refers to content, so
    // no resolver is passed.
    return CPropertyDataFactory::Instance().create(typeId == EPT_INT ? L"bool" : L"int", nullptr);
}

} // namespace

TYPED_TEST(PropertyValueTypes, AnswersItsIdNamesAndKind)
{
    using Value = typename TestFixture::Value;
    const CPropertyRef value = this->empty();
    ASSERT_TRUE(value);
    EXPECT_EQ(TypeParam::typeId, Value::typeId);
    EXPECT_EQ(TypeParam::typeId, value->getType());
    EXPECT_EQ(core::stringw(TypeParam::typeName), value->getTypeName());
    EXPECT_EQ(core::stringw(TypeParam::name), value->getClassName());
    // Runs one past EPT_SOUND, so unused and out-of-range ids must answer false. EPT_NONE matches
    // every value.
    for (s32 type = EPT_NONE; type <= EPT_SOUND + 1; ++type)
        EXPECT_EQ(type == EPT_NONE || type == TypeParam::typeId, value->isKindOf(type)) << type;
    EXPECT_NE(nullptr, propertyCast<Value>(value));
    const CPropertyRef other = otherThan(TypeParam::typeId);
    EXPECT_EQ(nullptr, propertyCast<Value>(other));
    // Names are shared by every value of the type.
    EXPECT_EQ(&value->getTypeName(), &this->empty()->getTypeName());
    // Addresses are compared, not texts: a value holding its own copy of the name would fail even
    // though the text is equal.
    EXPECT_EQ(&value->getClassName(), &value->clone()->getClassName());
}

TYPED_TEST(PropertyValueTypes, CloneIsAnIndependentValueOfTheSameType)
{
    const CPropertyRef original = this->holding(TypeParam::texts[1]);
    const CPropertyRef copy = original->clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(original.get(), copy.get());
    // A count of 1 means that copy holds the only reference; a higher one would keep the clone
    // alive after the test.
    EXPECT_EQ(1, copy->getReferenceCount());
    EXPECT_EQ(TypeParam::typeId, copy->getType());
    EXPECT_EQ(TypeParam::texts[1], valueText(copy));
    // Changing the copy after cloning shows that the two share no storage: the original must still
    // read as texts[1].
    copy->fromString(TypeParam::texts[0]);
    EXPECT_EQ(TypeParam::texts[0], valueText(copy));
    EXPECT_EQ(TypeParam::texts[1], valueText(original));
}

TYPED_TEST(PropertyValueTypes, TextReadsBackAsWritten)
{
    for (const char* written : TypeParam::texts) {
        SCOPED_TRACE(written);
        const CPropertyRef value = this->holding(written);
        EXPECT_EQ(written, valueText(value));
        EXPECT_EQ(widenText(written), value->toStringW());

        // Starts from the other text, so a fromString that did nothing could not pass.
        const CPropertyRef narrow = this->holding(TypeParam::texts[0] == written ? TypeParam::texts[1]
                                                                                 : TypeParam::texts[0]);
        narrow->fromString(value->toString());
        EXPECT_EQ(written, valueText(narrow));
        // The wide path starts from a newly made value instead, so it must also work with nothing
        // set before.
        const CPropertyRef wide = this->empty();
        wide->fromStringW(value->toStringW());
        EXPECT_EQ(written, valueText(wide));
    }
}

TYPED_TEST(PropertyValueTypes, ADocumentCopiesTheValue)
{
    const CPropertyRef original = this->holding(TypeParam::texts[1]);
    const std::string document = writeXmlText([&](IXMLWriter* writer) {
        writer->writeXMLHeader(); // marks the document as UTF-8
        EXPECT_TRUE(original->writeXml(writer, "v"));
    });
    // The element is named after the type, with Name before Value. The search stops at the opening
    // quote because the value itself may be escaped in the document.
    const std::string element = "<" + std::string(core::stringc(TypeParam::typeName).c_str()) + " Name=\"v\" Value=\"";
    EXPECT_NE(std::string::npos, document.find(element));

    CSharedRef<IXMLReader> reader = xmlReaderFor(document);
    ASSERT_TRUE(moveToElement(reader.get(), TypeParam::typeName));
    // A separate value, still made with the fixture's resolver, so that content types can look up
    // the name they read.
    const CPropertyRef copy = this->empty();
    EXPECT_TRUE(copy->readXml(reader.get()));
    EXPECT_EQ(TypeParam::texts[1], valueText(copy));
}

TYPED_TEST(PropertyValueTypes, InterpolationEndsOnTheTargetAndRefusesOtherTypes)
{
    const CPropertyRef from = this->holding(TypeParam::texts[0]);
    const CPropertyRef to = this->holding(TypeParam::texts[1]);
    // A clone of from, because interpolate refuses an output of another type.
    const CPropertyRef out = from->clone();
    // Preparation comes before the first interpolate and takes the same target.
    from->prepareInterpolation(to.get());
    // At 1 the result must be exactly the target, also for types with no values in between, such
    // as bool and string; neither end may change.
    EXPECT_TRUE(from->interpolate(to.get(), out.get(), 1.f));
    EXPECT_EQ(TypeParam::texts[1], valueText(out));
    EXPECT_EQ(TypeParam::texts[0], valueText(from));
    EXPECT_EQ(TypeParam::texts[1], valueText(to));

    const CPropertyRef other = otherThan(TypeParam::typeId);
    // A wrong type or a null for either the target or the output returns false, and out keeps its
    // last result.
    EXPECT_FALSE(from->interpolate(other.get(), out.get(), 1.f));
    EXPECT_FALSE(from->interpolate(to.get(), other.get(), 1.f));
    EXPECT_FALSE(from->interpolate(nullptr, out.get(), 1.f));
    EXPECT_FALSE(from->interpolate(to.get(), nullptr, 1.f));
    EXPECT_EQ(TypeParam::texts[1], valueText(out));
}

TYPED_TEST(PropertyValueTypes, IsTheSameValueOnlyAsAnEqualValueOfItsOwnType)
{
    const CPropertyRef first = this->holding(TypeParam::texts[0]);
    // The temporary clone lives until the end of the full expression, so the raw pointer stays
    // valid during the call.
    EXPECT_TRUE(first->sameValue(first->clone().get()));
    EXPECT_TRUE(first->sameValue(this->holding(TypeParam::texts[0]).get()));
    EXPECT_FALSE(first->sameValue(this->holding(TypeParam::texts[1]).get()));
    EXPECT_FALSE(first->sameValue(otherThan(TypeParam::typeId).get()));
    EXPECT_FALSE(first->sameValue(nullptr));
}

TEST(PropertyValueSameness, VectorsDifferingByLessThanTheirToleranceAreNotTheSame)
{
    // Their own == lets a rounding error pass; a drawn position does not.
    const auto a = CPropertyDataVector3d::create(core::vector3df(10.f, 1.f, 1.f));
    // nextafter gives the next float above 1, about 1.00000012, the smallest step upwards a float
    // can show.
    const auto b = CPropertyDataVector3d::create(core::vector3df(10.f, std::nextafter(1.f, 2.f), 1.f));
    // Secures the premise: if == told the two apart, the check below would prove nothing about the
    // tolerance.
    ASSERT_TRUE(a->getValue() == b->getValue());
    EXPECT_FALSE(a->sameValue(b.get()));
}
