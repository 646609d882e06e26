#pragma once
// Old names of renamed serialized fields, keyed by (class name, current field
// name). The converting reader looks a field up under these names when the
// stored tree has none of the current name.
#include <cstdint>

class FieldRenameRegistry;

// The ordered set of old names of one key; walk it with the two calls below.
struct FieldRenameSet;
int32_t GetFieldRenameCount(const FieldRenameSet* set);
// The old names in byte-wise order; null past the end.
const char* GetFieldRenameAt(const FieldRenameSet* set, int32_t index);
bool FieldRenameSetContains(const FieldRenameSet* set, const char* oldName);

class FieldRenameRegistry
{
public:
    // Null registry or no entry: null.
    static const FieldRenameSet* Find(const FieldRenameRegistry* registry, const char* className,
                                      const char* fieldName);
    static void Add(FieldRenameRegistry* registry, const char* className, const char* oldName, const char* fieldName);
    static void Destroy(FieldRenameRegistry* registry);

    struct Impl;
    Impl* m_Impl;
    bool m_OwnsNames;
};

void CreateGlobalFieldRenameRegistry();
void DestroyGlobalFieldRenameRegistry();
FieldRenameRegistry* GetGlobalFieldRenameRegistry();
// A registry that keeps copies of its old names (label Serialization).
FieldRenameRegistry* CreateFieldRenameRegistry();
void RegisterRenamedSerializedField(const char* className, const char* oldName, const char* fieldName);
