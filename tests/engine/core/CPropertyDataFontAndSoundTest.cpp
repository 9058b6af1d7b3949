// The font and sound references behave alike; both run the same tests.
#include "engine/core/CPropertyDataFont.h"
#include "engine/core/CPropertyDataSound.h"

#include "engine/core/CPropertyDataInt.h"

#include "FakeContentResolver.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace corvado::fakes;

namespace {

// Maps the font-specific calls to the names add, get, set and kind, which the typed tests use for
// either content class. SoundTraits must offer the same set.
struct FontTraits {
    using Value = CPropertyDataFont;
    using Content = BaseFont;
    static constexpr EFakeKind kind = EFakeKind::Font;
    static BaseFont* add(FakeContentResolver& manager, const char* name) { return manager.addFont(name); }
    static BaseFont* get(const Value& value) { return value.getFont(); }
    static void set(Value& value, BaseFont* content, IContentResolver* owner) { value.setFont(content, owner); }
};

struct SoundTraits {
    using Value = CPropertyDataSound;
    using Content = ISound;
    static constexpr EFakeKind kind = EFakeKind::Sound;
    static ISound* add(FakeContentResolver& manager, const char* name) { return manager.addSound(name); }
    static ISound* get(const Value& value) { return value.getSound(); }
    static void set(Value& value, ISound* content, IContentResolver* owner) { value.setSound(content, owner); }
};

// Builds the values for both kinds. Its members depend on the template parameter, so the tests
// have to reach them through this->.
template <class Traits>
class CPropertyDataFontAndSound : public ::testing::Test {
protected:
    using Value = typename Traits::Value;
    using Ref = CSharedRef<Value>;

    // The new value starts with one reference, which Ref adopts; nothing has to be dropped by
    // hand.
    Ref empty(IContentResolver* owner) { return Ref(new Value(owner)); }
    // The value takes its own reference on the content, which shows up in the manager's
    // heldOutside() count.
    Ref holding(typename Traits::Content* content) { return Ref(new Value(content, &manager)); }

    FakeContentResolver manager; // outlives the values made in a test
};

using Kinds = ::testing::Types<FontTraits, SoundTraits>;
TYPED_TEST_SUITE(CPropertyDataFontAndSound, Kinds);

} // namespace

TYPED_TEST(CPropertyDataFontAndSound, NamesItsContentRelativeToTheManagersFolder)
{
    // With the folder "scenes/menu", the name "scenes/menu/big" shortens to "big", while
    // "shared/other" lies outside the folder and keeps its full name.
    auto* big = TypeParam::add(this->manager, "scenes/menu/big");
    auto* other = TypeParam::add(this->manager, "shared/other");
    this->manager.folder = "scenes/menu";
    EXPECT_EQ(core::stringc("big"), this->holding(big)->toString());
    EXPECT_EQ(core::stringw(L"big"), this->holding(big)->toStringW());
    EXPECT_EQ(core::stringc("shared/other"), this->holding(other)->toString());
    // Without content the text is empty, whether or not there is a manager to ask for a name.
    EXPECT_EQ(core::stringc(), this->empty(&this->manager)->toString());
    EXPECT_EQ(core::stringc(), this->empty(nullptr)->toString());
}

TYPED_TEST(CPropertyDataFontAndSound, ReadsTextThroughTheManager)
{
    auto* big = TypeParam::add(this->manager, "fonts/big");
    this->manager.folder = "fonts";
    auto value = this->empty(&this->manager);
    // The text is relative to the manager's folder: "big" under "fonts" finds the content added as
    // "fonts/big".
    value->fromString("big");
    EXPECT_EQ(big, TypeParam::get(*value));
    EXPECT_EQ(1, this->manager.heldOutside(big)); // the load's reference became the value's
    ASSERT_EQ(1u, this->manager.requests.size());
    EXPECT_TRUE(this->manager.requests[0].kind == TypeParam::kind);
    EXPECT_TRUE(this->manager.requests[0].relative);

    value->fromStringW(L"big");
    // Loading the content that is already held must still leave one reference, not two.
    EXPECT_EQ(1, this->manager.heldOutside(big));

    value->fromString("missing");
    // A name that cannot be loaded clears the value instead of leaving the earlier content in
    // place.
    EXPECT_EQ(nullptr, TypeParam::get(*value));
    EXPECT_EQ(0, this->manager.heldOutside(big));

    value->fromString("big");
    value->fromString("");
    EXPECT_EQ(nullptr, TypeParam::get(*value));
    // Empty text drops the content but not the manager, so a later text can still be loaded.
    EXPECT_EQ(&this->manager, value->getContentManager());
}

TYPED_TEST(CPropertyDataFontAndSound, WithoutAManagerTextIsIgnored)
{
    auto value = this->empty(nullptr);
    value->fromString("fonts/big");
    EXPECT_EQ(nullptr, TypeParam::get(*value));
    EXPECT_TRUE(this->manager.requests.empty());
}

TYPED_TEST(CPropertyDataFontAndSound, SettersGrabTheNewAndDropTheOld)
{
    auto* a = TypeParam::add(this->manager, "a");
    auto* b = TypeParam::add(this->manager, "b");
    FakeContentResolver second;
    auto* c = TypeParam::add(second, "c");

    auto value = this->empty(nullptr);
    TypeParam::set(*value, a, &this->manager);
    EXPECT_EQ(&this->manager, value->getContentManager());
    EXPECT_EQ(1, this->manager.heldOutside(a));
    TypeParam::set(*value, a, &this->manager); // the same content changes nothing
    EXPECT_EQ(1, this->manager.heldOutside(a));

    TypeParam::set(*value, b, &this->manager);
    // Replacing the content moves the value's single reference from a to b.
    EXPECT_EQ(0, this->manager.heldOutside(a));
    EXPECT_EQ(1, this->manager.heldOutside(b));

    // Content of another manager makes that one the value's manager.
    TypeParam::set(*value, c, &second);
    EXPECT_EQ(&second, value->getContentManager());
    EXPECT_EQ(0, this->manager.heldOutside(b));
    EXPECT_EQ(1, second.heldOutside(c));

    // A null content keeps the manager.
    TypeParam::set(*value, nullptr, nullptr);
    EXPECT_EQ(nullptr, TypeParam::get(*value));
    EXPECT_EQ(&second, value->getContentManager());
    EXPECT_EQ(0, second.heldOutside(c));
}

TYPED_TEST(CPropertyDataFontAndSound, InterpolationSwitchesAtTheEnd)
{
    auto* a = TypeParam::add(this->manager, "a");
    auto* b = TypeParam::add(this->manager, "b");
    auto from = this->holding(a);
    auto to = this->holding(b);
    auto out = this->empty(nullptr);

    // The result tells whether out changed. Below 1 the source's content is chosen, so the first
    // call puts a into the empty out and the call at 0.9 finds it there already; from 1 upwards
    // the target's content is chosen.
    EXPECT_TRUE(from->interpolate(to.get(), out.get(), 0.5f));
    EXPECT_EQ(a, TypeParam::get(*out));
    EXPECT_FALSE(from->interpolate(to.get(), out.get(), 0.9f)); // already holds a
    EXPECT_TRUE(from->interpolate(to.get(), out.get(), 1.f));
    EXPECT_EQ(b, TypeParam::get(*out));
    EXPECT_FALSE(from->interpolate(to.get(), out.get(), 1.5f));
    // One reference belongs to the target value and one to out. The repeated call at 1.5 added
    // none.
    EXPECT_EQ(2, this->manager.heldOutside(b));

    // Towards an empty value the target is nothing.
    auto none = this->empty(&this->manager);
    EXPECT_TRUE(from->interpolate(none.get(), out.get(), 1.f));
    EXPECT_EQ(nullptr, TypeParam::get(*out));
    // Only the target value still holds b once out has been emptied.
    EXPECT_EQ(1, this->manager.heldOutside(b));

    // A target of another value type is refused with false, even at position 1.
    CPropertyRef wrong = CPropertyDataInt::create(1);
    EXPECT_FALSE(from->interpolate(wrong.get(), out.get(), 1.f));
}

TYPED_TEST(CPropertyDataFontAndSound, CloneSharesTheContent)
{
    auto* a = TypeParam::add(this->manager, "a");
    auto original = this->holding(a);
    CPropertyRef copy = original->clone();
    // This is a raw pointer into copy and holds no reference, so it must not be used once copy is
    // reset.
    auto* typed = propertyCast<typename TypeParam::Value>(copy);
    ASSERT_TRUE(typed);
    EXPECT_EQ(a, TypeParam::get(*typed));
    EXPECT_EQ(&this->manager, typed->getContentManager());
    // The original and its clone point to the same content but hold a reference each, so either
    // can go first.
    EXPECT_EQ(2, this->manager.heldOutside(a));
    original.reset();
    EXPECT_EQ(1, this->manager.heldOutside(a));
    copy.reset();
    EXPECT_EQ(0, this->manager.heldOutside(a));

    // An empty value clones to one without a manager.
    CPropertyRef emptyCopy = this->empty(&this->manager)->clone();
    EXPECT_EQ(nullptr, propertyCast<typename TypeParam::Value>(emptyCopy)->getContentManager());
}
