#pragma once
// The object that a reference read or remapped by a transfer names. One
// rule for every class: a reference read from a stored file goes through
// the store's lookup, on the loading thread's road when the pass runs in
// load mode; instance IDs of a copy in memory never load anything.
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectTypes.h"

class TransferVisitor;

Object* ResolveTransferredReference(InstanceID id, const TransferVisitor& transfer);

// Null for a reference to an object that is not a T.
template<class T> T* ResolveTransferredReferenceAs(InstanceID id, const TransferVisitor& transfer)
{
    Object* object = ResolveTransferredReference(id, transfer);
    return object != nullptr && object->IsDerivedFrom(T::GetClassType()) ? static_cast<T*>(object) : nullptr;
}
