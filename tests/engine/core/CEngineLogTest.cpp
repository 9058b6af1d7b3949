/*
 * Exercises the shared engine log through its public calls: level filtering, wide text to UTF-8,
 * control byte escaping and, at compile time, which severity types it accepts. Each test first
 * builds an EngineLogCapture, whose sink records every delivered line as "level|text|hint", then
 * logs and compares the strings. Level and sink belong to the one instance, so the capture must
 * exist before the first log call.
 */
#include "engine/core/CEngineLog.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace corvado;

namespace {

// Captures the log's lines and restores its level and sink.
class EngineLogCapture {
public:
    EngineLogCapture() : saved(CEngineLog::Instance().getLevel())
    {
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            lines.push_back(std::to_string(level) + "|" + text + "|" + hint);
        });
    }
    ~EngineLogCapture()
    {
        // The sink's lambda holds this, so it must be detached before lines is destroyed.
        CEngineLog::Instance().setSink(nullptr);
        CEngineLog::Instance().setLevel(saved);
    }
    std::vector<std::string> lines;

private:
    s32 saved;
};

// Whether log takes texts of type Text and a severity of type Severity, with a
// hint or without.
template <class Text, class Severity, class = void>
struct TLogTakes : std::false_type {};
// Chosen only if both calls compile; if either fails, substitution falls back to the false primary
// template.
template <class Text, class Severity>
struct TLogTakes<Text, Severity,
                 std::void_t<decltype(std::declval<CEngineLog&>().log(std::declval<Text>(), std::declval<Severity>())),
                             decltype(std::declval<CEngineLog&>().log(std::declval<Text>(), std::declval<Text>(),
                                                                      std::declval<Severity>()))>>
    : std::true_type {};

// Every call names its severity: a bare number is refused where it is written.
static_assert(TLogTakes<const c8*, ELogSeverity>::value && TLogTakes<const wchar_t*, ELogSeverity>::value);
static_assert(!TLogTakes<const c8*, int>::value && !TLogTakes<const wchar_t*, int>::value);
static_assert(!TLogTakes<const c8*, s32>::value && !TLogTakes<const c8*, u32>::value);

} // namespace

TEST(CEngineLog, SetLevelIgnoresThreeAndAbove)
{
    EngineLogCapture capture;
    CEngineLog& log = CEngineLog::Instance();
    log.setLevel(1);
    log.setLevel(3);
    EXPECT_EQ(1, log.getLevel());
    // Negative levels are accepted, so only the upper end is bounded.
    log.setLevel(-1);
    EXPECT_EQ(-1, log.getLevel());
}

TEST(CEngineLog, LinesBelowTheLevelAreDropped)
{
    EngineLogCapture capture;
    CEngineLog& log = CEngineLog::Instance();
    log.setLevel(1);
    log.log(L"wide info", ELS_INFORMATION);
    log.log("narrow info", ELS_INFORMATION);
    log.log(L"wide warning", L"hint", ELS_WARNING);
    log.log("narrow error", "subject", ELS_ERROR);
    // ASSERT stops the test here on a wrong count, before lines is indexed.
    ASSERT_EQ(2u, capture.lines.size());
    EXPECT_EQ("1|wide warning|hint", capture.lines[0]);
    EXPECT_EQ("2|narrow error|subject", capture.lines[1]);
}

TEST(CEngineLog, WideTextBecomesUtf8)
{
    EngineLogCapture capture;
    CEngineLog::Instance().log(L"caf\u00e9 \u20ac", ELS_ERROR);
    ASSERT_EQ(1u, capture.lines.size());
    EXPECT_EQ("2|caf\xc3\xa9 \xe2\x82\xac|", capture.lines[0]);
}

// Names from files reach the log: none can break its line or send a terminal
// its escape sequences.
TEST(CEngineLog, ControlBytesReachEverySinkEscaped)
{
    // U+009B, encoded as c2 9b, is a control character, so both its bytes are escaped, while c2 a0
    // passes unchanged. The literal is split before "1m" because a hex escape would otherwise
    // swallow the 1.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain name.png", "plain name.png"},
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
        {"evil\x1b[2J.xml", "evil\\x1b[2J.xml"},
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {"tab\tdel\x7f", "tab\\x09del\\x7f"},
        {"csi \xc2\x9b" "1m", "csi \\xc2\\x9b" "1m"},
        {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},
        {"folder\\file", "folder\\file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // A fresh capture per case keeps the expected count at one.
        EngineLogCapture capture;
        // The same string serves as text and hint, so both fields are checked.
        CEngineLog::Instance().log(c.in, c.in, ELS_ERROR);
        ASSERT_EQ(1u, capture.lines.size());
        EXPECT_EQ(std::string("2|") + c.out + "|" + c.out, capture.lines[0]);
    }
}
