#include "Runtime/Objects/DelayedCallManager.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <set>

#include "Runtime/Memory/MemoryManager.h"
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
    int32_t earliestFrame;
    float repeatRate;
    bool repeat;
    void* userData;
    DelayedCallback callback;
    DelayedCallCleanup cleanup;
    InstanceID object;
    int32_t mode;
    int32_t passNumber;
};

struct EarlierDueTime
{
    bool operator()(const CallRecord& a, const CallRecord& b) const { return a.dueTime < b.dueTime; }
};

// Tree nodes come and go at every pass; a free list of same-sized blocks
// keeps that off the memory manager. Blocks of other sizes go to it directly.
class CallNodePool
{
public:
    explicit CallNodePool(MemoryLabel label) : m_Label(label) {}
    ~CallNodePool()
    {
        while (m_Chunks != nullptr)
        {
            Chunk* next = m_Chunks->next;
            FreeMemory(m_Chunks, m_Label);
            m_Chunks = next;
        }
    }
    CallNodePool(const CallNodePool&) = delete;
    CallNodePool& operator=(const CallNodePool&) = delete;

    void* Allocate(size_t size)
    {
        if (m_BlockSize == 0)
            m_BlockSize = RoundUp(size);
        if (RoundUp(size) != m_BlockSize)
            return AllocateMemory(size, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
        if (m_Free == nullptr && !Grow())
            return nullptr;
        FreeBlock* block = m_Free;
        m_Free = block->next;
        return block;
    }
    void Deallocate(void* pointer, size_t size)
    {
        if (pointer == nullptr)
            return;
        if (RoundUp(size) != m_BlockSize)
        {
            FreeMemory(pointer, m_Label);
            return;
        }
        FreeBlock* block = static_cast<FreeBlock*>(pointer);
        block->next = m_Free;
        m_Free = block;
    }
    MemoryLabel GetLabel() const { return m_Label; }

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };
    struct Chunk
    {
        Chunk* next;
        size_t padding;
    };
    static constexpr size_t kBlocksPerChunk = 256;

    static size_t RoundUp(size_t size) { return (size + 15) & ~size_t(15); }

    bool Grow()
    {
        const size_t bytes = sizeof(Chunk) + m_BlockSize * kBlocksPerChunk;
        void* storage = AllocateMemory(bytes, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
        if (storage == nullptr)
            return false;
        Chunk* chunk = static_cast<Chunk*>(storage);
        chunk->next = m_Chunks;
        m_Chunks = chunk;
        char* first = static_cast<char*>(storage) + sizeof(Chunk);
        for (size_t i = kBlocksPerChunk; i-- > 0;)
        {
            FreeBlock* block = reinterpret_cast<FreeBlock*>(first + i * m_BlockSize);
            block->next = m_Free;
            m_Free = block;
        }
        return true;
    }

    MemoryLabel m_Label;
    size_t m_BlockSize = 0;
    FreeBlock* m_Free = nullptr;
    Chunk* m_Chunks = nullptr;
};

template<typename T> struct CallNodeAllocator
{
    using value_type = T;
    explicit CallNodeAllocator(CallNodePool& pool) : pool(&pool) {}
    template<typename U> CallNodeAllocator(const CallNodeAllocator<U>& other) : pool(other.pool) {}
    T* allocate(size_t n) { return static_cast<T*>(pool->Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { pool->Deallocate(p, n * sizeof(T)); }
    template<typename U> bool operator==(const CallNodeAllocator<U>& other) const { return pool == other.pool; }
    CallNodePool* pool;
};

using CallSet = std::multiset<CallRecord, EarlierDueTime, CallNodeAllocator<CallRecord>>;
} // namespace

// A walk over the queue (a pass or a cancellation) names the record it goes
// on with; every removal moves the walks naming the removed record to its
// successor, so callbacks and clean-ups may queue and cancel freely.
struct DelayedCallQueue
{
    struct Walk
    {
        CallSet::iterator next;
        Walk* outer;
    };

    explicit DelayedCallQueue(MemoryLabel label) : pool(label), calls(EarlierDueTime(), CallNodeAllocator<CallRecord>(pool))
    {
    }

    void BeginWalk(Walk& walk, CallSet::iterator start)
    {
        walk.next = start;
        walk.outer = walks;
        walks = &walk;
    }
    // Walks end in the reverse order of their start.
    void EndWalk(Walk& walk) { walks = walk.outer; }

    void MoveWalksPast(CallSet::iterator record)
    {
        for (Walk* walk = walks; walk != nullptr; walk = walk->outer)
        {
            if (walk->next == record)
                ++walk->next;
        }
    }
    void Remove(CallSet::iterator record)
    {
        MoveWalksPast(record);
        calls.erase(record);
    }

    CallNodePool pool;
    CallSet calls;
    Walk* walks = nullptr;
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
    const MemoryLabel label = m_Queue->pool.GetLabel();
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
    return m_Queue != nullptr ? m_Queue->calls.size() : 0;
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
    m_Queue->calls.insert(record);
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
    queue.BeginWalk(walk, queue.calls.begin());
    while (walk.next != queue.calls.end() && now >= walk.next->dueTime)
    {
        const CallSet::iterator record = walk.next;
        ++walk.next;
        if ((record->mode & mask) == 0 || record->passNumber == pass || frame < record->earliestFrame)
            continue;

        Object* object = FindInObjectRegistry(record->object);
        if (object == nullptr)
        {
            const DelayedCallCleanup cleanup = record->cleanup;
            void* const userData = record->userData;
            queue.Remove(record);
            if (cleanup != nullptr)
                cleanup(userData);
            continue;
        }

        const DelayedCallback callback = record->callback;
        void* const userData = record->userData;
        if (record->repeat)
        {
            queue.MoveWalksPast(record);
            CallSet::node_type node = queue.calls.extract(record);
            CallRecord& copy = node.value();
            const double previousDue = copy.dueTime;
            copy.dueTime = previousDue + static_cast<double>(copy.repeatRate);
            if (copy.mode & kWaitNextFrame)
                copy.earliestFrame = ReadGameClocks().frameCount + 1;
            // A rate too small to move the due time would let such calls
            // requeue after each other forever within this pass.
            if (!(copy.dueTime > previousDue))
                copy.passNumber = pass;
            queue.calls.insert(std::move(node));
            callback(object, userData);
        }
        else
        {
            const DelayedCallCleanup cleanup = record->cleanup;
            queue.Remove(record);
            if (callback(object, userData) == 1 && cleanup != nullptr)
                cleanup(userData);
        }
    }
    queue.EndWalk(walk);
}

template<typename Match> void DelayedCallManager::CancelMatching(Match&& match)
{
    if (m_Queue == nullptr)
        return;
    DelayedCallQueue& queue = *m_Queue;
    DelayedCallQueue::Walk walk;
    queue.BeginWalk(walk, queue.calls.begin());
    while (walk.next != queue.calls.end())
    {
        const CallSet::iterator record = walk.next;
        ++walk.next;
        if (!match(*record))
            continue;
        const DelayedCallCleanup cleanup = record->cleanup;
        void* const userData = record->userData;
        queue.Remove(record);
        if (cleanup != nullptr)
            cleanup(userData);
    }
    queue.EndWalk(walk);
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
    for (const CallRecord& record : m_Queue->calls)
    {
        if (record.object == object && record.callback == callback &&
            (matcher == nullptr || matcher(record.userData, matchData)))
            return true;
    }
    return false;
}

void DelayedCallManager::ClearQueue()
{
    if (m_Queue == nullptr)
        return;
    DelayedCallQueue& queue = *m_Queue;
    // Callbacks run here may queue more calls; those are cleared in turn.
    while (!queue.calls.empty())
    {
        DelayedCallQueue::Walk walk;
        queue.BeginWalk(walk, queue.calls.begin());
        while (walk.next != queue.calls.end())
        {
            const CallSet::iterator record = walk.next;
            ++walk.next;
            const CallRecord call = *record;
            queue.Remove(record);
            if (call.mode & kRunOnClear)
            {
                if (Object* object = FindInObjectRegistry(call.object))
                    call.callback(object, call.userData);
            }
            if (call.cleanup != nullptr)
                call.cleanup(call.userData);
        }
        queue.EndWalk(walk);
    }
}

void DelayedCallManager::CleanupBeforeDestroy()
{
    ClearQueue();
    GlobalGameManager::CleanupBeforeDestroy();
}

void RegisterDelayedCallManagerClass()
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = GlobalGameManager::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<DelayedCallManager>;
    descriptor.init.className = "DelayedCallManager";
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = 98;
    descriptor.init.size = sizeof(DelayedCallManager);
    descriptor.type = &s_DelayedCallManagerType;
    RegisterType(descriptor);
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
    DestroySingleObject(object);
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
