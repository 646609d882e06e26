#pragma once
// The 32-bit handle of a shader property name. Built-in parameters keep their
// reserved identifiers with one of the top two bits set; every other name is
// registered once and answers its index.

#include <cstdint>

enum FastPropertyNameBuiltinBits : uint32_t
{
    kFastPropertyBuiltinVector = 0x40000000u,
    kFastPropertyBuiltinMatrix = 0x80000000u,
    kFastPropertyBuiltinTexture = 0xC0000000u,
    kFastPropertyBuiltinMask = 0xC0000000u,
};

struct FastPropertyName
{
    static constexpr int32_t kNone = -1;

    // "<noninit>" gives -1. Any thread.
    void Init(const char* name);
    // For static initialisers: sets the handle to -1 and, until the name
    // table's start-up entry has run, keeps the request in a fixed list of
    // kMaxPendingNames that the entry registers in order; afterwards sets
    // the handle at once. One more pending request than the list holds ends
    // the process with its message.
    static void Init(FastPropertyName& handle, const char* name);
    static constexpr int kMaxPendingNames = 500;
    // "<noninit>" for -1 and for handles nobody made.
    const char* GetName() const;
    bool IsBuiltin() const { return index != kNone && (static_cast<uint32_t>(index) & kFastPropertyBuiltinMask) != 0; }

    int32_t index = kNone;
};

inline int32_t MakePropertyNameHandle(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// The lookups of the built-in parameter names, installed by the device layer
// that owns them before any name is registered. A kind is 0 vector, 1 matrix,
// 2 texture; find answers false on a miss.
struct BuiltinPropertyNameLookups
{
    bool (*find[3])(const char* name, int32_t* id);
    const char* (*nameOf[3])(int32_t id);
};
void SetBuiltinPropertyNameLookups(const BuiltinPropertyNameLookups* lookups);

// Frees every registered name; handles made before stay numbers without a name.
// Pending requests wait again for the next start-up pass.
void CleanupFastPropertyNames();
// The start-up entry's work: the empty name first, then every pending request.
void RegisterPendingPropertyNames();
