#include "engine/core/DeclaredProperties.h"

#include "engine/core/CProperties.h"
#include "engine/core/PropertyBinding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvado;

namespace {

// A parent of three entries and a child of three more, every one declared
// with the default 0; the child's second is keyed otherwise in documents
// and its third is always saved.
class Parent : public IPropertyTableOwner {
public:
    static const CPropertyTable& getClassPropertyTable()
    {
        static const CPropertyTable& table = makePropertyTable(emptyPropertyTable(), {
            declareField<&Parent::a>("A", 0),
            declareField<&Parent::b>("B", 0),
            declareField<&Parent::c>("C", 0),
        });
        return table;
    }
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    s32 a = 0;
    s32 b = 0;
    s32 c = 0;
};

class Child : public Parent {
public:
    static const CPropertyTable& getClassPropertyTable()
    {
        static const CPropertyTable& table = makePropertyTable(Parent::getClassPropertyTable(), {
            declareField<&Child::d>("D", 0),
            keyedAs("InDocuments", declareField<&Child::e>("E", 0)),
            declareField<&Child::f, SPropertyAlwaysSaved<SPropertyConversion<s32>>>("F", 0),
        });
        return table;
    }
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    s32 d = 0;
    s32 e = 0;
    s32 f = 0;
};

std::string keysOf(const CProperties& bag)
{
    std::string keys;
    for (u32 i = 0; i < bag.getCount(); ++i)
        keys += std::string(keys.empty() ? "" : " ") + bag.getNameAt(i).c_str();
    return keys;
}

} // namespace

TEST(DeclaredProperties, AClassOrderFollowsItsParentsWholeOrderThenTheNamedOwnEntries)
{
    // The parent names C and A: B follows them; the child names F and D (and
    // an entry it has not): E follows them.
    const std::vector<size_t> parentOrder = documentOrder(Parent::getClassPropertyTable(), {"C", "A"});
    const std::vector<size_t> order =
        documentOrder(parentOrder, Parent::getClassPropertyTable().size(), Child::getClassPropertyTable(),
                      {"F", "D", "Missing"});
    EXPECT_EQ((std::vector<size_t>{2, 0, 1, 5, 3}), order);

    Child child;
    child.a = child.b = child.c = child.d = child.e = 1;
    CSharedRef<CProperties> bag(new CProperties());
    saveDeclaredProperties(child, *bag, order);
    EXPECT_EQ("C A B F D InDocuments", keysOf(*bag));
}

TEST(DeclaredProperties, AKeyedEntryTravelsUnderItsDocumentKeyAndAnAlwaysSavedOneAtItsDefault)
{
    Child fresh;
    CSharedRef<CProperties> defaults(new CProperties());
    saveDeclaredProperties(fresh, *defaults);
    EXPECT_EQ("F", keysOf(*defaults));
    EXPECT_TRUE(Child::getClassPropertyTable()[5].alwaysSaved);
    EXPECT_FALSE(Child::getClassPropertyTable()[4].alwaysSaved);

    Child changed;
    changed.e = 4;
    CSharedRef<CProperties> bag(new CProperties());
    saveDeclaredProperties(changed, *bag);
    EXPECT_EQ(4, bag->getInt("InDocuments"));
    EXPECT_LT(bag->indexOf("E"), 0);

    Child read;
    readDeclaredProperties(read, *bag);
    EXPECT_EQ(4, read.e);
    // Animators still name it E; documents under that name are not read.
    CSharedRef<CProperties> byName(new CProperties());
    byName->addInt("E", 9);
    readDeclaredProperties(read, *byName);
    EXPECT_EQ(4, read.e);
    EXPECT_TRUE(read.setProperty("E", CPropertyDataInt::create(9)));
    EXPECT_EQ(9, read.e);
}
