/*
 * Times three text helpers on fixed inputs: interning a known name, parsing an integer list and
 * reading a float.
 */
#include "engine/core/CStringId.h"
#include "engine/core/TextUtils.h"

#include <benchmark/benchmark.h>

using namespace corvado;

static void BM_InternKnownName(benchmark::State& state)
{
    // Interned before the timed loop, so even the first round meets a name already added.
    CStringIdTable::Instance().intern("ButtonNormal");
    const core::stringc name("ButtonNormal");
    for (auto _ : state)
        benchmark::DoNotOptimize(CStringIdTable::Instance().intern(name));
}
BENCHMARK(BM_InternKnownName);

static void BM_ParseIntList(benchmark::State& state)
{
    // Twelve numbers of two to five digits; one round parses them all.
    const core::stringc text("1200;3400;560;78;90000;12;345;6789;10;11;12;13");
    for (auto _ : state)
        benchmark::DoNotOptimize(parseIntList(text));
}
BENCHMARK(BM_ParseIntList);

static void BM_FastAtof(benchmark::State& state)
{
    f32 value = 0.f;
    for (auto _ : state)
        benchmark::DoNotOptimize(fast_atof_move("-1234.56789e-2", value));
}
BENCHMARK(BM_FastAtof);
