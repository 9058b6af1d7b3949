/*
 * Pins down the text, wide text, XML and interpolation behaviour of the ten property value
 * classes. Most tests are tables: a value is made from a type name and a text, put through one
 * operation, and compared again as text. Since the expected results are texts, the exact number
 * format matters to nearly every test here. Values are held by counted references, and several
 * tests check that null references, readers, writers and operands are refused or read as empty.
 */
#include "engine/core/CPropertyDataBool.h"
#include "engine/core/CPropertyDataColor.h"
#include "engine/core/CPropertyDataColorf.h"
#include "engine/core/CPropertyDataFactory.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataRect.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/core/CPropertyDataVector2d.h"
#include "engine/core/CPropertyDataVector3d.h"

#include "PropertyXmlSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace corvado;
using namespace corvado::fakes;

namespace {

// Makes a value the way a file does, from a type name and a text. If the factory returns no value,
// the null reference is passed on, and text() then gives "", so a mistyped type name shows up as a
// failed comparison and not as a crash.
CPropertyRef make(const wchar_t* typeName, const char* text)
{
    CPropertyRef value = CPropertyDataFactory::Instance().create(typeName, nullptr);
    if (value)
        value->fromString(text);
    return value;
}

// Copies the characters into a std::string before the temporary from propertyToString goes away.
// Because that helper accepts null, this one does too.
std::string text(const CPropertyRef& value) { return propertyToString(value).c_str(); }

} // namespace

TEST(IPropertyData, ClassesAnswerTheirIdsAndNames)
{
    // The ids run from 1 to 10 in the order of the rows. They are written as plain numbers and not
    // taken from the classes, so renumbering a class fails here.
    const struct {
        CPropertyRef value;
        s32 type;
        const wchar_t* typeName;
        const wchar_t* className;
    } cases[] = {
        {CPropertyDataInt::create(0), 1, L"int", L"CPropertyDataInt"},
        {CPropertyDataBool::create(false), 2, L"bool", L"CPropertyDataBool"},
        {CPropertyDataFloat::create(0.f), 3, L"float", L"CPropertyDataFloat"},
        {CPropertyDataColor::create(video::SColor(0)), 4, L"color", L"CPropertyDataColor"},
        {CPropertyRef(new CPropertyDataColorf), 5, L"colorf", L"CPropertyDataColorf"},
        {CPropertyDataVector2d::create(core::vector2df()), 6, L"vector2d", L"CPropertyDataVector2d"},
        {CPropertyDataVector3d::create(core::vector3df()), 7, L"vector3d", L"CPropertyDataVector3d"},
        {CPropertyRef(new CPropertyDataRect), 8, L"rect", L"CPropertyDataRect"},
        {CPropertyDataString::create(""), 9, L"string", L"CPropertyDataString"},
        {CPropertyDataStringW::create(L""), 10, L"stringw", L"CPropertyDataStringW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.type, c.value->getType());
        EXPECT_EQ(core::stringw(c.typeName), c.value->getTypeName());
        EXPECT_EQ(core::stringw(c.className), c.value->getClassName());
        EXPECT_TRUE(c.value->isKindOf(c.type));
        // Id 0 is answered by each class in the table, next to its own id.
        EXPECT_TRUE(c.value->isKindOf(0));
        // Picks an id that belongs to another class: 2 for the int row, whose own id is 1, and 1
        // for the others.
        EXPECT_FALSE(c.value->isKindOf(c.type == 1 ? 2 : 1));
        EXPECT_FALSE(c.value->isKindOf(12));
        // Names are shared, never rebuilt per object.
        EXPECT_EQ(&c.value->getTypeName(), &c.value->clone()->getTypeName());
    }
}

TEST(IPropertyData, WritesTextForms)
{
    // Floats are written with six decimals and never in exponent form, so 3.0e38f needs 39 digits
    // before the point and 46 characters in all. Colours are eight lower-case hex digits with
    // alpha first: channels 0x12, 0xab, 0x0c, 0xde give "12ab0cde", leading zeros kept.
    const struct {
        CPropertyRef value;
        const char* text;
    } cases[] = {
        {CPropertyDataInt::create(-42), "-42"},
        {CPropertyDataInt::create(INT_MIN), "-2147483648"},
        {CPropertyDataBool::create(true), "true"},
        {CPropertyDataBool::create(false), "false"},
        {CPropertyDataFloat::create(14.f), "14.000000"},
        {CPropertyDataFloat::create(-0.5f), "-0.500000"},
        {CPropertyDataFloat::create(3.0e38f), "300000000549775575777803994281145270272.000000"},
        {CPropertyDataColor::create(video::SColor(255, 0, 0, 0)), "ff000000"},
        {CPropertyDataColor::create(video::SColor(0)), "00000000"},
        {CPropertyDataColor::create(video::SColor(0x12, 0xab, 0x0c, 0xde)), "12ab0cde"},
        {CPropertyRef(new CPropertyDataColorf(video::SColorf(1.f, 0.5f, 0.f, 0.25f))),
         "1.000000;0.500000;0.000000;0.250000"},
        {CPropertyDataVector2d::create(core::vector2df(1.5f, -2.f)), "1.500000;-2.000000"},
        {CPropertyDataVector3d::create(core::vector3df(1.f, 2.f, 3.f)), "1.000000;2.000000;3.000000"},
        {CPropertyRef(new CPropertyDataRect(core::rectf(1.f, 2.f, 30.f, 40.f))),
         "1.000000;2.000000;30.000000;40.000000"},
        {CPropertyDataString::create("a b;c"), "a b;c"},
        {CPropertyDataStringW::create(L"wide"), "wide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string(c.text), text(c.value));
        // The wide form is the same characters.
        EXPECT_EQ(core::stringw(c.text), c.value->toStringW());
    }
}

TEST(IPropertyData, ReadsTextFormsNarrowAndWide)
{
    // No input is an error: text that cannot be read gives zero or false, and an int out of range
    // stops at the nearest limit. A bool is true for exactly "true" and nothing else. The scanners
    // differ on blanks: int and color skip leading ones, while a lone float does not and reads "
    // 1.5" as 0.
    const struct {
        const wchar_t* type;
        const char* in;
        const char* out;
    } cases[] = {
        {L"int", "42", "42"},
        {L"int", "  -7x", "-7"}, // blanks skipped, digits up to the first other character
        {L"int", "+5", "5"},
        {L"int", "abc", "0"},
        {L"int", "", "0"},
        {L"int", "99999999999", "2147483647"},
        {L"int", "-99999999999", "-2147483648"},
        {L"bool", "true", "true"},
        {L"bool", "TRUE", "false"},
        {L"bool", " true", "false"},
        {L"bool", "true ", "false"},
        {L"bool", "1", "false"},
        {L"float", "1.5e2", "150.000000"},
        {L"float", "-2.25", "-2.250000"},
        {L"float", ".5", "0.500000"},
        {L"float", " 1.5", "0.000000"}, // the float scanner skips nothing
        {L"float", "abc", "0.000000"},
        {L"color", "ff00ff00", "ff00ff00"},
        {L"color", "  FF", "000000ff"},
        {L"color", "123456789", "12345678"}, // at most eight digits
        {L"color", "xyz", "00000000"},
        {L"color", "", "00000000"},
        {L"colorf", "1;0.5;0;1", "1.000000;0.500000;0.000000;1.000000"},
        {L"colorf", "1", "1.000000;0.000000;0.000000;0.000000"},
        {L"vector2d", "1;2", "1.000000;2.000000"},
        {L"vector2d", "1,2", "1.000000;2.000000"},
        {L"vector2d", "1 2", "1.000000;2.000000"},
        {L"vector2d", "+.5", "5.000000;0.000000"}, // '+' and a leading '.' are separators
        {L"vector2d", "1-2", "1.000000;-2.000000"},
        {L"vector2d", "x=3, y=-4.5", "3.000000;-4.500000"},
        {L"vector3d", "5", "5.000000;0.000000;0.000000"},
        {L"vector3d", "", "0.000000;0.000000;0.000000"},
        {L"vector3d", "- 4", "-0.000000;4.000000;0.000000"}, // a lone '-' reads a component
        {L"vector3d", "1;2;3;4", "1.000000;2.000000;3.000000"},
        {L"rect", "1;2;3;4", "1.000000;2.000000;3.000000;4.000000"},
        {L"rect", "10 20", "10.000000;20.000000;0.000000;0.000000"},
        {L"string", " as is ", " as is "},
        {L"stringw", " as is ", " as is "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(core::stringc(c.type).c_str()) + " '" + c.in + "'");
        EXPECT_EQ(std::string(c.out), text(make(c.type, c.in)));

        // A second, fresh object takes the wide text, so a wide reader that did nothing could not
        // pass on the value left by the narrow one.
        CPropertyRef wide = CPropertyDataFactory::Instance().create(c.type, nullptr);
        wide->fromStringW(core::stringw(c.in));
        EXPECT_EQ(std::string(c.out), text(wide));
    }
}

TEST(IPropertyData, ReadingAShortListResetsTheMissingComponents)
{
    // Starts from components other than zero, so that a component left untouched can be told from
    // one reset to 0.
    CSharedRef<CPropertyDataVector3d> vector = CPropertyDataVector3d::create(core::vector3df(7.f, 8.f, 9.f));
    vector->fromString("1");
    EXPECT_EQ(core::vector3df(1.f, 0.f, 0.f), vector->getValue());
}

TEST(IPropertyData, TextsKeepCharactersBeyondOneByte)
{
    // Holds a Latin-1 character, one above 255 and one above 0xFFFF. The single '?' expected for
    // the last one counts on a wchar_t that holds U+1F600 in one unit.
    const core::stringw wide(L"Gr\u00fcn \u20ac \U0001F600");
    CSharedRef<CPropertyDataStringW> value = CPropertyDataStringW::create(wide);
    EXPECT_EQ(wide, value->toStringW());
    // Narrowing keeps Latin-1 and turns the rest into '?'.
    EXPECT_EQ(std::string("Gr\xfcn ? ?"), value->toString().c_str());

    // Bytes above 127 widen to the same code, not a sign-extended one.
    CSharedRef<CPropertyDataString> narrow = CPropertyDataString::create("\xe9t\xe9");
    EXPECT_EQ(core::stringw(L"\u00e9t\u00e9"), narrow->toStringW());
    // U+0130 has the low byte 0x30, so plain cutting to a byte would give '0' where '?' is
    // expected.
    narrow->fromStringW(L"\u00e9\u0130");
    EXPECT_EQ(std::string("\xe9?"), narrow->toString().c_str());

    // A wide text never smuggles digits in through a narrowed character
    // (U+0131 would narrow to '1').
    CPropertyRef number = make(L"int", "");
    // Cut down to their low bytes these two characters would read as "12". The expected 0 shows
    // that they count as no digits at all.
    number->fromStringW(L"\u0131\u0132");
    EXPECT_EQ("0", text(number));
}

TEST(IPropertyData, InterpolatesEachClass)
{
    // Each row gives both ends, what the output holds beforehand, the position t, the output
    // afterwards and the answer of interpolate(). In f32 the int difference 4294967295 becomes
    // 4294967296, so half of it is 2147483648 and the sum with -2147483648 is 0, not -1. A bool
    // takes the far end at exactly t = 1 and falls back to the near end at 1.5. A string leaves
    // the output alone until t reaches 1.
    const struct {
        const wchar_t* type;
        const char* from;
        const char* to;
        const char* outBefore;
        f32 t;
        const char* outAfter;
        bool changed;
    } cases[] = {
        {L"int", "0", "10", "0", 0.55f, "5", true},
        {L"int", "10", "0", "0", 0.55f, "5", true}, // 10 + trunc(-5.5)
        {L"int", "0", "10", "0", 2.f, "20", true}, // extrapolates
        {L"int", "0", "10", "0", -0.5f, "-5", true},
        // The difference does not fit 32 bits.
        {L"int", "-2147483648", "2147483647", "0", 0.5f, "0", true},
        {L"int", "-2147483648", "2147483647", "0", 1.f, "2147483647", true},
        {L"int", "-2147483648", "2147483647", "0", 2.f, "2147483647", true},
        {L"int", "2147483647", "-2147483648", "0", 2.f, "-2147483648", true},
        {L"bool", "false", "true", "false", 0.999f, "false", false},
        {L"bool", "false", "true", "false", 1.f, "true", true},
        {L"bool", "false", "true", "false", 1.5f, "false", false},
        {L"bool", "false", "true", "true", 1.5f, "false", true},
        {L"float", "1", "3", "0", 0.25f, "1.500000", true},
        {L"float", "1", "3", "0", -1.f, "-1.000000", true},
        {L"color", "ff000000", "ffffffff", "0", 0.5f, "ff7f7f7f", true}, // 127.5 truncated
        {L"color", "00000000", "80402010", "0", 0.5f, "40201008", true},
        // Extrapolation clamps each channel to 0..255.
        {L"color", "ffffffff", "00000000", "12345678", 2.f, "00000000", true},
        {L"color", "ffffffff", "00000000", "0", -1.f, "ffffffff", true},
        {L"color", "ff102030", "ff405060", "0", 4.f, "ffd0e0f0", true},
        {L"colorf", "0;0;0;0", "1;2;4;8", "", 0.25f, "0.250000;0.500000;1.000000;2.000000", true},
        {L"vector2d", "0;0", "2;4", "", 0.5f, "1.000000;2.000000", true},
        {L"vector3d", "1;1;1", "3;5;7", "", 0.5f, "2.000000;3.000000;4.000000", true},
        {L"rect", "0;0;10;10", "10;20;30;40", "", 0.5f, "5.000000;10.000000;20.000000;25.000000", true},
        {L"string", "a", "b", "old", 0.5f, "old", false},
        {L"string", "a", "b", "old", 1.f, "b", true},
        {L"string", "a", "b", "b", 1.f, "b", true},
        {L"stringw", "a", "b", "old", 0.999f, "old", false},
        {L"stringw", "a", "b", "old", 1.f, "b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(core::stringc(c.type).c_str()) + " " + c.from + " -> " + c.to + " at "
                     + std::to_string(c.t));
        // All three values are made anew for each row, so nothing carries over from the row
        // before.
        CPropertyRef from = make(c.type, c.from);
        CPropertyRef to = make(c.type, c.to);
        CPropertyRef out = make(c.type, c.outBefore);
        // Called with the same far end before interpolate(), the order an animator has to follow
        // as well.
        from->prepareInterpolation(to.get());
        // The answer does not mean the same for each class. A bool says whether the output
        // differed from what it held, while a string at t = 1 answers true even when the output
        // already held "b".
        EXPECT_EQ(c.changed, from->interpolate(to.get(), out.get(), c.t));
        EXPECT_EQ(std::string(c.outAfter), text(out));
        // The ends stay as they were.
        EXPECT_EQ(text(make(c.type, c.from)), text(from));
        // Compared with a newly made value, since the text in the table may be a shorter spelling
        // than the one written back.
        EXPECT_EQ(text(make(c.type, c.to)), text(to));
    }
}

TEST(IPropertyData, InterpolationRefusesValuesOfAnotherClass)
{
    // The float serves once as the far end and once as the output. That 7 and 3 are still there at
    // the end shows that a refused call writes nothing, whichever operand was at fault.
    CPropertyRef from = CPropertyDataInt::create(0);
    CPropertyRef to = CPropertyDataInt::create(10);
    CPropertyRef wrong = CPropertyDataFloat::create(3.f);
    CPropertyRef out = CPropertyDataInt::create(7);
    EXPECT_FALSE(from->interpolate(wrong.get(), out.get(), 0.5f));
    EXPECT_FALSE(from->interpolate(to.get(), wrong.get(), 0.5f));
    EXPECT_FALSE(from->interpolate(nullptr, out.get(), 0.5f));
    EXPECT_FALSE(from->interpolate(to.get(), nullptr, 0.5f));
    EXPECT_EQ("7", text(out));
    EXPECT_EQ("3.000000", text(wrong));
}

TEST(IPropertyData, CloneIsAnIndependentCopy)
{
    CSharedRef<CPropertyDataVector2d> original = CPropertyDataVector2d::create(core::vector2df(1.f, 2.f));
    CPropertyRef copy = original->clone();
    // The clone is held by this one reference alone. A higher count would mean that clone() left a
    // reference behind and the copy would never be freed.
    EXPECT_EQ(1, copy->getReferenceCount());
    EXPECT_EQ(original->getType(), copy->getType());
    EXPECT_EQ(original->toString(), copy->toString());
    // Changing the original after the copy was made is what shows that the two share no storage.
    original->setValue(core::vector2df(5.f, 6.f));
    EXPECT_EQ("1.000000;2.000000", text(copy));
}

TEST(IPropertyData, HeldValueHelpersAcceptNull)
{
    EXPECT_EQ("", text(CPropertyRef()));
    EXPECT_EQ(core::stringw(), propertyToStringW(CPropertyRef()));
    // A null value gives the id -1, which is not the id of an empty text looked up by name.
    EXPECT_EQ(-1, propertyToStringId(CPropertyRef()).getId());

    // The id is that of the value's text: the number 7 becomes "7", and the id of that string is
    // the answer.
    const CStringId seven = propertyToStringId(CPropertyDataInt::create(7));
    EXPECT_EQ(CStringId("7"), seven);
    EXPECT_EQ(core::stringc("7"), seven.getString());

    CSharedRef<CPropertyDataString> named = CPropertyDataString::createFromStringId(CStringId("Button01"));
    EXPECT_EQ("Button01", text(named));
    EXPECT_EQ("", text(CPropertyDataString::createFromStringId(CStringId())));
    EXPECT_EQ(CStringId("Button01"), propertyToStringId(named));
}

TEST(IPropertyData, WritesOneEmptyElementWithNameAndValue)
{
    // The writer's output is compared character by character, so the order of the attributes and
    // the blank before "/>" count too. The line break must be written as a character reference,
    // because an XML parser turns a literal one inside an attribute into a blank.
    const std::string written = writeXmlText([](IXMLWriter* writer) {
        EXPECT_TRUE(CPropertyDataFloat::create(14.f)->writeXml(writer, "FontSize"));
        EXPECT_TRUE(CPropertyDataString::create("a\"<&>'\nb")->writeXml(writer, "Odd"));
    });
    EXPECT_EQ("<float Name=\"FontSize\" Value=\"14.000000\" />"
              "<string Name=\"Odd\" Value=\"a&quot;&lt;&amp;&gt;&apos;&#xA;b\" />",
              written);
    EXPECT_FALSE(CPropertyDataFloat::create(1.f)->writeXml(nullptr, "x"));
}

TEST(IPropertyData, ReadsTheValueAttributeOfTheCurrentElement)
{
    // The elements are visited below in the order they stand in, because the reader moves forward
    // through the text.
    CSharedRef<IXMLReader> reader
        = xmlReaderFor("<r><float Name=\"a\" Value=\"2.5\"/><int Name=\"b\"/><string Value=\"x&amp;y\"/></r>");
    // Starts at 9, a number that is not in the XML, so the 2.5 can only have come from the
    // attribute.
    CPropertyRef number = CPropertyDataFloat::create(9.f);
    ASSERT_TRUE(moveToElement(reader.get(), L"float"));
    EXPECT_TRUE(number->readXml(reader.get()));
    EXPECT_EQ("2.500000", text(number));

    // Without a "Value" attribute the value reads the empty text.
    CPropertyRef integer = CPropertyDataInt::create(9);
    ASSERT_TRUE(moveToElement(reader.get(), L"int"));
    // Only the value is checked here, not the answer of readXml(): the 9 must not survive an
    // element without the attribute.
    integer->readXml(reader.get());
    EXPECT_EQ("0", text(integer));

    CPropertyRef string = CPropertyDataString::create("");
    ASSERT_TRUE(moveToElement(reader.get(), L"string"));
    string->readXml(reader.get());
    EXPECT_EQ("x&y", text(string));

    EXPECT_FALSE(number->readXml(nullptr));
}
