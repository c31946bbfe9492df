#pragma once

#include <cstdint>
#include <functional>

// The process-wide random source: a seed, the copy it is compared against, and MT19937 behind them.
extern uint32_t RandSeed;
extern uint32_t OldRandSeed;

// 0 <= result < n; 0 when n <= 0.
int32_t Random(int32_t n);

// Seeds the source from the millisecond tick.
void Randomize();

// Milliseconds since the system started, in 32 bits; replaceable so a run can fix the tick.
uint32_t GetTickCount();
void SetTickSource(std::function<uint32_t()> source);

// Back to the state the program starts in: seed 0, generator not yet initialised.
void ResetRandomSource();
