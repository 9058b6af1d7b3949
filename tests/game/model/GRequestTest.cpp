/*
 * Checks when level event requests fire, what their messages carry and how they leave the clock. A
 * request is created from one XML element, started with a receiver and a timers manager, and then
 * driven by hand in fixed ticks while the receiver records what arrives. Whether getManager still
 * returns the clock tells a running request from an ended one. The later cases go through the
 * request list and the level configuration, which own their requests.
 */
#include "game/model/GRequest.h"

#include "engine/core/CTimersManager.h"
#include "game/model/GGameMessages.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GRequestList.h"
#include "tests/engine/platform/device/DeviceTestSupport.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvado;
using namespace quorvane;
using corvado::test::RecordingReceiver;
using quorvane::fixtures::LogCapture;
using quorvane::fixtures::moveToElement;
using quorvane::fixtures::readerFor;

namespace {

// The request of one "Event" element; null when its Type names no kind.
CSharedRef<GRequest> requestFrom(const std::string& event)
{
    // Type chooses the class first; the request then reads its own attributes while the reader
    // still stands on the same element. The result can be null, so a case that cannot be sure of
    // the name has to check it before use.
    CSharedRef<IXMLReader> reader = readerFor(event);
    if (!moveToElement(reader.get(), L"Event"))
        return CSharedRef<GRequest>();
    CSharedRef<GRequest> request(GRequest::create(reader->getAttributeValue(core::stringw(L"Type"))));
    if (request)
        request->read(reader.get(), GLevelValueSource());
    return request;
}

// The attributes go in as written, quotes included, and may be empty to try the defaults.
std::string event(const std::string& type, const std::string& attributes)
{
    return "<Event Type=\"" + type + "\" " + attributes + "/>";
}

// A hand-stepped clock of 500 ms ticks and a level that takes everything.
class GRequestTest : public ::testing::Test {
protected:
    // Ticks from 1 on (counted over every run) at which a message arrived.
    std::vector<u32> run(u32 tickCount)
    {
        // A tick is listed when the receiver holds more messages after the update than before.
        // Several messages in one tick therefore give one entry.
        std::vector<u32> firings;
        for (u32 i = 0; i < tickCount; ++i) {
            ++ticks;
            const size_t before = level->ids.size();
            timers->update(GRequest::tickMs);
            if (level->ids.size() != before)
                firings.push_back(ticks);
        }
        return firings;
    }

    // One clock and one receiver serve all requests of a case, so messages from different requests
    // land in the same record in the order they were sent.
    CSharedRef<CTimersManager> timers{new CTimersManager()};
    CSharedRef<RecordingReceiver> level{new RecordingReceiver()};
    // Goes on counting from one run to the next, so a later run reports ticks since the start of
    // the case, not since its own call.
    u32 ticks = 0;
};

} // namespace

TEST_F(GRequestTest, FiringTicksFollowTheCountdownRules)
{
    // A one-time request fires on the tick that uses up its time, at the earliest the first: 10000
    // ms take 20 ticks, 10200 ms take 21. A regular one fires one tick after that: 5000 ms give
    // tick 11, and each 10000 ms period adds 20 + 1 = 21, so 32, 53 and so on. Without a first
    // time, or with 0, it begins with a period: 2000 ms give 4 + 1 = 5. The time of 1e20 has to
    // stay pending and not wrap round to a short one.
    const struct {
        const char* type;
        const char* attributes;
        u32 tickCount;
        std::vector<u32> firings;
        bool stillRunning;
    } cases[] = {
        {"OneTimeSellBuildingRequest", "TimeRange=\"0,0\"", 30, {1}, false},
        {"OneTimeSellBuildingRequest", "", 30, {1}, false},
        {"OneTimeBrokenBuildingRequest", "TimeRange=\"10000,10000\"", 30, {20}, false},
        {"OneTimeDirtyBuildingRequest", "TimeRange=\"10200,10200\"", 30, {21}, false},
        {"OneTimeCafeBuildingRequest", "TimeRange=\"-1e20,-1e20\"", 30, {1}, false},
        {"OneTimeLetterRequest", "TimeRange=\"1e20,1e20\"", 30, {}, true},
        {"RegularSellBuildingRequest", "FirstTimeRange=\"5000,5000\" PeriodRange=\"10000,10000\"", 100,
            {11, 32, 53, 74, 95}, true},
        {"RegularBrokenBuildingRequest",
            "FirstTimeRange=\"5000,5000\" PeriodRange=\"10000,10000\" LastTimeRange=\"30000,30000\"", 100,
            {11, 32, 53}, false},
        {"RegularDirtyBuildingRequest", "FirstTimeRange=\"0,0\" PeriodRange=\"2000,2000\"", 20, {5, 10, 15, 20},
            true},
        {"RegularWeatherEffectRequest", "PeriodRange=\"500,500\"", 6, {2, 4, 6}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.attributes);
        // Rows expect ticks from 1, so the counter and the record start over while the clock
        // itself is kept.
        ticks = 0;
        level->clear();
        CSharedRef<GRequest> request = requestFrom(event(c.type, c.attributes));
        ASSERT_TRUE(request);
        request->start(level.get(), timers.get());
        EXPECT_EQ(c.firings, run(c.tickCount));
        EXPECT_EQ(c.stillRunning, request->getManager() == timers.get());
        // Some rows end with the request still on the clock, which the next row shares; left
        // running, it could add its messages there.
        request->stop();
    }
}

TEST_F(GRequestTest, ARegularRequestEndsAtItsLastTick)
{
    CSharedRef<GRequest> request = requestFrom(event("RegularCafeBuildingRequest",
        "FirstTimeRange=\"5000,5000\" PeriodRange=\"10000,10000\" LastTimeRange=\"30000,30000\""));
    request->start(level.get(), timers.get());
    // The last time of 30000 ms is 60 ticks. The next firing would be due at 53 + 21 = 74, after
    // the end, so three remain.
    EXPECT_EQ((std::vector<u32>{11, 32, 53}), run(59));
    EXPECT_EQ(timers.get(), request->getManager());
    // The closing tick takes the request off the clock without sending a message.
    EXPECT_TRUE(run(1).empty());
    EXPECT_EQ(nullptr, request->getManager()) << "ended at the 60th tick";
}

TEST_F(GRequestTest, PausedFreezesBothCountdownsAndTheRequestResumesWhereItStood)
{
    CSharedRef<GRequest> request = requestFrom(event("RegularSellBuildingRequest",
        "FirstTimeRange=\"5000,5000\" PeriodRange=\"10000,10000\" LastTimeRange=\"30000,30000\""));
    request->start(level.get(), timers.get());
    EXPECT_TRUE(run(5).empty());
    request->setPaused(true);
    // Forty ticks pass on the clock, twice the length of a period, and none may be made up for
    // later.
    EXPECT_TRUE(run(40).empty());
    EXPECT_EQ(timers.get(), request->getManager()) << "a paused request keeps its place";
    request->setPaused(false);
    // The request had used 5 ticks before the pause, so its own 11th, 32nd and 53rd ticks now fall
    // 40 later. The 55 ticks run here end at 100, its own 60th, which shows that the last time was
    // frozen too.
    EXPECT_EQ((std::vector<u32>{51, 72, 93}), run(55));
    EXPECT_EQ(nullptr, request->getManager()) << "ended at its 60th unpaused tick, the 100th";
}

TEST_F(GRequestTest, WithoutAReceiverOneTimeRequestsEndSilentlyAndRegularOnesSkip)
{
    LogCapture log;
    CSharedRef<GRequest> once = requestFrom(event("OneTimeSellBuildingRequest", "TimeRange=\"0,0\""));
    CSharedRef<GRequest> regular = requestFrom(event("RegularSellBuildingRequest", "PeriodRange=\"500,500\""));
    // A null receiver is allowed. The one-time request uses up its single firing all the same,
    // while the regular one stays on the clock and lets its firings pass without a log line.
    once->start(nullptr, timers.get());
    regular->start(nullptr, timers.get());
    run(6);
    EXPECT_EQ(nullptr, once->getManager());
    EXPECT_EQ(timers.get(), regular->getManager());
    EXPECT_TRUE(log.lines.empty());

    // Started again with the level, the regular one fires on its next period.
    regular->start(level.get(), timers.get());
    // Restarted after tick 6 with a period of one tick plus one, it fires at 8 and 10. Nothing
    // skipped earlier is delivered now.
    EXPECT_EQ((std::vector<u32>{8, 10}), run(4));
}

TEST_F(GRequestTest, ARestartReArmsAOneTimeRequestThatHasFired)
{
    CSharedRef<GRequest> request = requestFrom(event("OneTimeDirtyBuildingRequest", "TimeRange=\"1000,1000\""));
    request->start(level.get(), timers.get());
    EXPECT_EQ((std::vector<u32>{2}), run(5));
    // The request has left the clock after firing, and start puts it back. 1000 ms are 2 ticks, so
    // a start after tick 5 fires at 7.
    request->start(level.get(), timers.get());
    EXPECT_EQ((std::vector<u32>{7}), run(5));
    // A start while still armed draws the countdown anew.
    request->start(level.get(), timers.get());
    run(1);
    // The first start, after tick 10, would have fired at 12. The second, after tick 11, replaces
    // it and fires at 13. A single entry also shows that the request is not on the clock twice.
    request->start(level.get(), timers.get());
    EXPECT_EQ((std::vector<u32>{13}), run(5));
}

TEST_F(GRequestTest, MessagesCarryTheFiltersAndRanges)
{
    // Blanks around names and empty entries between semicolons are dropped, so the types become A
    // and B and the places P1 alone.
    CSharedRef<GRequest> letter = requestFrom(event("OneTimeLetterRequest",
        "BuildingTypes=\" A ; B ;; \" PlaceNames=\"P1;;\" MoneyRange=\"100,500.5\" WaitTimeRange=\"1000,2000\""));
    CSharedRef<GRequest> weather = requestFrom(
        event("RegularWeatherEffectRequest", "PeriodRange=\"500,500\" DurationTimeRange=\"8000,2000\""));
    letter->start(level.get(), timers.get());
    weather->start(level.get(), timers.get());
    // The letter has no TimeRange and fires on tick 1, the weather on tick 2. Two ticks give one
    // message of each, in a fixed order.
    run(2);
    // Has to stop the case on a mismatch: the casts below are unchecked and rely on these ids and
    // on both messages being there.
    ASSERT_EQ((std::vector<s32>{EGM_LETTER_REQUEST, EGM_RAIN}), level->ids);

    const auto* sent = static_cast<const GLetterRequestMessage*>(level->messages[0].get());
    core::array<CStringId> types;
    types.push_back(CStringId("A"));
    types.push_back(CStringId("B"));
    EXPECT_EQ(types, sent->buildingTypes);
    ASSERT_EQ(1u, sent->placeNames.size());
    EXPECT_EQ(CStringId("P1"), sent->placeNames[0]);
    EXPECT_EQ(core::vector2df(100.f, 500.5f), sent->moneyRange);
    EXPECT_EQ(core::vector2df(1000.f, 2000.f), sent->waitRange);

    const auto* rain = static_cast<const GRainMessage*>(level->messages[1].get());
    // DurationTimeRange was written as 8000,2000, so the smaller number reaches min and the larger
    // max.
    EXPECT_EQ(2000, rain->min);
    EXPECT_EQ(8000, rain->max);
}

TEST_F(GRequestTest, AReversedRangeIsReadOrderedWithOneWarningNamingItsElement)
{
    // Placed before the request is made, because the warning is logged during reading and not at
    // the start.
    LogCapture log;
    CSharedRef<GRequest> request = requestFrom(event("OneTimeSellBuildingRequest", "TimeRange=\"5000,1000\""));
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("1|Range with its maximum below its minimum; its numbers are swapped|Event TimeRange", log.lines[0]);
    request->start(level.get(), timers.get());
    // Twelve ticks go past the latest possible one, so a missing or second firing would show. The
    // size has to be checked before the first entry is used.
    const std::vector<u32> firings = run(12);
    ASSERT_EQ(1u, firings.size());
    // A countdown drawn from [1000, 5000) ends between the 2nd and the 10th tick.
    EXPECT_GE(firings[0], 2u);
    EXPECT_LE(firings[0], 10u);
}

TEST_F(GRequestTest, OnlyExactTypeNamesMakeRequests)
{
    // Kept are the first event and the last, whose child element does not disturb the reading. A
    // misspelling, another case, a leading blank and a missing Type each drop the event; the Other
    // element is dropped although its Type is a known one.
    CSharedRef<IXMLReader> reader = readerFor("<RandomEvents>"
                                              "<Event Type=\"OneTimeSellBuildingRequest\"/>"
                                              "<Event Type=\"OneTimeSellBuildingRequst\"/>"
                                              "<Event Type=\"onetimesellbuildingrequest\"/>"
                                              "<Event Type=\" RegularLetterRequest\"/>"
                                              "<Event/>"
                                              "<Other Type=\"RegularCafeBuildingRequest\"/>"
                                              "<Event Type=\"RegularWeatherEffectRequest\"><Note/></Event>"
                                              "</RandomEvents>");
    // The list reads the children of the element the reader stands on, so the reader has to be
    // moved there first.
    ASSERT_TRUE(moveToElement(reader.get(), L"RandomEvents"));
    GRequestList list;
    ASSERT_TRUE(list.load(reader.get()));
    ASSERT_EQ(2u, list.getCount());
    EXPECT_EQ(EGM_SELL_BUILDING_REQUEST, list.getRequest(0)->getMessageType());
    EXPECT_EQ(EGM_RAIN, list.getRequest(1)->getMessageType());
    EXPECT_EQ(nullptr, list.getRequest(2));
}

TEST_F(GRequestTest, ARequestOutlivesItsTimersManagerSafely)
{
    CSharedRef<GLevelConfiguration> configuration(new GLevelConfiguration());
    CSharedRef<IXMLReader> reader = readerFor(
        "<Level><RandomEvents>" + event("RegularSellBuildingRequest", "PeriodRange=\"500,500\"") +
        "</RandomEvents></Level>");
    ASSERT_TRUE(configuration->load(reader.get()));
    configuration->randomEvents.start(level.get(), timers.get());
    run(3);
    // A plain pointer, valid only as long as the configuration holds its list of requests; it must
    // not be used after the configuration is reset at the end.
    GRequest* request = configuration->randomEvents.getRequest(0);
    ASSERT_EQ(timers.get(), request->getManager());

    // The scene and its clock go first; the configuration is still held.
    timers.reset();
    // The manager clears the link as it goes away. A stale pointer here would be followed by the
    // stop below or by the request's own destruction.
    EXPECT_EQ(nullptr, request->getManager());
    // Stopping has to work for a request that has no clock any more, since the configuration may
    // be stopped after the scene is gone.
    configuration->randomEvents.stop();
    configuration.reset();
}

TEST_F(GRequestTest, ReloadingStopsTheRequestsItReplaces)
{
    GRequestList list;
    const std::string events = "<RandomEvents>" + event("RegularSellBuildingRequest", "PeriodRange=\"500,500\"") +
                               "</RandomEvents>";
    CSharedRef<IXMLReader> first = readerFor(events);
    ASSERT_TRUE(moveToElement(first.get(), L"RandomEvents"));
    ASSERT_TRUE(list.load(first.get()));
    list.start(level.get(), timers.get());
    EXPECT_EQ((std::vector<u32>{2}), run(2));

    // An empty element is a valid list: load returns true and leaves no requests.
    CSharedRef<IXMLReader> second = readerFor("<RandomEvents/>");
    ASSERT_TRUE(moveToElement(second.get(), L"RandomEvents"));
    ASSERT_TRUE(list.load(second.get()));
    EXPECT_EQ(0u, list.getCount());
    // The clock and the receiver are still in use, so the old request would have fired at ticks 4
    // and 6 had the load only dropped it from the list.
    EXPECT_TRUE(run(4).empty()) << "the old request left the clock";
}
