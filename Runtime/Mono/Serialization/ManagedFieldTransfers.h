#pragma once
// The single-value transfer functions of the registered managed classes,
// one per transfer kind and registry row.
#include <cstdint>

#include "Runtime/Mono/Serialization/ManagedSerializationTypes.h"

// Null for the rows whose functions are not made here and for unknown kinds.
CommandTransferFunction GetValueSingleTransfer(uint8_t kind, int32_t row);
