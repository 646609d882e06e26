#pragma once
// How the visitors tell the kinds of fields apart: basic scalars (with their
// type-tree names and widths), engine strings, dynamic arrays, object
// references and structures that carry their own Transfer.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Serialization/TransferVisitor.h"

class EngineString;

// The type-tree name of a basic scalar; every name lies in the built-in names.
template<class T> constexpr const char* ScalarTypeName()
{
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, char>)
        return "char";
    else if constexpr (std::is_same_v<T, int8_t>)
        return "SInt8";
    else if constexpr (std::is_same_v<T, uint8_t>)
        return "UInt8";
    else if constexpr (std::is_same_v<T, int16_t>)
        return "SInt16";
    else if constexpr (std::is_same_v<T, uint16_t>)
        return "UInt16";
    else if constexpr (std::is_same_v<T, int32_t>)
        return "int";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return "unsigned int";
    else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, long long>)
        return "SInt64";
    else if constexpr (std::is_same_v<T, uint64_t> || std::is_same_v<T, unsigned long long>)
        return "UInt64";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else
        static_assert(sizeof(T) == 0, "not a basic serialized scalar");
}

template<class T>
concept TransferScalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;

// Enums are stored as their underlying integer.
template<class T> struct ScalarStorage
{
    using Type = T;
};
template<class T>
requires std::is_enum_v<T>
struct ScalarStorage<T>
{
    using Type = std::underlying_type_t<T>;
};

template<class T> struct IsDynamicArrayType : std::false_type
{
};
template<class T> struct IsDynamicArrayType<dynamic_array<T>> : std::true_type
{
    using Element = T;
};

template<class T>
concept IsTransferString = std::is_same_v<T, EngineString>;

template<class T> struct ReferenceClassOf;
template<template<class> class Reference, class Class> struct ReferenceClassOf<Reference<Class>>
{
    using Type = Class;
};

// PPtr<T> (Runtime/Objects/ObjectLookup.h) carries no marker of its own: a
// single-parameter template with the two instance-ID accessors is taken as one.
template<class T>
concept TransferPPtr = requires(T& reference, const T& constReference)
{
    {
        constReference.GetInstanceID()
        } -> std::same_as<int32_t>;
    reference.SetInstanceID(int32_t(0));
    typename ReferenceClassOf<T>::Type;
}
&&!std::is_arithmetic_v<T>;

// "PPtr<Class>" into buffer (cut to its size). The class's type record is read
// where the reference is transferred, so that file includes the type registry.
template<class T> const char* PPtrTypeName(char* buffer, size_t size)
{
    using Class = typename ReferenceClassOf<T>::Type;
    const char* className = Class::GetClassType()->className;
    size_t used = 0;
    for (const char* piece : {"PPtr<", className, ">"})
    {
        for (; *piece != 0 && used + 1 < size; ++piece)
            buffer[used++] = *piece;
    }
    buffer[used] = 0;
    return buffer;
}
inline constexpr size_t kPPtrTypeNameCapacity = 256;

// A structure with its own transfer function for visitor V.
template<class T, class V>
concept TransferStructure = requires(T& value, V& visitor)
{
    value.Transfer(visitor);
};

// The type-tree name of a structure: its GetTypeString, else "Generic Mono".
template<class T> const char* StructureTypeName()
{
    if constexpr (requires { T::GetTypeString(); })
        return T::GetTypeString();
    else
        return "Generic Mono";
}

// Meta flags that a structure puts on its own node (0x200000 on compound values).
template<class T> constexpr TransferMetaFlags StructureMetaFlags()
{
    if constexpr (requires { T::kTransferMetaFlags; })
        return static_cast<TransferMetaFlags>(T::kTransferMetaFlags);
    else
        return 0;
}

inline uint16_t SwapBytes16(uint16_t v)
{
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}
inline uint32_t SwapBytes32(uint32_t v)
{
    return __builtin_bswap32(v);
}
inline uint64_t SwapBytes64(uint64_t v)
{
    return __builtin_bswap64(v);
}

// Reverses the bytes of a scalar in place (1-byte values stay).
template<class T> inline void SwapEndianBytes(T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (sizeof(T) == 2)
    {
        uint16_t bits;
        __builtin_memcpy(&bits, &value, 2);
        bits = SwapBytes16(bits);
        __builtin_memcpy(&value, &bits, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        uint32_t bits;
        __builtin_memcpy(&bits, &value, 4);
        bits = SwapBytes32(bits);
        __builtin_memcpy(&value, &bits, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        uint64_t bits;
        __builtin_memcpy(&bits, &value, 8);
        bits = SwapBytes64(bits);
        __builtin_memcpy(&value, &bits, 8);
    }
}
