/*
 * Checks how GLevelPaths reads a LevelPaths document and how it picks random paths from what it
 * read. Small XML texts go through loaded, which hands back the filled object and, if asked,
 * whether load took the document as whole. The tests then look up car paths by ID and pedestrian
 * paths by count or by pick. Random picks draw from one generator shared by the whole process, so
 * a test that needs a certain pick seeds it right before that pick. A LogCapture has to exist
 * before the load whose lines it should hold.
 */
#include "game/nodes/GLevelPaths.h"

#include "engine/core/CRandom.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace quorvane {
namespace {

using namespace corvado;

// The reader is used just for the load and ends with this call, while the paths live on with the
// caller. An object comes back after a failed load too, so pass whole where the outcome matters.
CSharedRef<GLevelPaths> loaded(const std::string& text, bool* whole = nullptr)
{
    CSharedRef<GLevelPaths> paths(new GLevelPaths());
    CSharedRef<IXMLReader> reader = fixtures::readerFor(text);
    const bool result = paths->load(reader.get());
    if (whole)
        *whole = result;
    return paths;
}

// Seeds the generator so that its next draw is one whose remainder by
// modulus is wanted; the seed is used again, so the pick sees that draw.
void seedForRemainder(u32 modulus, u32 wanted)
{
    // wanted must be below modulus. No remainder could equal it otherwise, and the search has no
    // upper bound.
    for (u32 seed = 1;; ++seed) {
        CRandom::Instance().seed(seed);
        if (CRandom::Instance().next() % modulus == wanted) {
            CRandom::Instance().seed(seed);
            return;
        }
    }
}

// Holds one case of each reading rule: a repeated ID, empty entries in Cars, a car path without
// ID, a path nested one level too deep and an empty b. The self-closing sections at the end come
// after the filled ones, so the counts also show that a later empty section clears nothing.
const char* const sample = R"(<LevelPaths>
  <CarPaths>
    <Path ID="Road" Time="2000,5000" Cars="Red; Blue ;;" b="0">
      <p p="10,20" d1="3" d2="4.5"/>
      <p p="30,40"/>
    </Path>
    <Path Time="1,2"><p p="1,1"/><p p="2,2"/></Path>
    <Path ID="Road"/>
    <Path ID="Side"><p p="5,5"/><p p="6,6"/></Path>
    <Other><Path ID="Hidden"/></Other>
  </CarPaths>
  <PedestrianPaths>
    <Path><p p="7,8"/><p p="9,10"/></Path>
    <Path ID="Named" b=""/>
  </PedestrianPaths>
  <CarPaths/>
  <PedestrianPaths/>
</LevelPaths>)";

TEST(GLevelPaths, ReadsPathsByIdAndPedestrianPathsInDocumentOrder)
{
    bool whole = false;
    CSharedRef<GLevelPaths> paths = loaded(sample, &whole);
    EXPECT_TRUE(whole);

    const std::vector<GLevelPath*> road = paths->getCarPathsFor(CStringId("Road"));
    ASSERT_EQ(2u, road.size()) << "a self-closing path among its siblings is read as empty";
    const GLevelPath& first = *road[0];
    EXPECT_EQ(CStringId("Road"), first.id);
    EXPECT_EQ((SIntPair{2000, 5000}), first.time);
    // "Red; Blue ;;" is split at the semicolons, the blanks around each name go, and the empty
    // pieces after Blue are dropped, which leaves two cars.
    ASSERT_EQ(2u, first.cars.size());
    EXPECT_EQ(CStringId("Red"), first.cars[0]);
    EXPECT_EQ(CStringId("Blue"), first.cars[1]);
    EXPECT_TRUE(first.b) << "any text in b sets it";
    ASSERT_EQ(2u, first.points.size());
    EXPECT_EQ(10.f, first.points[0].x);
    EXPECT_EQ(20.f, first.points[0].y);
    EXPECT_EQ(3.f, first.points[0].d1);
    EXPECT_EQ(4.5f, first.points[0].d2);
    EXPECT_EQ(0.f, first.points[1].d1) << "no spread without d1 and d2";
    EXPECT_EQ(0.f, first.points[1].d2);
    EXPECT_TRUE(road[1]->points.empty());
    EXPECT_FALSE(road[1]->b);

    EXPECT_EQ(1u, paths->getCarPathsFor(CStringId("Side")).size());
    EXPECT_TRUE(paths->getCarPathsFor(CStringId("Hidden")).empty()) << "only paths directly in a section";
    EXPECT_TRUE(paths->getCarPathsFor(CStringId()).empty()) << "an ID-less car path is dropped";

    ASSERT_EQ(2u, paths->getPedestrianPathCount()) << "an ID-less pedestrian path is listed";
    EXPECT_FALSE(paths->getRandomPedestrianPath() == nullptr);
}

TEST(GLevelPaths, ParseIntPairReadsUpToTwoNumbers)
{
    // Numbers are found wherever they stand, so "a1b2c3" gives 1 and 2 and the third is ignored.
    // Fractions are cut toward zero (-3.9 becomes -3), exponents count (1e3 is 1000), a missing
    // number is 0, and one outside the int range stops at the nearer limit.
    const struct {
        const wchar_t* text;
        SIntPair pair;
    } cases[] = {
        {L"2000,5000", {2000, 5000}},
        {L"7", {7, 0}},
        {L"", {0, 0}},
        {L"-3.9,a", {-3, 0}},
        {L"a1b2c3", {1, 2}},
        {L" 4 ; -5 ", {4, -5}},
        {L"1e3,2", {1000, 2}},
        {L"1e20,5", {INT_MAX, 5}},
        {L"-1e20,99999999999", {INT_MIN, INT_MAX}},
        {L"-2147483648,2147483647", {INT_MIN, INT_MAX}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << core::stringc(c.text).c_str());
        EXPECT_EQ(c.pair, parseIntPair(core::stringw(c.text)));
    }
}

TEST(GLevelPaths, AReversedTimeIsReadOrderedWithOneWarningNamingItsElement)
{
    // Has to stand before the load, as the warnings are written while the document is read.
    fixtures::LogCapture log;
    CSharedRef<GLevelPaths> paths = loaded(R"(<LevelPaths><CarPaths>
        <Path ID="Road" Time="5000,2000"/><Path ID="Road" Time="3,3"/><Path ID="Road" Time="-1e20,1"/>
        <Path ID="Road" Time="1e20,-1e20"/>
      </CarPaths></LevelPaths>)");
    const std::vector<GLevelPath*> road = paths->getCarPathsFor(CStringId("Road"));
    ASSERT_EQ(4u, road.size());
    EXPECT_EQ((SIntPair{2000, 5000}), road[0]->time);
    EXPECT_EQ((SIntPair{3, 3}), road[1]->time);
    EXPECT_EQ((SIntPair{INT_MIN, 1}), road[2]->time);
    EXPECT_EQ((SIntPair{INT_MIN, INT_MAX}), road[3]->time) << "saturated, then ordered";
    // Two of the four paths are reversed: 5000,2000 and 1e20,-1e20. Equal ends such as 3,3 are in
    // order, and -1e20,1 saturates to INT_MIN,1, which is in order as well.
    const std::string warning = "1|Range with its maximum below its minimum; its numbers are swapped|Path Time";
    EXPECT_EQ((std::vector<std::string>{warning, warning}), log.lines) << "one warning per reversed path";
}

TEST(GLevelPaths, APickNeverRepeatsTheLastOneForItsList)
{
    CSharedRef<GLevelPaths> paths = loaded(R"(<LevelPaths><CarPaths>
        <Path ID="Three"/><Path ID="Three"/><Path ID="Three"/><Path ID="One"/>
      </CarPaths></LevelPaths>)");
    const CStringId three("Three");
    const std::vector<GLevelPath*> list = paths->getCarPathsFor(three);
    ASSERT_EQ(3u, list.size());
    // Compares addresses, so list must come from the same load as the path. A path that is not in
    // it gives 3, the size of the list.
    auto indexOf = [&](const GLevelPath* path) { return std::find(list.begin(), list.end(), path) - list.begin(); };

    // Drive the picks to the wanted last pick, then look at the next one.
    auto pickAfter = [&](s32 last, u32 draw) {
        // Ordinary picks are repeated until the wanted index happens to be the last one. They use
        // up draws, so the seeding has to come after this loop.
        while (paths->getLastPick(three) != last)
            paths->getRandomPath(three);
        // The modulus is 2 because one of the three paths, the last pick, is out of the running.
        seedForRemainder(2, draw);
        return indexOf(paths->getRandomPath(three));
    };
    // With index 2 picked last, draws 0 and 1 stand for themselves. With index 0 picked last, draw
    // 0 would repeat it and is exchanged for index 2, while draw 1 stays 1.
    EXPECT_EQ(0, pickAfter(2, 0));
    EXPECT_EQ(1, pickAfter(2, 1));
    EXPECT_EQ(2, pickAfter(0, 0)) << "the last index stands for the one picked before";
    EXPECT_EQ(1, pickAfter(0, 1));

    // The chain starts from the pick the object remembers, so the first of the 1000 picks is
    // checked against a real predecessor too.
    CRandom::Instance().seed(1234);
    std::set<s32> seen;
    s32 last = paths->getLastPick(three);
    for (int i = 0; i < 1000; ++i) {
        const s32 picked = static_cast<s32>(indexOf(paths->getRandomPath(three)));
        ASSERT_NE(last, picked) << "pick " << i;
        seen.insert(picked);
        last = picked;
    }
    EXPECT_EQ(3u, seen.size());

    const GLevelPath* one = paths->getRandomPath(CStringId("One"));
    ASSERT_NE(nullptr, one);
    // A list of one is the exception to the rule: its single path has to repeat, as nothing else
    // could be returned.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(one, paths->getRandomPath(CStringId("One")));
    EXPECT_EQ(nullptr, paths->getRandomPath(CStringId("None")));
}

TEST(GLevelPaths, AReloadReplacesThePathsAndAShorterListStaysInRange)
{
    CSharedRef<GLevelPaths> paths = loaded(R"(<LevelPaths>
        <CarPaths><Path ID="Gone"/><Path ID="Kept"/><Path ID="Kept"/></CarPaths>
        <PedestrianPaths><Path/><Path/><Path/><Path/></PedestrianPaths></LevelPaths>)");
    // Leaves the remembered index at 3, the end of a list of four, so that it lies outside the
    // list of two loaded below.
    while (paths->getLastPedestrianPick() != 3)
        paths->getRandomPedestrianPath();
    const CStringId kept("Kept");
    // Used for its size alone. Its pointers belong to the first load and must not be followed
    // after the second.
    const std::vector<GLevelPath*> before = paths->getCarPathsFor(kept);
    ASSERT_EQ(2u, before.size());
    paths->getRandomPath(kept);
    ASSERT_NE(-1, paths->getLastPick(kept));

    CSharedRef<IXMLReader> reader = fixtures::readerFor("<LevelPaths><CarPaths><Path ID=\"Kept\" Time=\"1,2\"/></CarPaths>"
                                                        "<PedestrianPaths><Path ID=\"A\"/><Path ID=\"B\"/></PedestrianPaths>"
                                                        "</LevelPaths>");
    EXPECT_TRUE(paths->load(reader.get()));
    EXPECT_TRUE(paths->getCarPathsFor(CStringId("Gone")).empty());
    const std::vector<GLevelPath*> after = paths->getCarPathsFor(kept);
    ASSERT_EQ(1u, after.size());
    EXPECT_EQ((SIntPair{1, 2}), after[0]->time);
    EXPECT_EQ(-1, paths->getLastPick(kept)) << "the ID entries are rebuilt";
    EXPECT_EQ(2u, paths->getPedestrianPathCount());
    EXPECT_EQ(3, paths->getLastPedestrianPick()) << "the last pick stays";
    // The remembered 3 is no valid index now, so the first pick must cope with it, and each later
    // one has to stay at 0 or 1.
    for (int i = 0; i < 50; ++i) {
        const GLevelPath* path = paths->getRandomPedestrianPath();
        ASSERT_NE(nullptr, path);
        EXPECT_LT(paths->getLastPedestrianPick(), 2);
    }
}

TEST(GLevelPaths, ABrokenFileIsReportedAndEmptyDocumentsReadAsEmpty)
{
    // A broken document can still leave paths behind: in the second case the finished Path counts,
    // and the one cut off inside does not.
    const struct {
        const char* what;
        const char* text;
        bool whole;
        u32 pedestrians;
    } cases[] = {
        {"a self-closing root", "<LevelPaths/>", true, 0},
        {"ended inside a path", "<LevelPaths><PedestrianPaths><Path/><Path><p p=\"1,1\"/>", false, 1},
        {"ended before the root's end", "<LevelPaths><PedestrianPaths/>", false, 0},
        {"another root", "<Paths><PedestrianPaths><Path/></PedestrianPaths></Paths>", false, 0},
        {"no document", "", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::LogCapture log;
        // Starts as the opposite of the expected value, so the check below fails if the result is
        // never written.
        bool whole = !c.whole;
        CSharedRef<GLevelPaths> paths = loaded(c.text, &whole);
        EXPECT_EQ(c.whole, whole);
        EXPECT_EQ(c.pedestrians, paths->getPedestrianPathCount());
        EXPECT_EQ(c.whole ? 0u : 1u, log.lines.size());
    }
}

} // namespace
} // namespace quorvane
