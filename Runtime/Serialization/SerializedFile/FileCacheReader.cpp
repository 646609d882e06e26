#include "Runtime/Serialization/SerializedFile/FileCacheReader.h"

#include <cstring>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Set once at start-up by the asynchronous read manager, before readers exist.
std::atomic<FileCacheReadQueue> g_ReadQueue{nullptr};

constexpr LogModeFlags kCorruptedFileMode = 0x8011;

void ReportCorruptedFile(const EngineString& path)
{
    const EngineString message = PrintfToString(
        "The file '%s' is corrupted! Remove it and launch orvix again!\n[Position out of bounds!]", path.c_str());
    LogMessage(message.c_str(), 0, "", __LINE__, kCorruptedFileMode, 0, 0, 0);
}
} // namespace

void SetFileCacheReadQueue(FileCacheReadQueue queue)
{
    g_ReadQueue.store(queue, std::memory_order_release);
}

void FileCacheReadCommand::ReadNow()
{
    const bool wasQueued = GetStatus() == kQueued;
    bytesRead = file->ReadAt(*path, offset, size, destination);
    status.store(bytesRead == size ? kCompleted : kFailed, std::memory_order_release);
    if (wasQueued)
        done.Signal();
}

void FileCacheReadCommand::Wait()
{
    if (!awaitingSignal)
        return;
    done.WaitForSignal();
    awaitingSignal = false;
}

FileCacheReader::FileCacheReader(MemoryLabel label, const EngineString& path, uint64_t blockSize, bool readAhead)
    : m_Label(label), m_BlockSize(blockSize == 0 ? 1 : blockSize), m_Path(ResolveSerializedFilePath(path)),
      m_ReadAhead(readAhead)
{
    m_FileSize = m_File.GetLength(m_Path);
    for (Buffer& buffer : m_Buffers)
        buffer.data =
            static_cast<char*>(AllocateMemory(m_BlockSize, 16, label, kAllocateOptionNone, __FILE__, __LINE__));
    for (FileCacheReadCommand* command : {&m_Commands[0], &m_Commands[1], &m_DirectCommand})
    {
        command->file = &m_File;
        command->path = &m_Path;
    }
}

FileCacheReader::~FileCacheReader()
{
    m_Commands[0].Wait();
    m_Commands[1].Wait();
    for (Buffer& buffer : m_Buffers)
    {
        if (buffer.data != nullptr)
            FreeMemory(buffer.data, m_Label);
    }
    m_File.Close();
}

bool FileCacheReader::PrepareCommand(int buffer, int32_t block)
{
    const uint64_t offset = static_cast<uint64_t>(block) * m_BlockSize;
    if (block < 0 || offset >= m_FileSize || m_Buffers[buffer].data == nullptr)
        return false;
    FileCacheReadCommand& command = m_Commands[buffer];
    command.destination = m_Buffers[buffer].data;
    command.offset = offset;
    command.size = m_FileSize - offset < m_BlockSize ? m_FileSize - offset : m_BlockSize;
    command.bytesRead = 0;
    m_Buffers[buffer].block = block;
    return true;
}

void FileCacheReader::FinishBlock(int buffer)
{
    FileCacheReadCommand& command = m_Commands[buffer];
    command.Wait();
    // A short read (the file shrank, or a read failed) must not hand out the
    // bytes of an earlier block.
    if (command.GetStatus() == FileCacheReadCommand::kFailed)
    {
        std::memset(command.destination + command.bytesRead, 0, command.size - command.bytesRead);
        ReportCorruptedFile(m_Path);
        command.bytesRead = command.size;
        command.status.store(FileCacheReadCommand::kCompleted, std::memory_order_relaxed);
    }
    m_Buffers[buffer].locked = 1;
}

void FileCacheReader::QueueReadAhead(int other, int32_t block)
{
    if (!m_ReadAhead || block < 0 || m_Commands[other].GetStatus() == FileCacheReadCommand::kQueued ||
        m_Buffers[other].block == block || !PrepareCommand(other, block))
        return;
    FileCacheReadCommand& command = m_Commands[other];
    command.status.store(FileCacheReadCommand::kQueued, std::memory_order_release);
    command.awaitingSignal = true;
    if (FileCacheReadQueue queue = g_ReadQueue.load(std::memory_order_acquire))
        queue(command);
    else
        command.ReadNow();
}

void FileCacheReader::LockCacheBlock(int32_t block, char*& start, char*& end)
{
    start = end = nullptr;
    if (block < 0 || static_cast<uint64_t>(block) * m_BlockSize >= m_FileSize)
        return;
    int chosen = -1;
    for (int i = 0; i < 2 && chosen < 0; ++i)
    {
        if (m_Buffers[i].block == block)
            chosen = i;
    }
    if (chosen < 0)
    {
        chosen = 1;
        if (m_Commands[1].GetStatus() == FileCacheReadCommand::kQueued)
        {
            chosen = 0;
            m_Commands[0].Wait();
        }
        if (!PrepareCommand(chosen, block))
            return;
        m_Commands[chosen].ReadNow();
    }
    FinishBlock(chosen);
    start = m_Buffers[chosen].data;
    end = start + m_Commands[chosen].size;
    QueueReadAhead(1 - chosen, block + 1);
}

void FileCacheReader::UnlockCacheBlock(int32_t block)
{
    for (Buffer& buffer : m_Buffers)
    {
        if (buffer.block == block && buffer.locked != 0)
            buffer.locked = 0;
    }
}

void FileCacheReader::DirectRead(void* dst, uint64_t position, uint64_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
        LogMessage("m_FileSize - position < size", 0, "", __LINE__, kCorruptedFileMode, 0, 0, 0);
    m_DirectCommand.destination = static_cast<char*>(dst);
    m_DirectCommand.offset = position;
    m_DirectCommand.size = size;
    m_DirectCommand.ReadNow();
    // What lies past the end reads as zeros, never as stale memory.
    if (m_DirectCommand.bytesRead < size)
        std::memset(static_cast<char*>(dst) + m_DirectCommand.bytesRead, 0, size - m_DirectCommand.bytesRead);
}
