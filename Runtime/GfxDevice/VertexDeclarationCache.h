#pragma once
// Turns a vertex layout into the device's vertex-declaration object, once per
// layout. Lookups in the main map take no lock; new declarations are made
// under the lock into the pending map, which the owner merges where no other
// thread reads the cache.

#include <map>

#include "Runtime/Objects/GameManagerAllocator.h"
#include "Runtime/Rendering/VertexChannelsInfo.h"
#include "Runtime/Threading/Mutex.h"

// A device's vertex-declaration object; each device derives its own.
class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() = default;
};

class VertexDeclarationCache
{
public:
    VertexDeclarationCache();
    // The declarations are not destroyed here: the owner calls Clear first.
    virtual ~VertexDeclarationCache();

    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    // Any thread. A failed creation gives null, which is kept like any value.
    virtual VertexDeclaration* Get(const VertexChannelsInfo& key);

    // Owner only, while nobody else uses the cache.
    void MergePending();
    // Merges, then destroys every declaration.
    void Clear();

    size_t GetMainCount() const { return m_Main.size(); }
    size_t GetPendingCount() const { return m_Pending.size(); }

protected:
    virtual VertexDeclaration* CreateDeclaration(const VertexChannelsInfo& key) = 0;
    virtual void DestroyDeclaration(VertexDeclaration* declaration) = 0;

private:
    using DeclarationMap =
        std::map<VertexChannelsInfo, VertexDeclaration*, VertexChannelsInfoLess,
                 GameManagerAllocator<std::pair<const VertexChannelsInfo, VertexDeclaration*>, kMemVertexData>>;

    DeclarationMap m_Main;
    // Written and read under m_Lock.
    DeclarationMap m_Pending;
    Mutex m_Lock;
};
