#include "Runtime/Objects/DelayedCallManager.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_DelayedCallManagerType = ORVIX_UNREGISTERED_TYPE_RECORD;
GameClockReader g_ClockReader = nullptr;

struct CallRecord
{
    double dueTime;
    // Orders calls of equal due time by when they were queued.
    uint64_t sequence;
    int32_t earliestFrame;
    float repeatRate;
    void* userData;
    DelayedCallback callback;
    DelayedCallCleanup cleanup;
    InstanceID object;
    int32_t mode;
    int32_t passNumber;
    bool repeat;
};

struct CallKey
{
    double dueTime = 0.0;
    uint64_t sequence = 0;
};

inline bool KeyLess(const CallKey& a, const CallKey& b)
{
    return a.dueTime < b.dueTime || (a.dueTime == b.dueTime && a.sequence < b.sequence);
}

inline CallKey KeyOf(const CallRecord& record)
{
    return CallKey{record.dueTime, record.sequence};
}

constexpr uint32_t kChunkCapacity = 64;

// A run of consecutive calls in queue order, kept in the middle of its slots
// so that removal and insertion shift whichever side is shorter.
struct CallChunk
{
    uint32_t begin;
    uint32_t end;
    uint32_t index;
    uint32_t padding;
    CallRecord records[kChunkCapacity];
};
} // namespace

// The queue: a balanced two-level tree of chunks of calls in (due time,
// sequence) order. A walk over it (a pass or a cancellation) keeps the key of
// the call it goes on with; after a change that moves calls it finds its
// place again by that key, so a removed call's walks go on with its successor
// and callbacks and clean-ups may queue and cancel freely.
//
// The live chunks are [head, chunks.size()) of the chunk array, and a chunk's
// index is its place in that array: a pass drains the queue from the front
// and calls queued again land at the back, so chunks leave at the head and
// arrive at the end without moving the others.
struct DelayedCallQueue
{
    struct Position
    {
        CallChunk* chunk = nullptr;
        uint32_t slot = 0;
    };
    struct Walk
    {
        Position next;
        CallKey key{0.0, 0};
        bool atEnd = true;
        uint64_t version = 0;
    };

    explicit DelayedCallQueue(MemoryLabel memoryLabel) : label(memoryLabel), chunks(memoryLabel), lastKeys(memoryLabel)
    {
    }
    ~DelayedCallQueue()
    {
        for (size_t index = head; index < chunks.size(); ++index)
            FreeMemory(chunks[index], label);
        FreeMemory(spare, label);
    }
    DelayedCallQueue(const DelayedCallQueue&) = delete;
    DelayedCallQueue& operator=(const DelayedCallQueue&) = delete;

    bool Empty() const { return head == chunks.size(); }
    Position Begin() const
    {
        return Empty() ? Position{} : Position{chunks[head], chunks[head]->begin};
    }
    Position ChunkStart(size_t index) const
    {
        return index < chunks.size() ? Position{chunks[index], chunks[index]->begin} : Position{};
    }
    Position Next(Position p) const
    {
        ++p.slot;
        return p.slot < p.chunk->end ? p : ChunkStart(p.chunk->index + 1);
    }
    static CallRecord& At(Position p) { return p.chunk->records[p.slot]; }

    // Branch-free lower bounds: the probes of a search do not depend on
    // predicted branches, only on the loads.
    Position LowerBound(const CallKey& key) const
    {
        const size_t chunkCount = chunks.size();
        if (head == chunkCount)
            return Position{};
        const CallKey* fences = lastKeys.data() + head;
        size_t length = chunkCount - head;
        while (length > 1)
        {
            const size_t half = length / 2;
            fences = KeyLess(fences[half - 1], key) ? fences + half : fences;
            length -= half;
        }
        size_t index = static_cast<size_t>(fences - lastKeys.data());
        if (KeyLess(*fences, key))
            ++index;
        if (index == chunkCount)
            return Position{};
        CallChunk* chunk = chunks[index];
        // Only a chunk just made for the first call is empty.
        if (chunk->begin == chunk->end)
            return Position{chunk, chunk->begin};
        const CallRecord* base = chunk->records + chunk->begin;
        length = chunk->end - chunk->begin;
        while (length > 1)
        {
            const size_t half = length / 2;
            base = KeyLess(KeyOf(base[half - 1]), key) ? base + half : base;
            length -= half;
        }
        uint32_t slot = static_cast<uint32_t>(base - chunk->records);
        if (KeyLess(KeyOf(*base), key))
            ++slot;
        return Position{chunk, slot};
    }

    void SetWalk(Walk& walk, Position p) const
    {
        walk.next = p;
        walk.atEnd = p.chunk == nullptr;
        if (!walk.atEnd)
            walk.key = KeyOf(At(p));
        walk.version = version;
    }
    // The walk's next call, found again by its key after any change.
    Position Refresh(Walk& walk) const
    {
        if (walk.version != version)
        {
            walk.next = walk.atEnd ? Position{} : LowerBound(walk.key);
            walk.version = version;
        }
        return walk.next;
    }

    CallChunk* NewChunk()
    {
        CallChunk* chunk = spare;
        spare = nullptr;
        if (chunk == nullptr)
            chunk = static_cast<CallChunk*>(
                AllocateMemory(sizeof(CallChunk), 16, label, kAllocateOptionNone, __FILE__, __LINE__));
        return chunk;
    }
    // False, with nothing changed, when either array cannot grow.
    bool InsertChunkAt(size_t index, CallChunk* chunk)
    {
        // Once the places left free before the head outnumber the live
        // chunks, the live ones move down: each move is paid for by as many
        // chunks that left.
        if (head > 0 && head >= chunks.size() - head)
        {
            index -= head;
            Compact();
        }
        if (!chunks.push_back(nullptr))
            return false;
        if (!lastKeys.push_back(CallKey{0.0, 0}))
        {
            chunks.pop_back();
            return false;
        }
        for (size_t i = chunks.size() - 1; i > index; --i)
        {
            chunks[i] = chunks[i - 1];
            chunks[i]->index = static_cast<uint32_t>(i);
            lastKeys[i] = lastKeys[i - 1];
        }
        chunks[index] = chunk;
        chunk->index = static_cast<uint32_t>(index);
        UpdateLastKey(*chunk);
        return true;
    }
    void Compact()
    {
        const size_t live = chunks.size() - head;
        for (size_t i = 0; i < live; ++i)
        {
            chunks[i] = chunks[head + i];
            chunks[i]->index = static_cast<uint32_t>(i);
            lastKeys[i] = lastKeys[head + i];
        }
        chunks.resize_uninitialized(live);
        lastKeys.resize_uninitialized(live);
        head = 0;
    }
    // The search goes by each chunk's last key, kept in one array.
    void UpdateLastKey(const CallChunk& chunk)
    {
        if (chunk.end > chunk.begin)
            lastKeys[chunk.index] = KeyOf(chunk.records[chunk.end - 1]);
    }
    // Removes the chunk; the start of the chunk that followed it.
    Position RemoveChunkAt(size_t index)
    {
        CallChunk* chunk = chunks[index];
        size_t next;
        if (index - head < chunks.size() - 1 - index)
        {
            // Fewer chunks before it: they move up, the head with them.
            for (size_t i = index; i > head; --i)
            {
                chunks[i] = chunks[i - 1];
                chunks[i]->index = static_cast<uint32_t>(i);
                lastKeys[i] = lastKeys[i - 1];
            }
            chunks[head] = nullptr;
            ++head;
            next = index + 1;
        }
        else
        {
            for (size_t i = index; i + 1 < chunks.size(); ++i)
            {
                chunks[i] = chunks[i + 1];
                chunks[i]->index = static_cast<uint32_t>(i);
                lastKeys[i] = lastKeys[i + 1];
            }
            chunks.pop_back();
            lastKeys.pop_back();
            next = index;
        }
        if (Empty())
        {
            chunks.resize_uninitialized(0);
            lastKeys.resize_uninitialized(0);
            head = 0;
        }
        ReleaseChunk(chunk);
        return ChunkStart(next);
    }
    // One emptied chunk is kept for the next split or first call.
    void ReleaseChunk(CallChunk* chunk)
    {
        if (spare == nullptr)
            spare = chunk;
        else
            FreeMemory(chunk, label);
    }

    // A full chunk gives its upper half to a new chunk after it. The full
    // chunk is cut only once the new one has its place, so a failure leaves
    // the queue as it was.
    bool Split(CallChunk& chunk)
    {
        CallChunk* upper = NewChunk();
        if (upper == nullptr)
            return false;
        const uint32_t half = kChunkCapacity / 2;
        const uint32_t offset = kChunkCapacity / 4;
        std::memcpy(static_cast<void*>(upper->records + offset), chunk.records + half, half * sizeof(CallRecord));
        upper->begin = offset;
        upper->end = offset + half;
        if (!InsertChunkAt(chunk.index + 1, upper))
        {
            ReleaseChunk(upper);
            return false;
        }
        chunk.end = half;
        UpdateLastKey(chunk);
        return true;
    }

    // Calls due no earlier than every queued one (a step or a timer queued
    // again) go after the last without a search. No call moves, so the walks
    // under way keep their places and the version stays.
    bool Append(const CallRecord& record, const CallKey& key)
    {
        CallChunk* last = chunks.back();
        if (last->end == kChunkCapacity)
        {
            // A chunk at the back only grows at its end.
            CallChunk* chunk = NewChunk();
            if (chunk == nullptr)
                return false;
            chunk->begin = chunk->end = 0;
            if (!InsertChunkAt(chunks.size(), chunk))
            {
                ReleaseChunk(chunk);
                return false;
            }
            last = chunk;
        }
        CallRecord& stored = last->records[last->end++];
        stored = record;
        stored.sequence = key.sequence;
        lastKeys[last->index] = key;
        ++count;
        return true;
    }

    // The record's own sequence is replaced by the next one.
    bool Insert(const CallRecord& record)
    {
        const CallKey key{record.dueTime, nextSequence++};
        if (!Empty() && !KeyLess(key, lastKeys[chunks.size() - 1]))
            return Append(record, key);
        for (;;)
        {
            if (Empty())
            {
                CallChunk* chunk = NewChunk();
                if (chunk == nullptr)
                    return false;
                chunk->begin = chunk->end = kChunkCapacity / 2;
                if (!InsertChunkAt(0, chunk))
                {
                    ReleaseChunk(chunk);
                    return false;
                }
            }
            // The new key is above every equal due time: its lower bound is
            // the place after all calls due at the same time.
            Position at = LowerBound(key);
            if (at.chunk == nullptr)
                at = Position{chunks.back(), chunks.back()->end};
            CallChunk& chunk = *at.chunk;
            const uint32_t left = at.slot - chunk.begin;
            const uint32_t right = chunk.end - at.slot;
            uint32_t slot;
            if (chunk.begin > 0 && (left <= right || chunk.end == kChunkCapacity))
            {
                std::memmove(static_cast<void*>(chunk.records + chunk.begin - 1), chunk.records + chunk.begin,
                             left * sizeof(CallRecord));
                --chunk.begin;
                slot = at.slot - 1;
            }
            else if (chunk.end < kChunkCapacity)
            {
                std::memmove(static_cast<void*>(chunk.records + at.slot + 1), chunk.records + at.slot,
                             right * sizeof(CallRecord));
                ++chunk.end;
                slot = at.slot;
            }
            else
            {
                if (!Split(chunk))
                    return false;
                continue;
            }
            chunk.records[slot] = record;
            chunk.records[slot].sequence = key.sequence;
            if (slot + 1 == chunk.end)
                lastKeys[chunk.index] = key;
            ++count;
            ++version;
            return true;
        }
    }

    // Removes the call and answers where its successor now is.
    Position Remove(Position p)
    {
        CallChunk& chunk = *p.chunk;
        const uint32_t left = p.slot - chunk.begin;
        const uint32_t right = chunk.end - p.slot - 1;
        const bool wasLast = right == 0;
        Position successor;
        if (left < right)
        {
            std::memmove(static_cast<void*>(chunk.records + chunk.begin + 1), chunk.records + chunk.begin,
                         left * sizeof(CallRecord));
            ++chunk.begin;
            successor = Position{&chunk, p.slot + 1};
        }
        else
        {
            std::memmove(static_cast<void*>(chunk.records + p.slot), chunk.records + p.slot + 1,
                         right * sizeof(CallRecord));
            --chunk.end;
            successor = Position{&chunk, p.slot};
        }
        --count;
        ++version;
        if (chunk.begin == chunk.end)
            return RemoveChunkAt(chunk.index);
        if (wasLast)
            UpdateLastKey(chunk);
        return successor.slot < chunk.end ? successor : ChunkStart(chunk.index + 1);
    }

    MemoryLabel label;
    dynamic_array<CallChunk*> chunks;
    dynamic_array<CallKey> lastKeys;
    // The first live chunk's place in the arrays.
    size_t head = 0;
    CallChunk* spare = nullptr;
    size_t count = 0;
    uint64_t nextSequence = 0;
    // Counts every change; a walk that saw another count looks again.
    uint64_t version = 0;
};

void SetGameClockReader(GameClockReader reader)
{
    g_ClockReader = reader;
}

GameClockValues ReadGameClocks()
{
    GameClockValues values;
    if (g_ClockReader != nullptr)
        g_ClockReader(values);
    return values;
}

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    void* storage = AllocateMemory(sizeof(DelayedCallQueue), 16, label, kAllocateOptionNone, __FILE__, __LINE__);
    m_Queue = storage != nullptr ? ::new (storage) DelayedCallQueue(label) : nullptr;
}

DelayedCallManager::~DelayedCallManager()
{
    // Whatever is left goes without calling anything.
    if (m_Queue == nullptr)
        return;
    const MemoryLabel label = m_Queue->label;
    m_Queue->~DelayedCallQueue();
    FreeMemory(m_Queue, label);
}

const TypeRecord* DelayedCallManager::GetClassType()
{
    return &s_DelayedCallManagerType;
}

const TypeRecord* DelayedCallManager::GetType() const
{
    return &s_DelayedCallManagerType;
}

size_t DelayedCallManager::GetQueuedCallCount() const
{
    return m_Queue != nullptr ? m_Queue->count : 0;
}

void DelayedCallManager::CallDelayed(DelayedCallback callback, InstanceID object, void* userData,
                                     DelayedCallCleanup cleanup, int32_t mode, float delay, float repeatRate)
{
    // A NaN due time would break the queue's order: such a call never runs.
    if (m_Queue == nullptr || std::isnan(delay))
    {
        if (cleanup != nullptr)
            cleanup(userData);
        return;
    }
    const GameClockValues clocks = ReadGameClocks();
    double base;
    if ((mode & (kRunFixedStep | kRunFrame)) == 0)
        base = clocks.activeTime;
    else
    {
        base = DBL_MAX;
        if (mode & kRunFixedStep)
            base = clocks.fixedTime;
        if ((mode & kRunFrame) && clocks.frameTime < base)
            base = clocks.frameTime;
    }

    CallRecord record;
    record.dueTime = base + static_cast<double>(delay);
    record.earliestFrame = (mode & kWaitNextFrame) ? clocks.frameCount + 1 : -1;
    // A NaN rate would make every later due time NaN: the call runs once.
    record.repeatRate = std::isnan(repeatRate) ? 0.0f : repeatRate;
    record.repeat = record.repeatRate != 0.0f;
    record.userData = userData;
    record.callback = callback;
    record.cleanup = cleanup;
    record.object = object;
    record.mode = mode;
    record.passNumber = m_PassNumber;
    record.sequence = 0;
    if (!m_Queue->Insert(record) && cleanup != nullptr)
        cleanup(userData);
}

void DelayedCallManager::Update(int32_t mask)
{
    if (m_Queue == nullptr)
        return;
    DelayedCallQueue& queue = *m_Queue;
    const GameClockValues clocks = ReadGameClocks();
    const double now = clocks.activeTime;
    const int32_t frame = clocks.frameCount;
    m_PassNumber = static_cast<int32_t>(static_cast<uint32_t>(m_PassNumber) + 1u);
    const int32_t pass = m_PassNumber;

    DelayedCallQueue::Walk walk;
    queue.SetWalk(walk, queue.Begin());
    for (;;)
    {
        const DelayedCallQueue::Position position = queue.Refresh(walk);
        if (position.chunk == nullptr)
            break;
        CallRecord& record = DelayedCallQueue::At(position);
        // A call is never run early: the walk ends at the first call not due.
        if (!(now >= record.dueTime))
            break;
        if ((record.mode & mask) == 0 || record.passNumber == pass || frame < record.earliestFrame)
        {
            queue.SetWalk(walk, queue.Next(position));
            continue;
        }

        const CallRecord call = record;
        Object* object = FindInObjectRegistry(call.object);
        queue.SetWalk(walk, queue.Remove(position));
        if (object == nullptr)
        {
            if (call.cleanup != nullptr)
                call.cleanup(call.userData);
            continue;
        }
        if (call.repeat)
        {
            CallRecord copy = call;
            copy.dueTime = call.dueTime + static_cast<double>(call.repeatRate);
            if (copy.mode & kWaitNextFrame)
                copy.earliestFrame = ReadGameClocks().frameCount + 1;
            // The copy waits for the next pass: overdue calls catch up one run
            // per pass on their own cadence instead of all at once.
            copy.passNumber = pass;
            const bool requeued = queue.Insert(copy);
            call.callback(object, call.userData);
            // Nothing holds the user data any more.
            if (!requeued && call.cleanup != nullptr)
                call.cleanup(call.userData);
        }
        else if (call.callback(object, call.userData) == 1 && call.cleanup != nullptr)
        {
            call.cleanup(call.userData);
        }
    }
}

template<typename Match> void DelayedCallManager::CancelMatching(Match&& match)
{
    if (m_Queue == nullptr)
        return;
    DelayedCallQueue& queue = *m_Queue;
    DelayedCallQueue::Walk walk;
    queue.SetWalk(walk, queue.Begin());
    for (;;)
    {
        const DelayedCallQueue::Position position = queue.Refresh(walk);
        if (position.chunk == nullptr)
            break;
        const CallRecord& record = DelayedCallQueue::At(position);
        if (!match(record))
        {
            queue.SetWalk(walk, queue.Next(position));
            continue;
        }
        const DelayedCallCleanup cleanup = record.cleanup;
        void* const userData = record.userData;
        queue.SetWalk(walk, queue.Remove(position));
        if (cleanup != nullptr)
            cleanup(userData);
    }
}

void DelayedCallManager::CancelCallDelayed(InstanceID object, DelayedCallback callback, DelayedCallMatcher matcher,
                                           void* matchData)
{
    CancelMatching([&](const CallRecord& record) {
        return record.object == object && record.callback == callback &&
               (matcher == nullptr || matcher(record.userData, matchData));
    });
}

void DelayedCallManager::CancelCallDelayed2(InstanceID object, DelayedCallback callbackA, DelayedCallback callbackB)
{
    CancelMatching([&](const CallRecord& record) {
        return record.object == object && (record.callback == callbackA || record.callback == callbackB);
    });
}

void DelayedCallManager::CancelAllCallDelayed(InstanceID object)
{
    CancelMatching([&](const CallRecord& record) { return record.object == object; });
}

bool DelayedCallManager::HasDelayedCall(InstanceID object, DelayedCallback callback, DelayedCallMatcher matcher,
                                        void* matchData) const
{
    if (m_Queue == nullptr)
        return false;
    for (size_t index = m_Queue->head; index < m_Queue->chunks.size(); ++index)
    {
        const CallChunk* chunk = m_Queue->chunks[index];
        for (uint32_t slot = chunk->begin; slot < chunk->end; ++slot)
        {
            const CallRecord& record = chunk->records[slot];
            if (record.object == object && record.callback == callback &&
                (matcher == nullptr || matcher(record.userData, matchData)))
                return true;
        }
    }
    return false;
}

void DelayedCallManager::ClearQueue()
{
    if (m_Queue == nullptr)
        return;
    DelayedCallQueue& queue = *m_Queue;
    // Callbacks run here may queue more calls; those are cleared in turn.
    while (queue.count != 0)
    {
        const CallRecord call = DelayedCallQueue::At(queue.Begin());
        queue.Remove(queue.Begin());
        if (call.mode & kRunOnClear)
        {
            if (Object* object = FindInObjectRegistry(call.object))
                call.callback(object, call.userData);
        }
        if (call.cleanup != nullptr)
            call.cleanup(call.userData);
    }
}

void DelayedCallManager::CleanupBeforeDestroy()
{
    ClearQueue();
    GlobalGameManager::CleanupBeforeDestroy();
}

void RegisterDelayedCallManagerClass()
{
    RegisterConcreteClass(s_DelayedCallManagerType, "DelayedCallManager", "Core", 98, GlobalGameManager::GetClassType(),
                          sizeof(DelayedCallManager), &ProduceObjectOfClass<DelayedCallManager>);
}

DelayedCallManager* GetDelayedCallManager()
{
    Object* manager = GetGameManagerByIndex(kDelayedCallManager);
    if (manager == nullptr || !manager->IsDerivedFrom(DelayedCallManager::GetClassType()))
        return nullptr;
    return static_cast<DelayedCallManager*>(manager);
}

namespace
{
int32_t DestroyDelayedObject(Object* object, void*)
{
    DestroyObjectWithChecks(object, false);
    return 0;
}
} // namespace

void DestroyObjectDelayed(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr)
        return;
    manager->CallDelayed(&DestroyDelayedObject, object != nullptr ? object->GetInstanceID() : 0, nullptr, nullptr,
                         kRunFixedStep | kRunFrame | kRunOnClear, delay, 0.0f);
}
