#pragma once
// An asset of text or raw bytes imported with the game. The content may hold
// NUL bytes; its length is the string's, and a NUL follows it in memory.
#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/NamedObject.h"

class TextAsset : public NamedObject
{
public:
    TextAsset(MemoryLabel label, ObjectCreationMode mode);
    ~TextAsset() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    void SetScript(const EngineString& text) { m_Script = text; }
    const EngineString& GetScript() const { return m_Script; }

protected:
    EngineString m_Script{kMemString};
};

// Type 49, module "Core"; its scripting calls are the core module's TextAsset bindings.
void RegisterTextAssetClass();

// The scripting calls: the text up to its first NUL, and every byte.
ManagedStringRef TextAssetGetText(const TextAsset& asset);
ManagedObjectRef TextAssetGetBytes(const TextAsset& asset);
