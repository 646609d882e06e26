#pragma once
// One named sorting layer; unique ID 0 is the layer "Default".
#include <cstdint>

#include "Runtime/Core/EngineString.h"

struct SortingLayerEntry
{
    SortingLayerEntry() : name(kMemString), uniqueID(1) {}
    explicit SortingLayerEntry(MemoryLabel label) : name(label), uniqueID(1) {}
    SortingLayerEntry(const char* layerName, uint32_t id) : name(layerName), uniqueID(id) {}

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
    }

    EngineString name;
    uint32_t uniqueID;
};
