#pragma once
// The sink that writes the profiler data file.
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Profiling/ProfilerSink.h"

class FileSystemEntry;

class ProfilerFileSink : public ProfilerSink
{
public:
    ProfilerFileSink(MemoryLabel label, ProfilerRuntime* runtime, ProfilerManager* manager,
                     ProfilerDispatcher* dispatcher);
    ~ProfilerFileSink() override;

    // Opens for writing and writes the data header.
    bool Open(const FileSystemEntry& path);
    bool Write(const void* bytes, uint32_t size) override;

private:
    OpenFileAccess m_File;
};
