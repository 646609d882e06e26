#include "Runtime/Serialization/SerializedData/BuiltinConversions.h"

#include <cstdint>
#include <type_traits>

#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/SafeReadTransfer.h"

namespace
{
// Stored widths and signedness, by type-tree name.
template<class Stored, class Declared> bool ConvertNumber(void* destination, SafeReadTransfer& transfer)
{
    Stored value{};
    transfer.ReadStoredValue(value);
    Declared& out = *static_cast<Declared*>(destination);
    if constexpr (std::is_same_v<Declared, bool>)
        // Any non-zero value is true, a stored bool byte of 2 included: a bool
        // never holds another value than 0 or 1.
        out = value != 0;
    else
        out = static_cast<Declared>(value);
    return true;
}

template<class Stored> bool ConvertTypeID(void* destination, SafeReadTransfer& transfer)
{
    Stored value{};
    transfer.ReadStoredValue(value);
    const TypeRecord*& out = *static_cast<const TypeRecord**>(destination);
    if (value == static_cast<Stored>(~Stored(0)))
    {
        out = nullptr;
        return true;
    }
    const int32_t id = static_cast<int32_t>(value);
    const TypeRecord* type = FindTypeByPersistentTypeID(id);
    out = type != nullptr ? type : GetOrCreateTypeForPersistentTypeID(id);
    return true;
}

// A stored bool is read as its unsigned byte.
template<class Stored> void RegisterIntoIntegers(const char* storedName)
{
    RegisterConversion(storedName, "UInt64", &ConvertNumber<Stored, uint64_t>);
    RegisterConversion(storedName, "SInt64", &ConvertNumber<Stored, int64_t>);
    RegisterConversion(storedName, "int", &ConvertNumber<Stored, int32_t>);
    RegisterConversion(storedName, "unsigned int", &ConvertNumber<Stored, uint32_t>);
    RegisterConversion(storedName, "UInt16", &ConvertNumber<Stored, uint16_t>);
    RegisterConversion(storedName, "SInt16", &ConvertNumber<Stored, int16_t>);
    RegisterConversion(storedName, "UInt8", &ConvertNumber<Stored, uint8_t>);
    RegisterConversion(storedName, "SInt8", &ConvertNumber<Stored, int8_t>);
    RegisterConversion(storedName, "bool", &ConvertNumber<Stored, bool>);
}
} // namespace

void RegisterBuiltinConversions()
{
    RegisterIntoIntegers<uint64_t>("UInt64");
    RegisterIntoIntegers<int32_t>("int");
    RegisterIntoIntegers<uint32_t>("unsigned int");
    RegisterIntoIntegers<uint16_t>("UInt16");
    RegisterIntoIntegers<int16_t>("SInt16");
    RegisterIntoIntegers<uint8_t>("UInt8");
    RegisterIntoIntegers<int8_t>("SInt8");
    RegisterIntoIntegers<uint8_t>("bool");
    RegisterConversion("int", "float", &ConvertNumber<int32_t, float>);
    RegisterConversion("float", "double", &ConvertNumber<float, double>);
    RegisterConversion("double", "float", &ConvertNumber<double, float>);
    RegisterConversion("int", "Type*", &ConvertTypeID<int32_t>);
    RegisterConversion("unsigned int", "Type*", &ConvertTypeID<uint32_t>);
    RegisterConversion("UInt16", "Type*", &ConvertTypeID<uint16_t>);
    RegisterConversion("SInt16", "Type*", &ConvertTypeID<int16_t>);
}

void UnregisterBuiltinConversions()
{
    ClearConversions();
}
