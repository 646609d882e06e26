#include "Runtime/Objects/TransferredReference.h"

#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Serialization/TransferVisitor.h"

Object* ResolveTransferredReference(InstanceID id, const TransferVisitor& transfer)
{
    if (id == 0)
        return nullptr;
    // The store reads objects in load mode on either thread: a dereference
    // there must take the loading thread's road, which produces the target
    // pending instead of recursing into a second read.
    if (transfer.HasFlag(kReadWriteFromSerializedFile))
        return InstanceIDToObject(id, transfer.HasFlag(kSerializedFileLoadMode));
    return FindInObjectRegistry(id);
}
