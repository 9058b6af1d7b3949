#include "game/play/GTutorialAction.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/ControlNode.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/widgets/ListNode.h"
#include "game/model/GGameMessages.h"
#include "game/model/GXmlReading.h"
#include "game/screens/GServiceLookup.h"

#include <algorithm>

namespace quorvane {

using namespace corvado;

namespace {

using NameIds = core::array<CStringId>;

const CStringId& missedCue()
{
    static const CStringId id("ButtonMissed");
    return id;
}

const CStringId& abortButtonName()
{
    static const CStringId id("AbortButton");
    return id;
}

void playMissed()
{
    if (CSoundManager* sounds = findSoundManager())
        sounds->playCue(missedCue(), false, 0);
}

NameIds readNameIds(const IXMLReader* reader, const wchar_t* attribute)
{
    return splitNameIds(readNarrowAttribute(reader, attribute));
}

template <class T>
bool listed(const core::array<T>& values, const T& value)
{
    for (u32 i = 0; i < values.size(); ++i)
        if (values[i] == value)
            return true;
    return false;
}

// A building whose type's Name is listed; one without a type never is.
bool isBuildingOf(const BaseNode* node, const NameIds& types)
{
    const GBuildingNode* building = nodeCast<GBuildingNode>(node);
    const GBuildingType* type = building ? building->getBuildingType() : nullptr;
    return type && listed(types, type->name);
}

ControlNode* clickedControl(CEvent* msg)
{
    return msg && msg->getType() == EET_CONTROL_CLICKED_NOTIFY ? static_cast<CEventControlClicked*>(msg)->control
                                                               : nullptr;
}

bool isClick(const CEvent* msg)
{
    return msg && msg->getType() == EET_CONTROL_CLICKED_NOTIFY;
}

bool isListPress(const CEvent* msg)
{
    return msg && msg->getType() == EET_LIST_ITEM_PRESSED;
}

// The base of the actions that wait for one thing and keep a done flag.
class GWaitingAction : public GTutorialAction {
public:
    bool isDone() const override { return done; }
    void load(IXMLReader*) override {}
    bool countEarlierClick(const GTutorialClick& click) override
    {
        if (!accepts(click))
            return false;
        done = true;
        return true;
    }

protected:
    bool done = false;
};

class GTutorialActionTimed : public GTutorialAction {
public:
    void load(IXMLReader* reader) override { remainingMs = strtol10(readNarrowAttribute(reader, L"Time").c_str()); }
    void update(u32 elapsedMs) override
    {
        if (remainingMs > 0)
            remainingMs = static_cast<s32>(std::max<s64>(s64(remainingMs) - s64(elapsedMs), -1));
    }
    bool isDone() const override { return remainingMs <= 0; }

private:
    s32 remainingMs = 0;
};

class GTutorialActionMouseClick : public GWaitingAction {
public:
    bool waitsForClick() const override { return true; }
    bool accepts(const GTutorialClick&) const override { return true; }
    bool handleMessage(CEvent* msg) override
    {
        if (!isClick(msg) && !isListPress(msg))
            return false;
        done = true;
        playMissed();
        return true;
    }
};

// Waits for a click on a control its rule accepts (that click goes on to the
// host); swallows every other click with the miss cue and every list-item
// press silently.
class GClickPressAction : public GWaitingAction {
public:
    void load(IXMLReader* reader) override { names = readNameIds(reader, attribute); }
    bool waitsForClick() const override { return true; }
    bool accepts(const GTutorialClick& click) const override { return !click.listItem && acceptsControl(click); }
    bool handleMessage(CEvent* msg) override
    {
        if (isListPress(msg))
            return true;
        GTutorialClick click;
        if (!isClick(msg) || !GTutorialClick::of(msg, click))
            return false;
        if (accepts(click)) {
            done = true;
            return false;
        }
        playMissed();
        return true;
    }

protected:
    explicit GClickPressAction(const wchar_t* namesAttribute) : attribute(namesAttribute) {}
    virtual bool acceptsControl(const GTutorialClick& click) const = 0;

    NameIds names;

private:
    const wchar_t* attribute;
};

class GTutorialActionBuildingPress : public GClickPressAction {
public:
    GTutorialActionBuildingPress() : GClickPressAction(L"BuildingTypes") {}

private:
    bool acceptsControl(const GTutorialClick& click) const override
    {
        return !click.buildingType.isEmpty() && listed(names, click.buildingType);
    }
};

class GTutorialActionControlPress : public GClickPressAction {
public:
    GTutorialActionControlPress() : GClickPressAction(L"Controls") {}

private:
    bool acceptsControl(const GTutorialClick& click) const override
    {
        return !click.name.isEmpty() && listed(names, click.name);
    }
};

// The list and the indices a list action waits for.
class GListAction : public GWaitingAction {
public:
    void load(IXMLReader* reader) override
    {
        listName = readNameIdAttribute(reader, L"List");
        indices = parseIntList(readNarrowAttribute(reader, L"Indices"));
    }

protected:
    // msg is a 61 or a 63. Without a List no list matches, not even one
    // without a name.
    template <class Item>
    bool matches(const CEvent* msg) const
    {
        const Item* item = static_cast<const Item*>(msg);
        return !listName.isEmpty() && item->list && item->list->getName() == listName && listed(indices, item->item);
    }

    CStringId listName;
    core::array<s32> indices;
};

class GTutorialActionListItemPress : public GListAction {
public:
    bool waitsForClick() const override { return true; }
    bool accepts(const GTutorialClick& click) const override
    {
        return click.listItem && !listName.isEmpty() && click.name == listName && listed(indices, click.item);
    }
    bool handleMessage(CEvent* msg) override
    {
        if (isClick(msg)) {
            playMissed();
            return true;
        }
        if (!isListPress(msg))
            return false;
        if (matches<CEventListItemPressed>(msg)) {
            done = true;
            return false;
        }
        playMissed();
        return true;
    }
};

class GTutorialActionListItemHovered : public GListAction {
public:
    bool handleMessage(CEvent* msg) override
    {
        if (msg && msg->getType() == EET_LIST_ITEM_HOVERED && matches<CEventListItemHovered>(msg))
            done = true;
        return false;
    }
};

// Is msg a 4101 about a building of one of types?
bool isConstructedOf(const CEvent* msg, const NameIds& types)
{
    if (!msg || msg->getType() != EGM_BUILDING_CONSTRUCTED)
        return false;
    return isBuildingOf(static_cast<const GBuildingConstructedMessage*>(msg)->building.get(), types);
}

class GTutorialActionBuildingCompleted : public GWaitingAction {
public:
    void load(IXMLReader* reader) override { buildings = readNameIds(reader, L"Buildings"); }
    bool handleMessage(CEvent* msg) override
    {
        if (isConstructedOf(msg, buildings)) {
            done = true;
            return false;
        }
        const ControlNode* control = clickedControl(msg);
        if (!control || control->getName() != abortButtonName())
            return false;
        playMissed();
        return true;
    }

private:
    NameIds buildings;
};

class GTutorialActionBuildingCompletedOrExist : public GWaitingAction {
public:
    void load(IXMLReader* reader) override { buildingTypes = readNameIds(reader, L"BuildingTypes"); }
    void start(IEventHandler* requestTarget) override { target = requestTarget; }
    void update(u32) override
    {
        if (!target)
            return;
        CSharedRef<GBuildingsExistQueryMessage> query(new GBuildingsExistQueryMessage(buildingTypes, false));
        target->handleMessage(query.get());
        if (query->answer)
            done = true;
    }
    bool handleMessage(CEvent* msg) override
    {
        if (isConstructedOf(msg, buildingTypes))
            done = true;
        return false;
    }

private:
    NameIds buildingTypes;
    IEventHandler* target = nullptr;
};

// Done once a message of one id arrives; it goes on to the host.
template <s32 Id>
class TWaitMessageAction : public GWaitingAction {
public:
    bool handleMessage(CEvent* msg) override
    {
        if (msg && msg->getType() == Id)
            done = true;
        return false;
    }
};

class GTutorialActionGeneratePauseRequest : public GTutorialAction {
public:
    void load(IXMLReader*) override {}
    void start(IEventHandler* requestTarget) override
    {
        target = requestTarget;
        if (target)
            sendGameMessage(target, new GTutorialModeMessage(true));
    }
    void stop() override
    {
        if (target)
            sendGameMessage(target, new GTutorialModeMessage(false));
    }
    bool isDone() const override { return false; }

private:
    IEventHandler* target = nullptr;
};

// Sends one request of its kind on every update (the hint ends on the first).
template <class Request>
class TGenerateRequestAction : public GTutorialAction {
public:
    void load(IXMLReader* reader) override
    {
        buildingTypes = readNameIds(reader, L"BuildingTypes");
        placeNames = readNameIds(reader, L"PlaceNames");
    }
    void start(IEventHandler* requestTarget) override { target = requestTarget; }
    void update(u32) override
    {
        if (target)
            sendGameMessage(target, make());
    }
    bool isDone() const override { return true; }

private:
    Request* make() const { return new Request(buildingTypes, placeNames); }

    NameIds buildingTypes;
    NameIds placeNames;
    IEventHandler* target = nullptr;
};

template <>
GLetterRequestMessage* TGenerateRequestAction<GLetterRequestMessage>::make() const
{
    return new GLetterRequestMessage(buildingTypes, placeNames, core::vector2df(1.5f, 2.0f),
                                     core::vector2df(200000000.f, 200000000.f));
}

template <class Action>
GTutorialAction* makeAction()
{
    return new Action();
}

struct SActionKind {
    const wchar_t* type;
    GTutorialAction* (*make)();
};

const SActionKind actionKinds[] = {
    {L"Timed", makeAction<GTutorialActionTimed>},
    {L"MouseClick", makeAction<GTutorialActionMouseClick>},
    {L"BuildingPress", makeAction<GTutorialActionBuildingPress>},
    {L"ControlPress", makeAction<GTutorialActionControlPress>},
    {L"ListItemPress", makeAction<GTutorialActionListItemPress>},
    {L"ListItemHovered", makeAction<GTutorialActionListItemHovered>},
    {L"BuildingCompleted", makeAction<GTutorialActionBuildingCompleted>},
    {L"BuildingCompletedOrExist", makeAction<GTutorialActionBuildingCompletedOrExist>},
    {L"WaitDirty", makeAction<TWaitMessageAction<EGM_DIRTY_BUILDING_REQUEST>>},
    {L"WaitLetter", makeAction<TWaitMessageAction<EGM_LETTER_REQUEST>>},
    {L"GeneratePauseRequest", makeAction<GTutorialActionGeneratePauseRequest>},
    {L"GenerateSellBuildingRequest", makeAction<TGenerateRequestAction<GSellBuildingRequestMessage>>},
    {L"GenerateBrokenBuildingRequest", makeAction<TGenerateRequestAction<GBrokenBuildingRequestMessage>>},
    {L"GenerateDirtyBuildingRequest", makeAction<TGenerateRequestAction<GDirtyBuildingRequestMessage>>},
    {L"GenerateLetterRequest", makeAction<TGenerateRequestAction<GLetterRequestMessage>>},
};

} // namespace

bool GTutorialClick::of(const CEvent* msg, GTutorialClick& click)
{
    click = GTutorialClick();
    if (isListPress(msg)) {
        const CEventListItemPressed* press = static_cast<const CEventListItemPressed*>(msg);
        click.listItem = true;
        if (press->list)
            click.name = press->list->getName();
        click.item = press->item;
        return true;
    }
    ControlNode* control = clickedControl(const_cast<CEvent*>(msg));
    if (!isClick(msg))
        return false;
    if (control) {
        click.name = control->getName();
        const GBuildingNode* building = nodeCast<GBuildingNode>(control);
        if (const GBuildingType* type = building ? building->getBuildingType() : nullptr)
            click.buildingType = type->name;
    }
    return true;
}

GTutorialAction* GTutorialAction::create(const core::stringw& type)
{
    for (const SActionKind& kind : actionKinds)
        if (type == kind.type)
            return kind.make();
    return nullptr;
}

} // namespace quorvane
