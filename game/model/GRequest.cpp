/*
 * Sends game messages to a receiver after random times, once or again and again. create picks the
 * class and the message type from a table, read takes the time ranges and the message's fields,
 * and start draws a countdown and joins the timers manager. Each tick then reaches onTimer, which
 * counts down, calls fire when the time is up and returns whether the request stays in the
 * manager. read must come before start, since the countdown is drawn from the ranges it fills.
 */
#include "game/model/GRequest.h"

#include "engine/core/CRandom.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/TextUtils.h"
#include "game/model/GGameMessages.h"
#include "game/model/GLevelValueSource.h"
#include "game/model/GPropertyFields.h"
#include "game/model/GXmlReading.h"

namespace quorvane {

using namespace corvado;

namespace {

// min itself when both are equal, else uniform in [min, max). The range is
// ordered when it is read; the span is taken unsigned, so no draw overflows.
s64 draw(const core::vector2di& range)
{
    // Also catches a range the wrong way round, whose unsigned span would be huge.
    if (range.Y <= range.X)
        return range.X;
    // From -2000000000 to 2000000000 the span is 4000000000, which fits u32 but not s32.
    const u32 span = static_cast<u32>(range.Y) - static_cast<u32>(range.X);
    return static_cast<s64>(range.X) + CRandom::Instance().nextRange(0, span);
}

bool isZero(const core::vector2di& range)
{
    // Both ends at 0 stand for a time not given; start then falls back or leaves the end out.
    return range.X == 0 && range.Y == 0;
}

// Fires once, when its countdown has gone below 1 ms, and leaves the manager.
class GOneTimeRequest : public GRequest {
public:
    explicit GOneTimeRequest(s32 sentType) : GRequest(sentType) {}

    void read(IXMLReader* reader, const GLevelValueSource& source) override
    {
        timeRange = readIntRangeAttribute(reader, L"TimeRange");
        readMessageFields(reader, source);
    }

    void start(IEventHandler* target, CTimersManager* timers) override
    {
        // Drawn again at each start, so a restarted request does not go on with the rest of its
        // old time.
        countdown = draw(timeRange);
        attach(target, timers);
    }

    bool onTimer(u32 periodMs) override
    {
        if (isPaused())
            return true;
        // With ticks of 500 ms a countdown of 1200 goes to 700, 200 and -300, so it fires at the
        // third tick, 1500 ms after the start.
        countdown -= periodMs;
        if (countdown >= 1)
            return true;
        fire();
        return false;
    }

private:
    core::vector2di timeRange;
};

// Fires each time its countdown goes below 0 and draws the next period; ends
// for good when its end countdown runs out.
class GRegularRequest : public GRequest {
public:
    explicit GRegularRequest(s32 sentType) : GRequest(sentType), endCountdown(0) {}

    void read(IXMLReader* reader, const GLevelValueSource& source) override
    {
        firstTimeRange = readIntRangeAttribute(reader, L"FirstTimeRange");
        lastTimeRange = readIntRangeAttribute(reader, L"LastTimeRange");
        periodRange = readIntRangeAttribute(reader, L"PeriodRange");
        // The countdown runs in ticks: a shorter period fires once a tick.
        if (periodRange.X < static_cast<s32>(tickMs))
            source.warn("Request period shorter than a tick of 500 ms, bounded to a tick",
                        readNarrowAttribute(reader, L"Type") + " PeriodRange");
        readMessageFields(reader, source);
    }

    void start(IEventHandler* target, CTimersManager* timers) override
    {
        countdown = draw(isZero(firstTimeRange) ? periodRange : firstTimeRange);
        // Without a last time an ended request keeps its end countdown of 1,
        // so it ends again at its first tick.
        if (!isZero(lastTimeRange))
            endCountdown = draw(lastTimeRange);
        attach(target, timers);
    }

    bool onTimer(u32 periodMs) override
    {
        // A pause holds the end countdown as well, so paused time does not shorten the request's
        // life.
        if (isPaused())
            return true;
        // Zero means no end. That is why an ended request is left at 1: with 0 it would run
        // without end when started again without a last time.
        if (endCountdown > 0) {
            endCountdown -= periodMs;
            // The end is tested before the period, so a tick in which both run out sends nothing.
            if (endCountdown <= 0) {
                endCountdown = 1;
                return false;
            }
        }
        countdown -= periodMs;
        // Exactly 0 does not fire yet, unlike in the one-time request: 1000 goes to 500, 0 and
        // -500 and fires at the third tick, where a one-time request fires at the second.
        if (countdown >= 0)
            return true;
        fire();
        // A fresh draw, without the overshoot: what the last countdown went below 0 is not taken
        // off the next period.
        countdown = draw(periodRange);
        return true;
    }

private:
    s64 endCountdown;
    core::vector2di firstTimeRange;
    core::vector2di lastTimeRange;
    core::vector2di periodRange;
};

// One row of the table: the exact Type text, which of the two classes runs it, and the message it
// sends.
struct SRequestKind {
    const wchar_t* type;
    bool regular;
    s32 messageType;
};

// A row with a new message type also needs its case in fire, or the request runs and sends
// nothing.
const SRequestKind requestKinds[] = {
    {L"OneTimeSellBuildingRequest", false, EGM_SELL_BUILDING_REQUEST},
    {L"RegularSellBuildingRequest", true, EGM_SELL_BUILDING_REQUEST},
    {L"OneTimeBrokenBuildingRequest", false, EGM_BROKEN_BUILDING_REQUEST},
    {L"RegularBrokenBuildingRequest", true, EGM_BROKEN_BUILDING_REQUEST},
    {L"OneTimeDirtyBuildingRequest", false, EGM_DIRTY_BUILDING_REQUEST},
    {L"RegularDirtyBuildingRequest", true, EGM_DIRTY_BUILDING_REQUEST},
    {L"OneTimeCafeBuildingRequest", false, EGM_CAFE_BUILDING_REQUEST},
    {L"RegularCafeBuildingRequest", true, EGM_CAFE_BUILDING_REQUEST},
    {L"OneTimeLetterRequest", false, EGM_LETTER_REQUEST},
    {L"RegularLetterRequest", true, EGM_LETTER_REQUEST},
    {L"RegularWeatherEffectRequest", true, EGM_RAIN},
};

} // namespace

GRequest* GRequest::create(const core::stringw& type)
{
    for (const SRequestKind& kind : requestKinds) {
        if (type != kind.type)
            continue;
        if (kind.regular)
            return new GRegularRequest(kind.messageType);
        return new GOneTimeRequest(kind.messageType);
    }
    return nullptr;
}

GRequest::GRequest(s32 sentType) : countdown(0), receiver(nullptr), messageType(sentType), paused(false)
{
    setPeriodMs(tickMs);
}

void GRequest::stop()
{
    // Clears the receiver as well as leaving the manager, so a later fire sends nothing.
    attach(nullptr, nullptr);
}

void GRequest::attach(IEventHandler* target, CTimersManager* timers)
{
    receiver = target;
    // Null only leaves the manager it is in.
    setManager(timers);
}

void GRequest::readMessageFields(IXMLReader* reader, const GLevelValueSource& source)
{
    // Rain concerns no building, so its building and place lists stay as they were.
    if (messageType == EGM_RAIN) {
        durationRange = readIntRangeAttribute(reader, L"DurationTimeRange");
        return;
    }
    buildingTypes = splitNameIds(readNarrowAttribute(reader, L"BuildingTypes"));
    placeNames = splitNameIds(readNarrowAttribute(reader, L"PlaceNames"));
    if (messageType == EGM_LETTER_REQUEST) {
        moneyRange = parseVector2d(reader->getAttributeValue(core::stringw(L"MoneyRange")));
        // Each end is bounded on its own: 2e9 becomes 1e9, and an end that is not a number becomes
        // 0.
        if (boundValue(moneyRange, core::vector2df(-maxLevelAmount, -maxLevelAmount),
                       core::vector2df(maxLevelAmount, maxLevelAmount)))
            source.warn("Request value out of range, bounded", readNarrowAttribute(reader, L"Type") + " MoneyRange");
        waitRange = parseVector2d(reader->getAttributeValue(core::stringw(L"WaitTimeRange")));
    }
}

void GRequest::fire()
{
    // Without a receiver the message is not even created.
    if (!receiver)
        return;
    GGameMessage* message = nullptr;
    switch (messageType) {
    case EGM_SELL_BUILDING_REQUEST:
        message = new GSellBuildingRequestMessage(buildingTypes, placeNames);
        break;
    case EGM_BROKEN_BUILDING_REQUEST:
        message = new GBrokenBuildingRequestMessage(buildingTypes, placeNames);
        break;
    case EGM_DIRTY_BUILDING_REQUEST:
        message = new GDirtyBuildingRequestMessage(buildingTypes, placeNames);
        break;
    case EGM_CAFE_BUILDING_REQUEST:
        message = new GCafeBuildingRequestMessage(buildingTypes, placeNames);
        break;
    case EGM_LETTER_REQUEST:
        message = new GLetterRequestMessage(buildingTypes, placeNames, moneyRange, waitRange);
        break;
    case EGM_RAIN:
        message = new GRainMessage(durationRange.X, durationRange.Y);
        break;
    default:
        return;
    }
    sendGameMessage(receiver, message);
}

} // namespace quorvane
