#pragma once
// The player list: shows the player profiles, makes the chosen one active
// (its sound settings and achievements follow), and adds players through the
// name entry or deletes them after a question. At most maxPlayers exist.
// Made by the node factory from "scenes/SelectPlayerScene.qscn"; the
// SceneManager's tree holds it. Main thread only.
#include "engine/core/CSharedRef.h"
#include "game/screens/GBaseSceneNode.h"

namespace corvado {
class EditNode;
class TextNode;
class ListNode;
} // namespace corvado

namespace quorvane {

class GSelectPlayerScene : public corvado::TNodeClass<GSelectPlayerScene, GBaseSceneNode, EGT_SELECT_PLAYER_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GSelectPlayerScene"; }
    static constexpr const char* documentPath = "scenes/SelectPlayerScene.qscn";
    static constexpr const char* inputNamePath = "scenes/SelectPlayerInputNameScene.qscn";
    static constexpr corvado::u32 maxPlayers = 10;

    GSelectPlayerScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GSelectPlayerScene() override;

    // "PlayersList", "OkButton", "NewPlayerButton" and "DeletePlayerButton"
    // under "Scene".
    void onLoaded() override;

    // Entered forward: the list with the active player selected. Entered
    // back (from the name entry): the list again, a player just added
    // selected, the list focused. Consumed both ways, and when left.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // "OkButton", "NewPlayerButton" and "DeletePlayerButton"; consumed.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;
    // The first button ("%Yes%") of the delete question, or Enter on it,
    // deletes the selected player; "%No%" and Escape do not, nor does the
    // result of any other box over the list.
    bool onMessageBoxResult(corvado::CEventMessageBoxResult* msg) override;
    // Escape or Enter confirm the selected player; consumed.
    bool onKeyUp(corvado::CEventKeyUp* msg) override;

    // One item per player, in profile order; with selectActive the active
    // player's item is selected. Nothing without the list.
    void fillList(bool selectActive);
    // Makes the selected player active, saves the profiles, applies the
    // player's sound settings, loads its achievements and goes back to the
    // menu. Nothing but an inactive store when no valid item is selected.
    void acceptPlayer();
    // Deletes the selected player and saves; nothing (and nothing saved)
    // without a valid selection.
    void deleteSelectedPlayer();
    void updateButtons();
    // Takes the key answers off the delete question and lets it go.
    void releaseDeleteQuestion();

    corvado::u32 playerCountOnLeave;
    // The delete question is open over the list.
    bool deleteAsked = false;
    // The open delete question and its key answers (Enter yes, Escape no).
    corvado::CSharedRef<corvado::SceneNode> deleteQuestion;
    corvado::CSharedRef<corvado::IEventHandler> deleteKeys;
    corvado::CSharedRef<corvado::ListNode> playersList;
    corvado::CSharedRef<corvado::ControlNode> okButton;
    corvado::CSharedRef<corvado::ControlNode> newPlayerButton;
    corvado::CSharedRef<corvado::ControlNode> deletePlayerButton;
};

// The name entry of a new player, opened over the player list: OK (or Enter)
// adds a player of the typed name and goes back to the list, which then
// selects it. Made by the node factory from
// "scenes/SelectPlayerInputNameScene.qscn". Main thread only.
class GSelectPlayerInputNameScene
    : public corvado::TNodeClass<GSelectPlayerInputNameScene, GBaseSceneNode, EGT_SELECT_PLAYER_INPUT_NAME_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GSelectPlayerInputNameScene"; }
    static constexpr const char* documentPath = "scenes/SelectPlayerInputNameScene.qscn";

    GSelectPlayerInputNameScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode,
                                corvado::SceneManager* manager);
    ~GSelectPlayerInputNameScene() override;

    // "NameEdit" (an EditNode), "OkButton" and the optional "ReasonText"
    // under "Scene"; Enter never reaches the field, nor a character its font
    // has no glyph for.
    void onLoaded() override;

    // Entered: an empty name and OK disabled; consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // "OkButton" accepts, "CancelButton" goes back; both consumed.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;
    // Every change of the name validates it.
    bool onValueChanged(corvado::CEventValueChanged* msg) override;
    // Escape cancels, Enter accepts while OK is enabled; both consumed.
    bool onKeyUp(corvado::CEventKeyUp* msg) override;

    // OK enabled exactly when the name is not empty, no player has exactly
    // that name and fewer than the most players exist; "ReasonText" says
    // why OK stays disabled for a name that is typed.
    void validateName();
    // Adds a player of the typed name (not made active), saves the profiles
    // and goes back. A name taken, empty, or one player too many adds and
    // saves nothing: the scene stays with OK disabled and the refusal is
    // logged.
    void acceptName();

    corvado::CSharedRef<corvado::EditNode> nameEdit;
    corvado::CSharedRef<corvado::ControlNode> okButton;
    corvado::CSharedRef<corvado::TextNode> reasonText;

private:
    void cancel();
    // Watches the name field: an empty input mask lets the field break a
    // line on Enter, which here takes the name instead; a character the
    // field's font cannot draw is refused (logged).
    corvado::CSharedRef<corvado::IEventHandler> enterFilter;
};

} // namespace quorvane
