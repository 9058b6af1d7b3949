/*
 * Lets a player edit text by moving a caret over a laid-out text part and changing that part's
 * characters. Text flows two ways: setText pushes the stored string into the part, while a key
 * press changes the part first and finishEdit copies the result back and tells the parent. Mouse
 * and keys share one caret, which is brought into range before an edit because the part's lines
 * can change in between. Until instantiateTemplate has bound the parts, the string, limit and mask
 * are only stored.
 */
#include "engine/widgets/EditNode.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/core/PropertyBinding.h"
#include "engine/platform/device/CDeviceClock.h"
#include "engine/platform/device/IDevice.h"
#include "engine/widgets/NodeDevice.h"
#include "engine/widgets/TextNode.h"

#include <algorithm>

namespace corvado {

EditNode::EditNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), caretLine(0), caretColumn(-1), lastSetTime(0), maxTextLength(noLimit),
      maskFlags(EMF_EVERYTHING)
{
}

EditNode::~EditNode() = default;

const CPropertyTable& EditNode::getClassPropertyTable()
{
    using E = EditNode;
    // Bound, not declared: a copy takes these once ControlNode's copy has
    // rebuilt the template root (after the declared entries), so the class
    // reads, saves and copies them itself.
    static const CPropertyTable& table = makePropertyTable(ControlNode::getClassPropertyTable(), {
        bindProperty<&E::setText, &E::getText>("Text"),
        bindProperty<&E::setMaxTextLength, &E::getMaxTextLength>("MaxTextLength"),
        bindProperty<&E::setInputMask, &E::getInputMask>("InputMask"),
    });
    return table;
}

// ---- Text, mask, clock ----------------------------------------------------------

u32 EditNode::now() const
{
    if (clock)
        return clock->getRealTime();
    IDevice* device = getNodeDevice(*this);
    CDeviceClock* deviceClock = device ? device->getTimer() : nullptr;
    return deviceClock ? deviceClock->getRealTime() : 0;
}

void EditNode::setClock(CDeviceClock* newClock)
{
    clock = CSharedRef<CDeviceClock>::share(newClock);
}

void EditNode::setText(const core::stringw& newText)
{
    // Stored before the check for a part, so that text set before the template exists is kept;
    // instantiateTemplate passes it through here again.
    text = newText;
    if (!textPart)
        return;
    textPart->setText(text);
    caretLine = 0;
    caretColumn = -1;
    placeCaret();
    // Starts the guard that onKeyDown checks. A text set at 0xFFFFFFF0 and a key at 0x32 differ by
    // 66 ms, so that key is still dropped.
    lastSetTime = now();
}

void EditNode::setInputMask(const core::stringc& mask)
{
    inputMask = mask;
    if (mask.empty()) {
        maskFlags = EMF_EVERYTHING;
        return;
    }
    // Built anew, letter by letter: "0a" gives 1 | 4 = 5, which lets '7' and 'k' through but not
    // 'K'. Other letters add no bit, so a mask made only of them accepts nothing. No letter sets
    // EMF_LINE_BREAKS, so a non-empty mask also keeps Enter out.
    maskFlags = 0;
    for (u32 i = 0; i < mask.size(); ++i) {
        switch (mask[i]) {
        case '0':
            maskFlags |= EMF_DIGITS;
            break;
        case 'A':
            maskFlags |= EMF_CAPITALS;
            break;
        case 'a':
            maskFlags |= EMF_SMALL_LETTERS;
            break;
        default:
            break;
        }
    }
}

bool EditNode::acceptsChar(wchar_t ch) const
{
    // Control characters (Escape, Tab, ...) are never text, whatever the mask.
    if (ch < 32 || ch == 127)
        return false;
    if (maskFlags == EMF_EVERYTHING)
        return true;
    return ((maskFlags & EMF_DIGITS) && ch >= L'0' && ch <= L'9') ||
           ((maskFlags & EMF_CAPITALS) && ch >= L'A' && ch <= L'Z') ||
           ((maskFlags & EMF_SMALL_LETTERS) && ch >= L'a' && ch <= L'z');
}

// ---- Caret --------------------------------------------------------------------

s32 EditNode::lineCount() const
{
    return textPart ? static_cast<s32>(textPart->getLineCount()) : 0;
}

s32 EditNode::lineLength(s32 line) const
{
    // A line that does not exist counts as empty, so callers need not check the line number first.
    if (!textPart || line < 0 || line >= lineCount())
        return 0;
    return static_cast<s32>(textPart->getLines()[static_cast<u32>(line)].size());
}

void EditNode::clampCaret()
{
    const s32 count = lineCount();
    caretLine = std::max(0, std::min(caretLine, count - 1));
    caretColumn = std::max(-1, std::min(caretColumn, lineLength(caretLine) - 1));
}

void EditNode::placeCaret()
{
    if (!textPart || !cursorPart)
        return;
    const u32 line = static_cast<u32>(std::max(caretLine, 0));
    const f32 y = textPart->getLineY(line);
    // The caret stands at the right edge of the character before it. Column -1 has no such
    // character and takes the left edge of the first one.
    const f32 x = caretColumn < 0 ? textPart->getCharRectAt(line, 0).UpperLeftCorner.X
                                  : textPart->getCharRectAt(line, caretColumn).LowerRightCorner.X;
    cursorPart->setPosition(core::vector3df(x, y, 0.f));
}

bool EditNode::isFull() const
{
    // Compared with >=, because setText does not check the limit: 10 characters set under a limit
    // of 8 stay and count as full.
    return maxTextLength != noLimit && static_cast<s32>(text.size()) >= maxTextLength;
}

void EditNode::finishEdit()
{
    // During an edit the part holds the newest text. It is copied back and the caret placed before
    // the message goes out, so that handlers see both up to date.
    text = textPart->getText();
    placeCaret();
    CSharedRef<CEventValueChanged> changed(new CEventValueChanged(this));
    postToParent(EDM_SELF_THEN_PARENTS, changed.get());
}

// ---- Node behaviour -------------------------------------------------------------

void EditNode::setFocused(bool on)
{
    // The base class decides first, and the cursor follows isFocused rather than the argument, so
    // it shows the state the node really ended up in.
    ControlNode::setFocused(on);
    if (cursorPart)
        cursorPart->setVisible(isFocused());
}

void EditNode::instantiateTemplate()
{
    if (!getSceneManager())
        return;
    const CKeepAlive self(this);
    ControlNode::instantiateTemplate();
    // Let go before the search, so that a template without these parts leaves the node unbound
    // instead of tied to the former ones.
    textPart = CSharedRef<TextNode>();
    cursorPart = CSharedRef<BaseNode>();
    if (BaseNode* root = getTemplateRoot()) {
        static const CStringId textName("Text");
        static const CStringId cursorName("Cursor");
        textPart = CSharedRef<TextNode>::share(nodeCast<TextNode>(root->findChild(textName, 1)));
        if (textPart) {
            // What the player types is shown as typed, '%' included.
            textPart->setDictionarySubstitution(false);
            cursorPart = CSharedRef<BaseNode>::share(textPart->findChild(cursorName, 1));
        }
    }
    setText(text);
}

void EditNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    if (!source || source == this)
        return;
    ControlNode::copyFrom(source, manager);
    if (const EditNode* edit = nodeCast<EditNode>(source)) {
        setText(edit->text);
        maxTextLength = edit->maxTextLength;
        setInputMask(edit->inputMask);
    }
}

void EditNode::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    ControlNode::getProperties(bag);
    if (!text.empty())
        bag->add("Text", CPropertyDataStringW::create(text));
    // Every limit, 64 included, must come back from the document.
    if (maxTextLength != noLimit)
        bag->addInt("MaxTextLength", maxTextLength);
    if (!inputMask.empty())
        bag->addString("InputMask", inputMask);
}

void EditNode::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    ControlNode::setProperties(bag);
    if (bag->indexOf("Text") >= 0) {
        // An entry of another type casts to null and empties the text, while a missing entry
        // leaves it as it was.
        const CPropertyDataStringW* value = propertyCast<CPropertyDataStringW>(bag->get("Text"));
        setText(value ? value->getValue() : core::stringw());
    }
    if (bag->indexOf("MaxTextLength") >= 0)
        maxTextLength = propertyAsInt(bag->get("MaxTextLength"));
    if (bag->indexOf("InputMask") >= 0) {
        const CPropertyDataString* value = propertyCast<CPropertyDataString>(bag->get("InputMask"));
        setInputMask(value ? value->getValue() : core::stringc());
    }
}

bool EditNode::onMouseButtonDown(CEventLeftButtonDown* msg)
{
    if (!ControlNode::onMouseButtonDown(msg))
        return false;
    if (!hasStoodForPress())
        return true;
    if (!textPart)
        return true;
    // The transform must be current before it is inverted, or the press would be mapped with the
    // part's former placement.
    if (textPart->isTransformDirty())
        textPart->updateAbsoluteTransform();
    core::matrix4 inverse;
    if (!textPart->getAbsoluteTransform().getInverse(inverse))
        return true;
    core::vector3df local(static_cast<f32>(msg->x), static_cast<f32>(msg->y), 0.f);
    inverse.transformVect(local);
    u32 line = 0;
    s32 column = -1;
    textPart->getCharIndexAt(core::vector2df(local.X, local.Y), &line, &column);
    caretLine = static_cast<s32>(line);
    caretColumn = column;
    clampCaret();
    placeCaret();
    return true;
}

bool EditNode::onKeyDown(CEventKeyDown* msg)
{
    if (!textPart)
        return true;
    // Unsigned difference: right across a wrap of the clock too.
    if (now() - lastSetTime <= inputGuardMs)
        return true;
    // The message posted by finishEdit may run handlers that release this node or rebind its
    // parts, so both are held until the call ends.
    const CKeepAlive self(this);
    const CSharedRef<TextNode> part = textPart;
    // The lines may have changed since the last key. The column names the character before the
    // caret, so Backspace removes caretColumn and insertion goes to caretColumn + 1.
    clampCaret();
    const u32 line = static_cast<u32>(caretLine);
    switch (msg->key) {
    case keyBackspace:
        if (caretLine == 0 && caretColumn == -1)
            return true;
        if (caretColumn == -1) {
            // The line break before the line goes: the caret stands at the
            // joint, at the end of the line before.
            const s32 joint = lineLength(caretLine - 1) - 1;
            // The joint was read before this deletion, while the line before still had its own
            // length: with 5 characters there the caret lands on column 4.
            part->deleteCharAt(line, -1);
            caretLine -= 1;
            caretColumn = joint;
        } else {
            part->deleteCharAt(line, caretColumn);
            caretColumn -= 1;
        }
        clampCaret();
        finishEdit();
        return true;
    case keyEnter:
        // A refused Enter is swallowed here and does not reach the base class.
        if (isFull() || !(maskFlags & EMF_LINE_BREAKS))
            return true;
        part->insertCharAt(L'\n', line, caretColumn + 1);
        caretLine += 1;
        caretColumn = -1;
        clampCaret();
        finishEdit();
        return true;
    case keyEnd:
        caretColumn = lineLength(caretLine) - 1;
        placeCaret();
        return true;
    case keyHome:
        caretColumn = -1;
        placeCaret();
        return true;
    case keyLeft:
        caretColumn -= 1;
        if (caretColumn < 0) {
            caretColumn = -1;
            if (caretLine > 0) {
                caretLine -= 1;
                caretColumn = lineLength(caretLine) - 1;
            }
        }
        placeCaret();
        return true;
    case keyUp:
        if (caretLine == 0)
            return ControlNode::onKeyDown(msg);
        caretLine -= 1;
        // A shorter line pulls the column in: from column 7 onto a line of 4 characters the caret
        // lands on column 3.
        caretColumn = std::min(caretColumn, lineLength(caretLine) - 1);
        placeCaret();
        return true;
    case keyRight: {
        caretColumn += 1;
        const s32 length = lineLength(caretLine);
        // Past the last character the caret goes to the front of the next line; on the last line
        // it falls back to the last character.
        if (caretColumn >= length) {
            caretColumn = length - 1;
            if (caretLine + 1 < lineCount()) {
                caretLine += 1;
                caretColumn = -1;
            }
        }
        placeCaret();
        return true;
    }
    case keyDown:
        if (caretLine + 1 >= lineCount())
            return ControlNode::onKeyDown(msg);
        caretLine += 1;
        if (caretColumn >= 0)
            caretColumn = std::min(caretColumn, lineLength(caretLine) - 1);
        placeCaret();
        return true;
    case keyDelete:
        part->deleteCharAt(line, caretColumn + 1);
        finishEdit();
        return true;
    default:
        break;
    }
    const wchar_t ch = static_cast<wchar_t>(msg->character);
    // The mask is asked before the limit, so a refused key such as Tab still reaches the base
    // class when the text is full, while an accepted character is swallowed.
    if (ch == 0 || !acceptsChar(ch))
        return ControlNode::onKeyDown(msg);
    if (isFull())
        return true;
    part->insertCharAt(ch, line, caretColumn + 1);
    caretColumn += 1;
    finishEdit();
    return true;
}

} // namespace corvado
