// The static samplers of this build, in one file so that their construction
// order (and with it the ids the registry gives them, last built first) is
// fixed rather than left to the link order of several files.
#include "Runtime/Profiling/ProfilerSampler.h"

ProfilerSampler gFrameTimeSampler("FrameTime", 20, 0);
ProfilerSampler gGCAllocSampler("GC.Alloc", 19, 0);
ProfilerSampler gCollectGlobalStatsSampler("Profiler.CollectGlobalStats", 15, 0);
ProfilerSampler gCollectAudioStatsSampler("Profiler.CollectAudioStats", 15, 0);
ProfilerSampler gCollectGPUSamplesSampler("CollectGPUSamples", 15, 0);
ProfilerSampler gGCCollectSampler("GC.Collect", 13, 0);
