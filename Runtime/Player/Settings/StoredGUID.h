#pragma once
// The stored form of a GUID in the settings managers: four "unsigned int"
// words under the type name "GUID".
#include <cstdint>
#include <type_traits>

#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"

struct StoredGUID
{
    static const char* GetTypeString() { return "GUID"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
    uint32_t data[4] = {0, 0, 0, 0};
};

// The visitors that fill the object (the others only look at it).
template<class Visitor>
inline constexpr bool kIsReadingTransfer =
    std::is_same_v<Visitor, BinaryReadTransfer> || std::is_same_v<Visitor, SafeReadTransfer>;
