#include "Runtime/Profiling/ProfilerFileSink.h"

#include "Runtime/Files/FileSystemEntry.h"

ProfilerFileSink::ProfilerFileSink(MemoryLabel label, ProfilerRuntime* runtime, ProfilerManager* manager,
                                   ProfilerDispatcher* dispatcher)
    : ProfilerSink(label, runtime, manager, dispatcher)
{
}

ProfilerFileSink::~ProfilerFileSink()
{
    // The own block is written while the file is still open.
    if (HoldsRecords())
        SubmitCurrentBlock();
    m_File.Close();
}

bool ProfilerFileSink::Open(const FileSystemEntry& path)
{
    if (!m_File.Open(path, kFileWrite, 0))
        return false;
    return WriteHeader();
}

bool ProfilerFileSink::Write(const void* bytes, uint32_t size)
{
    if (!m_File.IsOpen())
        return false;
    uint64_t written = 0;
    return m_File.Write(size, bytes, &written) && written == size;
}
