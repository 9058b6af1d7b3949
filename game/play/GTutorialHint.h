#pragma once
// One hint of a tutorial script: where the tutorial window shows and what it
// says, the arrows beside it and the actions that end it. Read from a "Hint"
// element; the hint list holds it, and it holds its actions. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/Types.h"
#include "game/play/GTutorialAction.h"

#include <irrlicht/vector3d.h>

namespace corvado {
class IEventHandler;
class IXMLReader;
} // namespace corvado

namespace quorvane {

class GTutorialHint : public virtual corvado::IReferenceCounted {
public:
    struct SArrow {
        corvado::core::vector3df position;
        // x and y are 0; z is the arrow's turn.
        corvado::core::vector3df rotation;
    };

    GTutorialHint();
    ~GTutorialHint() override;

    // The reader stands on the "Hint" element, depth levels deep (the walk's
    // child depth of its parent). False when the input ended or nested too
    // deep before its end tag; what was read stays.
    bool load(corvado::IXMLReader* reader, corvado::u32 depth);
    // The reader on "Actions" / "Arrows"; appends what it reads, skipping
    // actions of an unknown Type.
    bool loadActions(corvado::IXMLReader* reader, corvado::u32 depth);
    bool loadArrows(corvado::IXMLReader* reader, corvado::u32 depth);

    void startActions(corvado::IEventHandler* requestTarget);

    // Whether the hint waits for a click of the player: a message box's OK,
    // or an action's control, building or list item.
    bool waitsForClick() const;
    // Whether one of its actions waits for click (an OK never counts: it
    // only shows with its box).
    bool accepts(const GTutorialClick& click) const;
    // click, made before the hint showed, offered to its actions
    // (GTutorialAction::countEarlierClick); true when one counted it.
    bool countEarlierClick(const GTutorialClick& click);

    bool messageBox;
    bool linnet;
    corvado::core::stringw text;
    // Kept; nothing shows it.
    corvado::core::stringc imageFilename;
    corvado::core::vector3df position;
    // The script gave the Position: the window stands there whatever it covers.
    bool ownPosition = false;
    corvado::s32 textBgType;
    corvado::core::vector3df textPosition;
    corvado::core::array<SArrow> arrows;
    corvado::core::array<corvado::CSharedRef<GTutorialAction>> actions;
};

} // namespace quorvane
