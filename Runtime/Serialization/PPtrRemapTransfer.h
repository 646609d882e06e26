#pragma once
// Visits every object reference of an object: each instance ID goes through
// the remap function object, and in read-back mode the answer replaces it.
#include <cstdint>

#include "Runtime/Serialization/TransferVisitor.h"

class InstanceIDRemapFunctor
{
public:
    virtual ~InstanceIDRemapFunctor() = default;
    virtual int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags metaFlags) = 0;
};

class PPtrRemapTransfer : public TransferVisitor
{
public:
    PPtrRemapTransfer(InstanceIDRemapFunctor& remap, bool readBack, uint32_t flags)
        : TransferVisitor(flags), m_Remap(remap), m_ReadBack(readBack)
    {
    }

    void TransferInstanceID(int32_t& instanceID)
    {
        const int32_t remapped = m_Remap.GenerateInstanceID(instanceID, GetMetaFlags());
        if (m_ReadBack)
            instanceID = remapped;
    }
    bool IsReadingBack() const { return m_ReadBack; }

private:
    InstanceIDRemapFunctor& m_Remap;
    bool m_ReadBack;
};
