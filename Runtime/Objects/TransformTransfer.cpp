// The serialized forms of Transform and RectTransform for every visitor.
#include <type_traits>

#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/RectTransform.h"
#include "Runtime/Objects/TransferredReference.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
constexpr TransferMetaFlags kChildrenMetaFlags = 0x41;
constexpr TransferMetaFlags kFatherMetaFlags = 0x1;

} // namespace

struct TransformTransfers
{
    template<class V> static void TransferLocalValues(Transform& t, V& transfer)
    {
        transfer.Transfer(t.m_LocalRotation, "m_LocalRotation", kTransferAsCompoundValue);
        transfer.Transfer(t.m_LocalPosition, "m_LocalPosition", kTransferAsCompoundValue);
        transfer.Transfer(t.m_LocalScale, "m_LocalScale", kTransferAsCompoundValue);
    }

    static void StoredChildren(const Transform& t, dynamic_array<PPtr<Transform>>& stored)
    {
        stored.reserve(t.m_Children.size());
        for (Transform* child : t.m_Children)
            stored.push_back(PPtr<Transform>(child));
    }

    static void ChildrenFromStored(Transform& t, const dynamic_array<PPtr<Transform>>& stored,
                                   const TransferVisitor& transfer)
    {
        t.m_Children.clear();
        if (!t.m_Children.reserve(stored.size()))
            return;
        for (const PPtr<Transform>& entry : stored)
            t.m_Children.push_back(ResolveTransferredReferenceAs<Transform>(entry.GetInstanceID(), transfer));
    }

    template<class V> static void TransferLinks(Transform& t, V& transfer)
    {
        if (transfer.HasFlag(kTransferInMemory))
            return;
        dynamic_array<PPtr<Transform>> stored(kMemTempAlloc);
        StoredChildren(t, stored);
        PPtr<Transform> father(t.m_Father);
        transfer.Transfer(stored, "m_Children", kChildrenMetaFlags);
        if constexpr (std::is_same_v<V, SafeReadTransfer>)
        {
            if (transfer.DidReadLastProperty())
                ChildrenFromStored(t, stored, transfer);
        }
        else if constexpr (std::is_same_v<V, BinaryReadTransfer>)
        {
            ChildrenFromStored(t, stored, transfer);
        }
        transfer.Transfer(father, "m_Father", kFatherMetaFlags);
        if constexpr (std::is_same_v<V, SafeReadTransfer>)
        {
            if (transfer.DidReadLastProperty())
                t.m_Father = ResolveTransferredReferenceAs<Transform>(father.GetInstanceID(), transfer);
        }
        else if constexpr (std::is_same_v<V, BinaryReadTransfer>)
        {
            t.m_Father = ResolveTransferredReferenceAs<Transform>(father.GetInstanceID(), transfer);
        }
    }

    static void Remap(Transform& t, PPtrRemapTransfer& transfer)
    {
        if (transfer.HasFlag(kTransferInMemory))
            return;
        transfer.PushMetaFlags(kChildrenMetaFlags);
        for (Transform*& child : t.m_Children)
        {
            InstanceID id = child != nullptr ? child->GetInstanceID() : 0;
            transfer.TransferInstanceID(id);
            if (transfer.IsWritingBack())
                child = ResolveTransferredReferenceAs<Transform>(id, transfer);
        }
        transfer.PopMetaFlags();
        transfer.PushMetaFlags(kFatherMetaFlags);
        InstanceID id = t.m_Father != nullptr ? t.m_Father->GetInstanceID() : 0;
        transfer.TransferInstanceID(id);
        if (transfer.IsWritingBack())
            t.m_Father = ResolveTransferredReferenceAs<Transform>(id, transfer);
        transfer.PopMetaFlags();
    }

    template<class V> static void TransferRect(RectTransform& r, V& transfer)
    {
        transfer.Transfer(r.m_AnchorMin, "m_AnchorMin", kTransferAsCompoundValue);
        transfer.Transfer(r.m_AnchorMax, "m_AnchorMax", kTransferAsCompoundValue);
        transfer.Transfer(r.m_AnchoredPosition, "m_AnchoredPosition", kTransferAsCompoundValue);
        transfer.Transfer(r.m_SizeDelta, "m_SizeDelta", kTransferAsCompoundValue);
        transfer.Transfer(r.m_Pivot, "m_Pivot", kTransferAsCompoundValue);
    }
    static void MarkRectDirty(RectTransform& r) { r.m_RectDirty = true; }
};

void Transform::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    if (m_Hierarchy != nullptr)
        CopyHierarchyToSerialized();
    TransformTransfers::TransferLocalValues(*this, transfer);
    TransformTransfers::TransferLinks(*this, transfer);
}

void Transform::VirtualTransfer(BinaryReadTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    TransformTransfers::TransferLocalValues(*this, transfer);
    TransformTransfers::TransferLinks(*this, transfer);
}

void Transform::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    TransformTransfers::Remap(*this, transfer);
}

void Transform::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    TransformTransfers::TransferLocalValues(*this, transfer);
    TransformTransfers::TransferLinks(*this, transfer);
}

void Transform::VirtualTransfer(SafeReadTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    TransformTransfers::TransferLocalValues(*this, transfer);
    TransformTransfers::TransferLinks(*this, transfer);
}

void RectTransform::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    Transform::VirtualTransfer(transfer);
    TransformTransfers::TransferRect(*this, transfer);
}

void RectTransform::VirtualTransfer(BinaryReadTransfer& transfer)
{
    Transform::VirtualTransfer(transfer);
    TransformTransfers::TransferRect(*this, transfer);
    TransformTransfers::MarkRectDirty(*this);
}

void RectTransform::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    Transform::VirtualTransfer(transfer);
    TransformTransfers::TransferRect(*this, transfer);
}

void RectTransform::VirtualTransfer(SafeReadTransfer& transfer)
{
    Transform::VirtualTransfer(transfer);
    TransformTransfers::TransferRect(*this, transfer);
    TransformTransfers::MarkRectDirty(*this);
}
