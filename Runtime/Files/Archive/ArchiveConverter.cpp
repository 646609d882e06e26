#include "Runtime/Files/Archive/ArchiveConverter.h"

#include <cstring>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/Archive/ArchiveWriter.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandlerHelpers.h"
#include "Runtime/Files/InMemoryFile.h"
#include "Runtime/Files/MemoryFileEntry.h"
#include "Runtime/Files/StreamingMemoryFileData.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Fewer bytes cannot tell an archive from anything else.
constexpr uint64_t kBytesBeforeHeaderParse = 12;

// Every signature with its NUL fits in 13 bytes, so more than 12 tell.
bool StartsLikeAnArchive(const uint8_t* bytes, uint64_t size)
{
    static const char* const kSignatures[] = {"OrvixFS", "OrvixWeb", "OrvixRaw", "OrvixArchive"};
    for (const char* signature : kSignatures)
    {
        const uint64_t length = std::strlen(signature) + 1;
        const uint64_t n = size < length ? size : length;
        if (std::memcmp(bytes, signature, static_cast<size_t>(n)) == 0)
            return true;
    }
    return false;
}
} // namespace

ArchiveConverter::ArchiveConverter(ArchiveConverterCallbacks* callbacks, bool threaded)
    : m_Callbacks(callbacks), m_Buffer(nullptr), m_Received(0), m_Reader(nullptr), m_Processed(0), m_Total(0),
      m_Opened(false), m_DirectoryReported(false), m_Failed(false), m_Output(nullptr), m_Writer(nullptr),
      m_Work(kMemFile), m_ChunkSize(0), m_Start{}, m_StartSize(0), m_Threaded(threaded), m_WorkerStarted(false),
      m_WorkerFailed(false), m_StopWorker(false)
{
    m_Buffer = new (kMemFile, alignof(StreamingMemoryFileData), __FILE__, __LINE__) StreamingMemoryFileData(kMemFile);
    if (m_Buffer != nullptr)
    {
        m_Buffer->SetUnlimited(true);
        // Only a worker may wait for bytes; the appending thread never must.
        m_Buffer->SetWaitsEnabled(threaded);
    }
    m_Worker.SetName("ArchiveConverter");
}

void ArchiveConverter::StopWorker()
{
    if (!m_WorkerStarted)
        return;
    m_StopWorker = true;
    if (m_Buffer != nullptr)
        m_Buffer->SetWaitsEnabled(false);
    m_Worker.Join(true);
    m_WorkerStarted = false;
}

void* ArchiveConverter::ArchiveConverterWorker(void* converterPointer)
{
    ArchiveConverter& converter = *static_cast<ArchiveConverter*>(converterPointer);
    while (!converter.m_StopWorker && !converter.m_Worker.IsStopRequested())
    {
        if (converter.Process() < 0)
        {
            converter.m_WorkerFailed = true;
            // A producer waiting for a free block must go on to see the failure.
            converter.m_Buffer->Discard(converter.m_Buffer->GetSize());
            break;
        }
        if (converter.m_StopWorker)
            break;
        converter.WaitForMoreData();
    }
    return nullptr;
}

void ArchiveConverter::WaitForMoreData()
{
    // Whatever was ready has been used: a one-byte read past it sleeps until a
    // new block is ready, writing finishes, or the waits are aborted.
    uint8_t byte = 0;
    m_Buffer->ReadAt(m_Buffer->GetSize(), 1, &byte);
}

void ArchiveConverter::SetWorkerPriority(int priority)
{
    m_Worker.ApplyPriority(priority);
}

ArchiveConverter::~ArchiveConverter()
{
    StopWorker();
    if (m_Output != nullptr)
        DeleteLabelled(m_Output, kMemFile);
    DeleteLabelled(m_Writer, kMemFile);
    if (m_Reader != nullptr)
    {
        m_Reader->ReleaseFile();
        m_Reader->Release();
    }
    if (m_Buffer != nullptr)
        m_Buffer->Release();
}

int ArchiveConverter::AppendData(const void* data, uint64_t size)
{
    if (m_Failed || m_WorkerFailed || m_Buffer == nullptr)
        return -1;
    if (m_Buffer->WriteAt(m_Received, size, data) != size)
    {
        m_Failed = true;
        return -1;
    }
    // The buffer shows bytes only once their block is full: the start is kept aside.
    for (uint64_t i = 0; i < size && m_StartSize < sizeof(m_Start); ++i)
        m_Start[m_StartSize++] = static_cast<const uint8_t*>(data)[i];
    m_Received += size;
    if (m_Threaded)
    {
        if (m_WorkerFailed)
            return -1;
        if (!m_WorkerStarted)
        {
            m_Worker.Start(&ArchiveConverter::ArchiveConverterWorker, this);
            m_WorkerStarted = true;
        }
        return 0;
    }
    const int result = Process();
    if (result < 0)
        m_Failed = true;
    return result;
}

bool ArchiveConverter::MakeIncomingEntry(FileSystemEntry& entry)
{
    InMemoryFile* stream = new (kMemFile, alignof(InMemoryFile), __FILE__, __LINE__)
        InMemoryFile(kMemFile, m_Buffer, kFileRead);
    if (stream == nullptr)
        return false;
    if (!MakeStreamFileEntry(entry, kMemFile, stream, true))
    {
        DeleteLabelled(stream, kMemFile);
        return false;
    }
    return true;
}

int ArchiveConverter::TryOpen()
{
    if (m_Received <= kBytesBeforeHeaderParse)
        return 1;
    if (!StartsLikeAnArchive(m_Start, sizeof(m_Start)))
        return -1;
    // The header alone says how many bytes the opening reads; the block info
    // is parsed once, when they are all there.
    if (m_BytesNeeded == 0)
    {
        FileSystemEntry headerEntry;
        if (!MakeIncomingEntry(headerEntry))
            return -1;
        ArchiveReader* probe = new (kMemFile, alignof(ArchiveReader), __FILE__, __LINE__) ArchiveReader(kMemFile);
        if (probe == nullptr)
            return -1;
        const int parsed = probe->ReadHeaderOnly(headerEntry, 0);
        if (parsed == kArchiveReadOk)
            m_BytesNeeded = GetArchiveBytesNeededToOpen(probe->GetHeader());
        probe->Release();
        if (parsed != kArchiveReadOk)
            return parsed;
    }
    // Only bytes that reached the buffer's ready list can be read.
    if (m_BytesNeeded == 0 || m_Buffer->GetSize() < m_BytesNeeded)
        return 1;
    FileSystemEntry entry;
    if (!MakeIncomingEntry(entry))
        return -1;
    ArchiveReader* reader = new (kMemFile, alignof(ArchiveReader), __FILE__, __LINE__) ArchiveReader(kMemFile);
    if (reader == nullptr)
        return -1;
    const int code = reader->OpenEntry(entry, 0, 1);
    if (code != kArchiveReadOk)
    {
        reader->Release();
        return code;
    }
    m_Reader = reader;
    m_Processed = 0;
    m_Total = reader->GetDataSize();
    m_Opened = true;
    return 0;
}

uint64_t ArchiveConverter::AvailableUncompressed(uint64_t from, uint64_t want) const
{
    const ArchiveHeader& header = m_Reader->GetHeader();
    uint64_t stored = GetArchiveDataOffset(header);
    uint64_t uncompressed = 0;
    // Only bytes that reached the buffer's ready list can be read without waiting.
    const uint64_t ready = m_Buffer->GetSize();
    const dynamic_array<ArchiveBlock>& blocks = m_Reader->GetBlocks();
    for (size_t i = 0; i < blocks.size() && uncompressed < from + want; ++i)
    {
        stored += blocks[i].compressedSize;
        if (stored > ready)
            break;
        uncompressed += blocks[i].uncompressedSize;
    }
    if (uncompressed <= from)
        return 0;
    return uncompressed - from < want ? uncompressed - from : want;
}

uint64_t ArchiveConverter::StoredStartOfBlockAt(uint64_t position) const
{
    uint64_t stored = GetArchiveDataOffset(m_Reader->GetHeader());
    uint64_t uncompressed = 0;
    const dynamic_array<ArchiveBlock>& blocks = m_Reader->GetBlocks();
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        if (position < uncompressed + blocks[i].uncompressedSize)
            break;
        uncompressed += blocks[i].uncompressedSize;
        stored += blocks[i].compressedSize;
    }
    return stored;
}

int ArchiveConverter::Process()
{
    if (!m_Opened)
    {
        const int code = TryOpen();
        if (code != 0)
            return code;
        if (m_Callbacks != nullptr && !m_Callbacks->OnOpened(*this, *m_Reader))
            return -1;
    }
    if (!m_DirectoryReported && m_Reader->IsDirectoryComplete())
    {
        m_DirectoryReported = true;
        if (m_Callbacks != nullptr && !m_Callbacks->OnDirectoryKnown(*this, *m_Reader))
            return -1;
    }
    if (m_Output != nullptr)
    {
        if (m_Work.size() < kCopyPieceSize && !m_Work.resize_uninitialized(kCopyPieceSize))
            return -1;
        while (m_Processed < m_Total)
        {
            uint64_t want = m_Total - m_Processed < kCopyPieceSize ? m_Total - m_Processed : kCopyPieceSize;
            // Never more than is ready, so that the read does not wait.
            const uint64_t ready = m_Buffer->GetSize();
            if (ready <= m_Processed)
                return 1;
            if (want > ready - m_Processed)
                want = ready - m_Processed;
            const uint64_t got = m_Buffer->ReadAt(m_Processed, want, m_Work.data());
            if (got == 0)
                return 1;
            uint64_t written = 0;
            if (!m_Output->Write(got, m_Work.data(), &written) || written != got)
                return -1;
            m_Processed += got;
            m_Buffer->Discard(m_Processed);
        }
        return 0;
    }
    if (m_Writer != nullptr)
    {
        if (m_Work.size() < m_ChunkSize && !m_Work.resize_uninitialized(m_ChunkSize))
            return -1;
        while (m_Processed < m_Total)
        {
            const uint64_t want = m_Total - m_Processed < m_ChunkSize ? m_Total - m_Processed : m_ChunkSize;
            const uint64_t ready = AvailableUncompressed(m_Processed, want);
            if (ready == 0)
                return 1;
            uint64_t got = 0;
            if (!m_Reader->Read(m_Processed, ready, m_Work.data(), &got))
                return -1;
            if (got == 0)
                return 1;
            if (!m_Writer->AddData(m_Work.data(), got))
                return -1;
            m_Processed += got;
            // The reader may still need the block it is in, never one before it.
            m_Buffer->Discard(StoredStartOfBlockAt(m_Processed));
        }
        return 0;
    }
    // Opened, target not chosen yet: wait for it.
    return 1;
}

bool ArchiveConverter::NeedsConversion(CompressionKind kind) const
{
    if (m_Reader == nullptr)
        return false;
    const dynamic_array<ArchiveBlock>& blocks = m_Reader->GetBlocks();
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const uint32_t blockKind = GetArchiveBlockKind(blocks[i]);
        const bool streamed = (blocks[i].flags & kArchiveBlockStreamed) != 0;
        if (kind == kCompressionLZ4)
        {
            if (streamed || (blockKind != kCompressionLZ4 && blockKind != kCompressionLZ4Alternate))
                return true;
        }
        else if ((streamed && blockKind != 0) || blockKind != kind)
            return true;
    }
    return false;
}

bool ArchiveConverter::SetTarget(const EngineString& path, CompressionKind kind, uint32_t chunkSize)
{
    if (m_Output != nullptr || m_Writer != nullptr || m_Reader == nullptr)
        return false;
    if (!NeedsConversion(kind))
    {
        m_Output = new (kMemFile, alignof(OpenFileAccess), __FILE__, __LINE__) OpenFileAccess();
        if (m_Output == nullptr || !m_Output->OpenPath(path.c_str(), kFileWrite, 0))
        {
            ReportFileError(PrintfToString("Unable to open archive file for writing: '%s'", path.c_str()));
            DeleteLabelled(m_Output, kMemFile);
            m_Output = nullptr;
            return false;
        }
        m_Total = static_cast<uint64_t>(m_Reader->GetHeader().totalSize);
        m_Processed = 0;
        LimitBuffer(chunkSize);
        return true;
    }
    m_Writer = new (kMemFile, alignof(ArchiveWriter), __FILE__, __LINE__) ArchiveWriter();
    m_ChunkSize = chunkSize > 0 ? chunkSize : 131072;
    const bool begun = m_Writer != nullptr && m_Writer->Open(path, false) &&
                       (kind != kCompressionNone ? m_Writer->BeginBlock(kind, 1, m_ChunkSize)
                                                 : m_Writer->BeginStreamedBlock(kCompressionNone, 1));
    if (!begun)
    {
        DeleteLabelled(m_Writer, kMemFile);
        m_Writer = nullptr;
        return false;
    }
    m_Total = m_Reader->GetDataSize();
    m_Processed = 0;
    LimitBuffer(chunkSize);
    return true;
}

void ArchiveConverter::LimitBuffer(uint32_t chunkSize)
{
    if (!m_Threaded)
        return;
    // 64-bit: three times a large block estimate, doubled, passes 32 bits.
    const uint64_t estimate = 3ull * m_Reader->GetMaxBlockSizeEstimate();
    const uint64_t span = chunkSize > estimate ? chunkSize : estimate;
    const uint64_t blockSize = m_Buffer->GetBlockSize();
    m_Buffer->SetUnlimited(false);
    m_Buffer->RaiseBlockLimit(span * 2 / (blockSize > 0 ? blockSize : 1) + 2);
}

bool ArchiveConverter::Finish(uint32_t* crc)
{
    if (m_Failed || m_Buffer == nullptr)
        return false;
    // Before the last bytes are shown, so the worker they wake leaves at once.
    m_StopWorker = true;
    m_Buffer->FinishWriting();
    StopWorker();
    if (m_WorkerFailed)
        return false;
    if (Process() != 0)
        return false;
    if (m_Output != nullptr)
    {
        const bool closed = m_Output->Close();
        // The accessor object goes; the file written stays.
        DeleteLabelled(m_Output, kMemFile);
        m_Output = nullptr;
        if (!closed)
        {
            ReportFileError(EngineString("Failed to close archive file after conversion"));
            return false;
        }
        if (crc != nullptr)
            *crc = 0;
        return true;
    }
    if (m_Writer != nullptr)
    {
        if (!m_Reader->IsDirectoryComplete())
            return false;
        const dynamic_array<ArchiveNode>& nodes = m_Reader->GetNodes();
        for (size_t i = 0; i < nodes.size(); ++i)
            m_Writer->AddNode(nodes[i].path, nodes[i].flags, static_cast<uint64_t>(nodes[i].offset),
                              static_cast<uint64_t>(nodes[i].size));
        return m_Writer->Finalize(crc);
    }
    return true;
}

float ArchiveConverter::GetProgress() const
{
    if (!m_Opened || m_Total == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(m_Processed) / static_cast<double>(m_Total));
}

uint64_t ArchiveConverter::GetExpectedSize() const
{
    if (!m_Opened)
        return 0;
    uint64_t size = GetArchiveHeaderSize(m_Reader->GetHeader()) + 20 + 10 * m_Reader->GetBlocks().size() + m_Total + 4;
    const dynamic_array<ArchiveNode>& nodes = m_Reader->GetNodes();
    for (size_t i = 0; i < nodes.size(); ++i)
        size += kArchiveNodeFixedSize + nodes[i].path.size();
    return size;
}
