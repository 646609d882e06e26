#include "Runtime/GfxDevice/VertexDeclarationCache.h"

VertexDeclarationCache::VertexDeclarationCache() = default;

VertexDeclarationCache::~VertexDeclarationCache() = default;

VertexDeclaration* VertexDeclarationCache::Get(const VertexChannelsInfo& key)
{
    // The main map changes only in MergePending and Clear, which the owner
    // calls while no other thread reads the cache.
    const auto found = m_Main.find(key);
    if (found != m_Main.end())
        return found->second;

    Mutex::AutoLock lock(m_Lock);
    const auto position = m_Pending.lower_bound(key);
    if (position != m_Pending.end() && !m_Pending.key_comp()(key, position->first))
        return position->second;
    VertexDeclaration* declaration = CreateDeclaration(key);
    m_Pending.emplace_hint(position, key, declaration);
    return declaration;
}

void VertexDeclarationCache::MergePending()
{
    // A key already in main keeps its declaration; the pending one is dropped
    // without being destroyed.
    for (const auto& entry : m_Pending)
        m_Main.emplace(entry.first, entry.second);
    m_Pending.clear();
}

void VertexDeclarationCache::Clear()
{
    MergePending();
    for (const auto& entry : m_Main)
        DestroyDeclaration(entry.second);
    m_Main.clear();
}
