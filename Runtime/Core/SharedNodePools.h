#pragma once
// The pools of the pooled node allocator that many units share: one static
// pointer per block size with its guard. Every unit that uses a pool calls
// its Require function from its own static initialiser; only the first call
// registers the pool's entry (order 1, after the default entries). The pools
// exist between the first initialisation pass and the clean-up pass.
class FixedBlockPool;

inline constexpr int kSharedNodePoolChunkSize = 0x8000;

// Node containers of the temporary render-texture pool.
extern FixedBlockPool* g_NodePool88;
extern FixedBlockPool* g_NodePool72;
// Node containers of tree imposter rendering.
extern FixedBlockPool* g_NodePool64;

void RequireRenderTextureNodePools();
void RequireTreeImposterNodePool();
