// parallel_for.h - one piece of work split over the cores that are idle.
//
// parallel_for(n, job) runs job(0) .. job(n - 1), each once, and returns
// when all have run. The calling thread always works through the indices
// itself; helper threads from a pool kept for the process (as many as
// set_parallel_helpers allows) take indices too, as many as there are
// cores idle and left over by the other parallel_for calls running at the
// same moment. When every core is busy (a render on
// every core, each worker encoding its own frame), the caller does it all
// alone and nothing waits for a helper.
//
//   parallel_for(static_cast<int>(strips.size()), [&](int i) { encode(strips[i]); });
#pragma once

#include <functional>

void parallel_for(int count, const std::function<void(int)>& job);

// At most `helpers` helper threads (up to 7) join a parallel_for; none by
// default. Under Wine a helper asleep between two frames takes about as
// long to wake as it saves: with a frame rendered between two encodings,
// helpers made a one-thread render with PNG files no faster.
void set_parallel_helpers(int helpers);
