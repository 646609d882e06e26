#pragma once
// The level-of-detail settings that every LOD group reads: the bias applied
// to its screen-size thresholds and the most detailed level it may use.
// Main thread only.
#include <cstdint>

class LODManager
{
public:
    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int32_t GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int32_t level) { m_MaximumLOD = level; }

private:
    float m_LODBias = 1.0f;
    int32_t m_MaximumLOD = 0;
};

// The process's one manager; it exists for the whole run.
LODManager* GetLODManager();
