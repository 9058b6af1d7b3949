#pragma once
// A text-entry control. Its template's "Text" part (a TextNode) lays out and
// draws the edited text, and that part's "Cursor" child marks the caret. The
// edit node keeps its own copy of the text, a caret (line and column of the
// text part's lines), a length limit and an input mask; it turns key presses
// into edits and posts each edit to its parent as EET_VALUE_CHANGED. Keys are
// ignored for a short guard time after the text was set. Holds one reference to
// each bound part. Owned by its parent; main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/ControlNode.h"

namespace corvado {

class CDeviceClock;
class TextNode;

class EditNode : public TNodeClass<EditNode, ControlNode, ENT_EDIT_NODE> {
public:
    static const wchar_t* staticClassName() { return L"EditNode"; }

    // Mask bits: which characters may be typed.
    enum EMaskFlags : s32 {
        EMF_DIGITS = 1,
        EMF_CAPITALS = 2,
        EMF_SMALL_LETTERS = 4,
        EMF_LINE_BREAKS = 8,
        EMF_EVERYTHING = -1,
    };
    // Keys pressed within this many milliseconds of setText are ignored.
    static constexpr u32 inputGuardMs = 100;
    static constexpr s32 noLimit = -1;

    EditNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);
    ~EditNode() override;

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // Stores the text. With a bound text part also shows it, puts the caret
    // in front of the first character and starts the input guard. Posts nothing.
    void setText(const core::stringw& newText);
    const core::stringw& getText() const { return text; }
    // The largest number of characters; -1: no limit.
    void setMaxTextLength(s32 length) { maxTextLength = length; }
    s32 getMaxTextLength() const { return maxTextLength; }
    // '0' allows digits, 'A' capitals, 'a' small letters; the empty mask
    // allows everything, line breaks included.
    void setInputMask(const core::stringc& mask);
    const core::stringc& getInputMask() const { return inputMask; }
    s32 getMaskFlags() const { return maskFlags; }
    // Whether the mask lets ch be typed.
    bool acceptsChar(wchar_t ch) const;

    // The clock the input guard reads (null: the device's). Held.
    void setClock(CDeviceClock* clock);

    // The caret: a line of the text part and the index on it of the
    // character before the caret (-1: in front of the first).
    s32 getCaretLine() const { return caretLine; }
    s32 getCaretColumn() const { return caretColumn; }
    // Moves the cursor part to the caret. Nothing without both parts.
    void placeCaret();

    // The bound parts, lent; null while unbound.
    TextNode* getTextPart() const { return textPart.get(); }
    BaseNode* getCursorPart() const { return cursorPart.get(); }

    // ControlNode's focus; the cursor shows exactly while focused.
    void setFocused(bool on) override;
    // Builds the template, binds "Text" and its "Cursor", and shows the text.
    void instantiateTemplate() override;
    // From another edit node also its text, limit and mask.
    void copyFrom(const BaseNode* source, SceneManager* manager) override;

    // "Text" and "InputMask" when not empty, "MaxTextLength" when limited.
    void getProperties(CProperties* bag) const override;
    void setProperties(CProperties* bag) override;

    // A press puts the caret at the character under the pointer.
    bool onMouseButtonDown(CEventLeftButtonDown* msg) override;
    // Editing and caret keys; refused characters go to focus navigation.
    bool onKeyDown(CEventKeyDown* msg) override;

private:
    u32 now() const;
    // The caret's line brought onto the lines the text part has.
    void clampCaret();
    s32 lineLength(s32 line) const;
    s32 lineCount() const;
    bool isFull() const;
    // Text takes the part's text; the caret is placed and EET_VALUE_CHANGED
    // posted.
    void finishEdit();

    CSharedRef<TextNode> textPart;
    CSharedRef<BaseNode> cursorPart;
    s32 caretLine;
    s32 caretColumn;
    u32 lastSetTime;
    core::stringw text;
    s32 maxTextLength;
    core::stringc inputMask;
    s32 maskFlags;
    CSharedRef<CDeviceClock> clock;
};

} // namespace corvado
