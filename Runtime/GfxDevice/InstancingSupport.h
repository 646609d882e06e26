#pragma once
// Whether the device draws instanced, how its per-instance constant buffers
// are sized, and the names of the built-in instanced arrays. The globals are
// written on the thread that finalises the capabilities and only read after.

#include <cstdint>

#include "Runtime/Rendering/FastPropertyName.h"

enum InstancingSupportFlags : uint32_t
{
    kInstancingSupported = 0x1,
    // The size of an instancing constant buffer may be chosen per draw.
    kInstancingVariableArrays = 0x2,
    // Per-draw buffers are sized for instance counts rounded up to 32.
    kInstancingBucketedCounts = 0x4,
    // Per-draw buffer sizes are exact instead of multiples of 2048 bytes.
    kInstancingExactBufferSizes = 0x8,
};

uint32_t GetInstancingSupportFlags();
// Bytes: min(maxConstantBufferSize of the capabilities, 65536).
uint32_t GetMaxInstancingConstantBufferSize();

// The GraphicsCapsInitialized callback: recomputes the globals above.
void InitializeInstancingSupport();
// The start-up and clean-up steps of the registration (order 0).
void RegisterInstancingSupportCallback();
void UnregisterInstancingSupportCallback();

bool IsInstancingSupported();
// Variable arrays with bucketed counts.
bool UsesBucketedInstanceCounts();

// Set from their texts at static initialisation.
extern FastPropertyName kInstancingBaseInstanceIDName;
extern FastPropertyName kInstancingLODFadeArrayName;
extern FastPropertyName kInstancingSpriteFlipArrayName;
extern FastPropertyName kInstancingSpriteColorArrayName;
extern FastPropertyName kInstancingObjectToWorldArrayName;
extern FastPropertyName kInstancingWorldToObjectArrayName;
