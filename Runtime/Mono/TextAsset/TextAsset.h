#pragma once
// A named object holding text, stored as "m_Script". The text may hold zero
// bytes: it is kept with its length.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/NamedObject.h"

inline constexpr int32_t kTextAssetClassID = 49;

class TextAsset : public NamedObject
{
public:
    TextAsset(MemoryLabel label, ObjectCreationMode mode);
    ~TextAsset() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    const EngineString& GetScript() const { return m_Script; }
    void SetScript(const char* text, size_t length);

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

private:
    EngineString m_Script;
};

// The class registration (persistent type 49, module "Core").
void RegisterTextAssetClass();
