/*
 * Drives a property table built from member pointers through setProperty and getProperty, and
 * checks both the value read back and the C++ member behind it. Probe binds plain fields, setter
 * and getter pairs and one getter alone; DerivedProbe chains its own entries and a further table
 * after Probe's. Writes go in by entry name, so the entry's type decides how a value is converted
 * or zeroed before it reaches the member.
 */
#include "engine/core/PropertyBinding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvado;

namespace {

class Probe : public IPropertyTableOwner {
public:
    static const CPropertyTable& getClassPropertyTable()
    {
        // Initialised once, on the first call, and shared by every Probe. The order of the entries
        // counts: the table order test spells out the same names in the same order.
        static const CPropertyTable& table = makePropertyTable(emptyPropertyTable(), {
            bindField<&Probe::count>("Count"),
            bindProperty<&Probe::setSpeed, &Probe::getSpeed>("Speed"),
            bindProperty<&Probe::setLabel, &Probe::getLabel>("Label"),
            bindProperty<&Probe::setOffset, &Probe::offset>("Offset"),
            bindField<&Probe::name>("Name"),
            bindField<&Probe::caption>("Caption"),
            bindField<&Probe::tag, SPropertyAnyText>("Tag"),
            bindProperty<nullptr, &Probe::getSetCalls>("SetCalls"),
        });
        return table;
    }
    // The virtual call picks the table of the object's real class, which is how "On" and "Color"
    // are found on a DerivedProbe.
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // Held to 0..10, so that the entry is seen to go through the setter.
    void setSpeed(f32 value) { speed = value < 0.f ? 0.f : (value > 10.f ? 10.f : value); }
    f32 getSpeed() const { return speed; }
    void setLabel(const core::stringc& text)
    {
        // Counts its calls, so a test can tell a write through the setter from one straight into
        // label.
        label = text;
        ++setCalls;
    }
    const core::stringc& getLabel() const { return label; }
    // Doubling makes a bypassed setter visible: {1, 2} written must read back as {2, 4}.
    void setOffset(const core::vector2df& value) { offset = value * 2.f; }
    s32 getSetCalls() const { return setCalls; }

    s32 count = 0;
    f32 speed = 0.f;
    core::stringc label;
    core::vector2df offset;
    CStringId name;
    core::stringw caption;
    // Bound with SPropertyAnyText, so an int 12 is stored as the text "12", while Label, bound
    // without it, becomes empty when given another type.
    core::stringc tag;
    s32 setCalls = 0;
};

class DerivedProbe : public Probe {
public:
    static const CPropertyTable& getClassPropertyTable()
    {
        // Probe's entries come first, then "On", then those of extraEntries().
        static const CPropertyTable& table =
            makePropertyTable(Probe::getClassPropertyTable(), {bindField<&DerivedProbe::on>("On")}, extraEntries());
        return table;
    }
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // Built on an empty parent table, so that it adds only "Color" when it is joined on and does
    // not repeat Probe's entries.
    static const CPropertyTable& extraEntries()
    {
        static const CPropertyTable& entries =
            makePropertyTable(emptyPropertyTable(), {bindField<&DerivedProbe::color>("Color")});
        return entries;
    }

    bool on = false;
    video::SColor color;
};

} // namespace

TEST(PropertyBinding, EntriesReadAndWriteThroughTheirMembers)
{
    // Each row holds what is written, then the type and text expected on reading. They differ
    // where the binding changes the value: Speed 25 is held to 10, Offset is doubled, and the int
    // given to Tag comes back as a string.
    const struct {
        const char* name;
        CPropertyRef value;
        s32 typeId;
        const char* read;
    } cases[] = {
        {"Count", CPropertyDataInt::create(-7), CPropertyDataInt::typeId, "-7"},
        {"Speed", CPropertyDataFloat::create(25.f), CPropertyDataFloat::typeId, "10.000000"},
        {"Label", CPropertyDataString::create("left"), CPropertyDataString::typeId, "left"},
        {"Offset", CPropertyDataVector2d::create({1, 2}), CPropertyDataVector2d::typeId, "2.000000;4.000000"},
        {"Name", CPropertyDataString::create("hero"), CPropertyDataString::typeId, "hero"},
        {"Caption", CPropertyDataStringW::create(L"wide"), CPropertyDataStringW::typeId, "wide"},
        {"Tag", CPropertyDataInt::create(12), CPropertyDataString::typeId, "12"}, // any value's text
    };
    // One probe takes all the rows, so the checks after the loop also show that no write disturbed
    // another member. Only the Label row calls setLabel, hence setCalls is 1.
    Probe probe;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(probe.setProperty(c.name, c.value));
        const CPropertyRef read = probe.getProperty(c.name);
        ASSERT_TRUE(read);
        EXPECT_EQ(c.typeId, read->getType());
        EXPECT_EQ(std::string(c.read), read->toString().c_str());
    }
    EXPECT_EQ(-7, probe.count);
    EXPECT_EQ(10.f, probe.speed);
    EXPECT_EQ(1, probe.setCalls);
    EXPECT_EQ(core::vector2df(2, 4), probe.offset);
    EXPECT_EQ(CStringId("hero"), probe.name);
    EXPECT_EQ(core::stringw(L"wide"), probe.caption);
    EXPECT_EQ(core::stringc("12"), probe.tag);
}

TEST(PropertyBinding, ValueOfAnotherTypeCountsAsZero)
{
    Probe probe;
    // These five members start away from zero, so a write that was ignored would show in the
    // checks below.
    probe.count = 3;
    probe.speed = 4.f;
    probe.label = "kept?";
    probe.name = CStringId("named");
    probe.caption = L"text";
    // A bool is not converted to a number: Count ends at 0, not 1, and the write still returns
    // true.
    const CPropertyRef wrong = CPropertyDataBool::create(true);
    for (const char* name : {"Count", "Speed", "Label", "Offset", "Name", "Caption"})
        EXPECT_TRUE(probe.setProperty(name, wrong)) << name;
    // Tag would take the text of a bool, so it is given a null reference instead, which must be
    // accepted and leave the text empty.
    EXPECT_TRUE(probe.setProperty("Tag", CPropertyRef()));

    EXPECT_EQ(0, probe.count);
    EXPECT_EQ(0.f, probe.speed);
    EXPECT_TRUE(probe.label.empty());
    EXPECT_EQ(core::vector2df(0, 0), probe.offset);
    EXPECT_TRUE(probe.name.isEmpty());
    EXPECT_TRUE(probe.caption.empty());
    EXPECT_TRUE(probe.tag.empty());
}

TEST(PropertyBinding, ReadOnlyEntryIsReadButNotWritten)
{
    Probe probe;
    // Raises the counter to 1, so the last check can tell the kept value from both the initial 0
    // and the refused 9.
    probe.setLabel("once");
    const SPropertyDescriptor* entry = findPropertyDescriptor(probe.getPropertyTable(), "SetCalls");
    ASSERT_TRUE(entry);
    // A null setter in bindProperty leaves the entry's setter empty, and setProperty then returns
    // false.
    EXPECT_FALSE(entry->setter);
    EXPECT_FALSE(probe.setProperty("SetCalls", CPropertyDataInt::create(9)));
    const CPropertyRef read = probe.getProperty("SetCalls");
    ASSERT_TRUE(read);
    EXPECT_EQ(CPropertyDataInt::typeId, read->getType());
    EXPECT_EQ(1, propertyAsInt(read));
}

TEST(PropertyBinding, TableTakesParentEntriesThenOwnThenMore)
{
    std::vector<std::string> names;
    for (const SPropertyDescriptor& entry : DerivedProbe::getClassPropertyTable())
        names.push_back(entry.name.c_str());
    const std::vector<std::string> expected = {"Count",   "Speed",    "Label", "Offset", "Name",
                                               "Caption", "Tag",      "SetCalls", "On", "Color"};
    EXPECT_EQ(expected, names);

    // The parent's entries act on the derived object.
    DerivedProbe probe;
    EXPECT_TRUE(probe.setProperty("Speed", CPropertyDataFloat::create(2.5f)));
    EXPECT_TRUE(probe.setProperty("On", CPropertyDataBool::create(true)));
    EXPECT_TRUE(probe.setProperty("Color", CPropertyDataColor::create(video::SColor(0x11223344))));
    EXPECT_EQ(2.5f, probe.getSpeed());
    EXPECT_TRUE(probe.on);
    EXPECT_EQ(0x11223344u, probe.color.color);
}
