#pragma once
// Visits only the object references of an object: each instance ID goes to a
// remapping function with the combined meta flags of the field that holds it;
// in write-back mode the answer replaces the reference.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Serialization/StreamingInfo.h"
#include "Runtime/Serialization/TransferTraits.h"
#include "Runtime/Serialization/TransferVisitor.h"

// What a remap pass asks about each reference it visits.
class ReferenceRemapper
{
public:
    virtual ~ReferenceRemapper() = default;
    virtual int32_t Remap(int32_t instanceID, TransferMetaFlags metaFlags) = 0;
};

class PPtrRemapTransfer : public TransferVisitor
{
public:
    PPtrRemapTransfer(uint32_t flags, bool writeBack);

    void SetRemapper(ReferenceRemapper* remapper) { m_Remapper = remapper; }
    ReferenceRemapper* GetRemapper() const { return m_Remapper; }
    bool IsWritingBack() const { return m_WriteBack; }

    void PushMetaFlags(TransferMetaFlags flags);
    void PopMetaFlags();
    void AddMetaFlags(TransferMetaFlags flags);
    TransferMetaFlags GetMetaFlags() const { return m_CurrentMetaFlags; }

    // One reference: through the remapper; stored back in write-back mode.
    void TransferInstanceID(int32_t& instanceID)
    {
        if (m_Remapper == nullptr)
            return;
        const int32_t remapped = m_Remapper->Remap(instanceID, m_CurrentMetaFlags);
        if (m_WriteBack)
            instanceID = remapped;
    }

    // The named form: references are remapped under the field's meta flags,
    // structures and arrays are walked, everything else is passed over.
    template<class T> void TransferContainer(T& data, const char* name, const char*, TransferMetaFlags metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T> void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = 0)
    {
        (void)name;
        if constexpr (TransferScalar<T> || IsTransferString<T> || std::is_same_v<T, StreamingInfo>)
        {
            (void)data;
            (void)metaFlags;
        }
        else if constexpr (IsDynamicArrayType<T>::value)
        {
            using Element = typename IsDynamicArrayType<T>::Element;
            if constexpr (TransferScalar<Element> || IsTransferString<Element>)
                return;
            if (metaFlags != 0)
                PushMetaFlags(metaFlags);
            for (Element& element : data)
                Transfer(element, "data");
            if (metaFlags != 0)
                PopMetaFlags();
        }
        else if constexpr (TransferPPtr<T>)
        {
            if (metaFlags != 0)
                PushMetaFlags(metaFlags);
            int32_t id = data.GetInstanceID();
            TransferInstanceID(id);
            if (m_WriteBack)
                data.SetInstanceID(id);
            if (metaFlags != 0)
                PopMetaFlags();
        }
        else
        {
            static_assert(TransferStructure<T, PPtrRemapTransfer>, "the field's type has no transfer function");
            if (metaFlags != 0)
                PushMetaFlags(metaFlags);
            data.Transfer(*this);
            if (metaFlags != 0)
                PopMetaFlags();
        }
    }

    void Align() {}
    void TransferTypelessDataSize(int32_t*, const char*, TransferMetaFlags) {}
    void TransferTypelessData(uint32_t, void*, TransferMetaFlags) {}
    void TransferStreamingInfo(int32_t, const char*, StreamingInfo*, void*, uint32_t) {}

private:
    ReferenceRemapper* m_Remapper = nullptr;
    dynamic_array<TransferMetaFlags> m_MetaFlagStack;
    TransferMetaFlags m_CurrentMetaFlags = 0;
    bool m_WriteBack;
};
