#include "ListTestSupport.h"

#include "engine/core/CProperties.h"
#include "engine/platform/device/CDeviceClock.h"

#include <cwctype>

namespace corvado {
namespace controls {
namespace {

// A real clock the test moves by hand.
class CHandClock : public CDeviceClock {
public:
    u32 nowMs = 5000;

protected:
    u32 readRealTime() const override { return nowMs; }
};

class EditNodeTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        registerListClasses();
        useTemplates(node("BaseNode", "EditLook", "",
                          node("TextNode", "Text", vectorProperty("Bounds", 200, 30), node("BaseNode", "Cursor"))));
        scene = loadScene(node("EditNode", "Edit",
                               vectorProperty("Position", 100, 100) + stringProperty("TemplateName", "EditLook")));
        show(scene.get());
        edit = nodeCast<EditNode>(childNamed(scene.get(), "Edit"));
        ASSERT_NE(nullptr, edit);
        ASSERT_NE(nullptr, edit->getTextPart());
        ASSERT_NE(nullptr, edit->getCursorPart());
        edit->setClock(clock.get());
        // The guard starts here; every key below comes after it.
        edit->setText(L"");
        clock->nowMs += EditNode::inputGuardMs + 1;
    }

    // Each character as a key press: letters and digits on their own keys,
    // '%' on Shift 5, anything else on a punctuation key.
    void type(const wchar_t* characters)
    {
        for (const wchar_t* c = characters; *c; ++c) {
            const u32 key = iswalnum(*c) ? static_cast<u32>(towupper(*c)) : *c == L'%' ? u32('5') : 0xBA;
            pressKey(edit, key, *c);
        }
    }

    CSharedRef<CHandClock> clock{new CHandClock()};
    SceneRef scene;
    EditNode* edit = nullptr;
};

TEST_F(EditNodeTest, KeysWithinTheGuardAfterSetTextAreSwallowed)
{
    edit->setText(L"ab");
    clock->nowMs += 100;
    EXPECT_TRUE(pressKey(edit, 'X', L'x'));
    EXPECT_EQ(core::stringw(L"ab"), edit->getText());
    clock->nowMs += 1;
    EXPECT_TRUE(pressKey(edit, 'X', L'x'));
    EXPECT_EQ(core::stringw(L"xab"), edit->getText()); // the caret went to the front
    EXPECT_EQ(core::stringw(L"xab"), edit->getTextPart()->getText());
}

TEST_F(EditNodeTest, FullTextSwallowsCharactersAndEnter)
{
    edit->setMaxTextLength(3);
    type(L"abc");
    EXPECT_TRUE(pressKey(edit, 'D', L'd'));
    EXPECT_TRUE(pressKey(edit, keyEnter, L'\r'));
    EXPECT_EQ(core::stringw(L"abc"), edit->getText());
    step();
    EXPECT_EQ(3u, scene->count(EET_VALUE_CHANGED));
    const JournalScene::SEntry* changed = scene->last(EET_VALUE_CHANGED);
    ASSERT_NE(nullptr, changed);
    EXPECT_EQ(edit, changed->first);
}

TEST_F(EditNodeTest, MaskPassesRefusedCharactersOnAndNeverTypesControlCharacters)
{
    edit->setInputMask("0");
    EXPECT_EQ(EditNode::EMF_DIGITS, edit->getMaskFlags());
    EXPECT_TRUE(pressKey(edit, '5', L'5'));
    EXPECT_FALSE(pressKey(edit, 'A', L'a')); // to focus navigation, which has nowhere to go
    EXPECT_FALSE(pressKey(edit, ' ', L' '));
    EXPECT_TRUE(pressKey(edit, keyEnter, L'\r')); // no line breaks under a mask
    EXPECT_EQ(core::stringw(L"5"), edit->getText());

    edit->setInputMask("Aa");
    EXPECT_TRUE(pressKey(edit, 'B', L'B'));
    EXPECT_TRUE(pressKey(edit, 'C', L'c'));
    EXPECT_FALSE(pressKey(edit, '7', L'7'));

    edit->setInputMask("");
    EXPECT_EQ(EditNode::EMF_EVERYTHING, edit->getMaskFlags());
    EXPECT_FALSE(pressKey(edit, keyEscape, 27));
    EXPECT_FALSE(pressKey(edit, 9, L'\t'));
    EXPECT_FALSE(pressKey(edit, 0x70, 0)); // a key without a character
    EXPECT_TRUE(pressKey(edit, keyHome, L'h')); // caret keys never insert
    EXPECT_EQ(core::stringw(L"5Bc"), edit->getText());
}

TEST_F(EditNodeTest, EnterBackspaceAndDeleteEditAcrossLines)
{
    type(L"ab");
    EXPECT_TRUE(pressKey(edit, keyEnter, L'\r'));
    type(L"c");
    EXPECT_EQ(core::stringw(L"ab\nc"), edit->getText());
    EXPECT_EQ(1, edit->getCaretLine());
    EXPECT_EQ(0, edit->getCaretColumn());

    EXPECT_TRUE(pressKey(edit, keyBackspace));
    EXPECT_EQ(core::stringw(L"ab\n"), edit->getText());
    EXPECT_EQ(-1, edit->getCaretColumn());
    // At the start of the second line Backspace joins the lines; the caret
    // stands at the joint, so typing goes on there.
    EXPECT_TRUE(pressKey(edit, keyBackspace));
    EXPECT_EQ(core::stringw(L"ab"), edit->getText());
    EXPECT_EQ(0, edit->getCaretLine());
    EXPECT_EQ(1, edit->getCaretColumn());
    type(L"x");
    EXPECT_EQ(core::stringw(L"abx"), edit->getText());

    // Delete at the end changes nothing but still reports.
    step();
    scene->journal.clear();
    EXPECT_TRUE(pressKey(edit, keyDelete));
    EXPECT_EQ(core::stringw(L"abx"), edit->getText());
    EXPECT_TRUE(pressKey(edit, keyHome));
    EXPECT_TRUE(pressKey(edit, keyDelete));
    EXPECT_EQ(core::stringw(L"bx"), edit->getText());
    EXPECT_TRUE(pressKey(edit, keyBackspace)); // at the very start: nothing
    step();
    EXPECT_EQ(2u, scene->count(EET_VALUE_CHANGED));
}

TEST_F(EditNodeTest, CaretKeysMoveWithinAndBetweenLines)
{
    edit->setText(L"abc\nde");
    clock->nowMs += 200;
    struct {
        u32 key;
        bool consumed;
        s32 line;
        s32 column;
    } const steps[] = {
        {keyLeft, true, 0, -1},  // at the front already
        {keyUp, false, 0, -1},   // first line: focus navigation
        {keyEnd, true, 0, 2},    {keyRight, true, 1, -1}, // past the end: the next line
        {keyRight, true, 1, 0},  {keyLeft, true, 0, 2}, // from column 0: the end of the line before
        {keyDown, true, 1, 1},   // held at the shorter line's end
        {keyDown, false, 1, 1},  // last line: focus navigation
        {keyHome, true, 1, -1},  {keyUp, true, 0, -1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << "key " << s.key << " to " << s.line << ", " << s.column);
        EXPECT_EQ(s.consumed, pressKey(edit, s.key));
        EXPECT_EQ(s.line, edit->getCaretLine());
        EXPECT_EQ(s.column, edit->getCaretColumn());
    }
}

TEST_F(EditNodeTest, TypedPercentSignsStayAsTyped)
{
    ASSERT_NE(nullptr, IDevice::Instance().getDictionary());
    type(L"5%%");
    EXPECT_EQ(core::stringw(L"5%%"), edit->getText());
    EXPECT_EQ(core::stringw(L"5%%"), edit->getTextPart()->getDisplayText());
}

TEST_F(EditNodeTest, CursorShowsWhileFocused)
{
    BaseNode* cursor = edit->getCursorPart();
    edit->setFocused(true);
    EXPECT_TRUE(cursor->isVisible());
    edit->setFocused(false);
    EXPECT_FALSE(cursor->isVisible());
}

TEST_F(EditNodeTest, LengthLimitIsSavedWhenSetAndReadBack)
{
    CSharedRef<CProperties> fresh(new CProperties());
    edit->getProperties(fresh.get());
    EXPECT_LT(fresh->indexOf("MaxTextLength"), 0);

    edit->setMaxTextLength(64);
    edit->setInputMask("0");
    edit->setText(L"12");
    CSharedRef<CProperties> bag(new CProperties());
    edit->getProperties(bag.get());
    EXPECT_EQ(64, bag->getInt("MaxTextLength"));

    CSharedRef<EditNode> loaded(new EditNode(CContentKey(), nullptr, nullptr));
    loaded->setProperties(bag.get());
    EXPECT_EQ(64, loaded->getMaxTextLength());
    EXPECT_EQ(core::stringc("0"), loaded->getInputMask());
    EXPECT_EQ(EditNode::EMF_DIGITS, loaded->getMaskFlags());
    EXPECT_EQ(core::stringw(L"12"), loaded->getText());
}

TEST_F(EditNodeTest, WithoutATextPartKeysAreSwallowed)
{
    CSharedRef<EditNode> bare(new EditNode(CContentKey(), nullptr, nullptr));
    bare->setText(L"q");
    EXPECT_TRUE(pressKey(bare.get(), 'A', L'a'));
    EXPECT_EQ(core::stringw(L"q"), bare->getText());
}

} // namespace
} // namespace controls
} // namespace corvado
