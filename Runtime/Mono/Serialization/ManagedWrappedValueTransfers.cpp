#include "Runtime/Mono/Serialization/ManagedWrappedValueTransfers.h"

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/Serialization/ManagedValueTransfers.h"
#include "Runtime/Mono/Serialization/ManagedWrappedValues.h"
#include "Runtime/Mono/Serialization/TransferRegistries.h"

namespace
{
void DescribeLeaf(TypeTreeBuildTransfer& visitor, const char* name, const char* typeName, int32_t size,
                  TransferMetaFlags metaFlags)
{
    visitor.BeginField(name, typeName, nullptr, metaFlags);
    visitor.SetByteSize(size);
    visitor.EndField();
}

struct CurveTraits
{
    using Value = AnimationCurve;
    static const char* TypeName() { return "AnimationCurve"; }
    // The count, no keys, the three ints.
    static constexpr uint64_t kMinimumStreamSize = 16;
    static constexpr bool kHasReferences = false;

    static void Describe(TypeTreeBuildTransfer& visitor, Value&)
    {
        visitor.SetVersion(2);
        visitor.BeginField("m_Curve", "vector", nullptr, kHideInEditorMask);
        visitor.BeginArray("Array", "Array", nullptr, 0);
        visitor.BeginField("data", "Keyframe", nullptr, 0);
        visitor.SetVersion(2);
        for (const char* name : {"time", "value", "inSlope", "outSlope"})
            DescribeLeaf(visitor, name, "float", 4, 0);
        visitor.EndField();
        visitor.EndArray();
        visitor.Align();
        visitor.EndField();
        for (const char* name : {"m_PreInfinity", "m_PostInfinity", "m_RotationOrder"})
            DescribeLeaf(visitor, name, "int", 4, kHideInEditorMask);
    }
    static void SafeReadBody(SafeReadTransfer& visitor, Value& curve)
    {
        visitor.SetVersion(2);
        curve.Transfer(visitor);
    }
    template<class V> static bool ReadBody(V& visitor, Value& curve)
    {
        const int32_t count = visitor.ReadCount(sizeof(Keyframe));
        if (visitor.GetCachedReader().IsOutOfBounds())
            return false;
        AnimationCurve::KeyArray& keys = curve.GetKeys();
        ResizeTransferArray(keys, static_cast<size_t>(count));
        if (keys.size() != static_cast<size_t>(count))
            return false;
        if constexpr (kSwappingReader<V>)
        {
            for (Keyframe& key : keys)
            {
                visitor.TransferBasicData(key.time);
                visitor.TransferBasicData(key.value);
                visitor.TransferBasicData(key.inSlope);
                visitor.TransferBasicData(key.outSlope);
            }
        }
        else if (count > 0)
        {
            visitor.GetCachedReader().ReadDirect(keys.data(), static_cast<uint64_t>(count) * sizeof(Keyframe));
        }
        visitor.Align();
        int32_t pre = 0;
        int32_t post = 0;
        int32_t order = 0;
        visitor.TransferBasicData(pre);
        visitor.TransferBasicData(post);
        visitor.TransferBasicData(order);
        curve.SetPreInfinityInternal(pre);
        curve.SetPostInfinityInternal(post);
        curve.SetRotationOrder(order);
        curve.InvalidateCache();
        return true;
    }
    static void WriteBody(BinaryWriteTransfer& visitor, Value& curve) { curve.Transfer(visitor); }
    static void RemapReferences(PPtrRemapTransfer&, Value&) {}
    static void AfterRead(ManagedObjectRef) {}
};

struct GradientTraits
{
    using Value = Gradient;
    static const char* TypeName() { return "Gradient"; }
    // 8 keys of 16 bytes, 16 times of 2, the mode, two counts, padding.
    static constexpr uint64_t kMinimumStreamSize = 168;
    static constexpr bool kHasReferences = false;

    static void Describe(TypeTreeBuildTransfer& visitor, Value&)
    {
        static const char* const kKeys[] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimes[] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                  "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimes[] = {"atime0", "atime1", "atime2", "atime3",
                                                  "atime4", "atime5", "atime6", "atime7"};
        visitor.SetVersion(2);
        for (const char* key : kKeys)
        {
            visitor.BeginField(key, "ColorRGBA", nullptr, kHideInEditorMask | kTransferAsCompoundValue);
            for (const char* name : {"r", "g", "b", "a"})
                DescribeLeaf(visitor, name, "float", 4, kHideInEditorMask);
            visitor.EndField();
        }
        for (const char* name : kColorTimes)
            DescribeLeaf(visitor, name, "UInt16", 2, kHideInEditorMask);
        for (const char* name : kAlphaTimes)
            DescribeLeaf(visitor, name, "UInt16", 2, kHideInEditorMask);
        DescribeLeaf(visitor, "m_Mode", "int", 4, kHideInEditorMask);
        DescribeLeaf(visitor, "m_NumColorKeys", "UInt8", 1, kHideInEditorMask);
        DescribeLeaf(visitor, "m_NumAlphaKeys", "UInt8", 1, kHideInEditorMask);
        visitor.Align();
    }
    static void SafeReadBody(SafeReadTransfer& visitor, Value& gradient)
    {
        gradient.Transfer(visitor);
        EnsureTwoKeys(gradient);
    }
    template<class V> static bool ReadBody(V& visitor, Value& gradient)
    {
        gradient.Transfer(visitor);
        EnsureTwoKeys(gradient);
        return true;
    }
    static void WriteBody(BinaryWriteTransfer& visitor, Value& gradient) { gradient.Transfer(visitor); }
    static void RemapReferences(PPtrRemapTransfer&, Value&) {}
    static void AfterRead(ManagedObjectRef) {}

    static void EnsureTwoKeys(Value& gradient)
    {
        gradient.EnsureTwoColorKeys();
        gradient.EnsureTwoAlphaKeys();
    }
};

struct RectOffsetTraits
{
    using Value = RectOffset;
    static const char* TypeName() { return "RectOffset"; }
    static constexpr uint64_t kMinimumStreamSize = 16;
    static constexpr bool kHasReferences = false;

    static void Describe(TypeTreeBuildTransfer& visitor, Value&)
    {
        for (const char* name : {"m_Left", "m_Right", "m_Top", "m_Bottom"})
            DescribeLeaf(visitor, name, "int", 4, 0);
    }
    static void SafeReadBody(SafeReadTransfer& visitor, Value& offset) { offset.Transfer(visitor); }
    template<class V> static bool ReadBody(V& visitor, Value& offset)
    {
        offset.Transfer(visitor);
        return true;
    }
    static void WriteBody(BinaryWriteTransfer& visitor, Value& offset) { offset.Transfer(visitor); }
    static void RemapReferences(PPtrRemapTransfer&, Value&) {}
    static void AfterRead(ManagedObjectRef) {}
};
} // namespace

bool IsWrappedValueRow(int32_t row)
{
    return row == kRowAnimationCurve || row == kRowGradient || row == kRowRectOffset;
}

CommandTransferFunction GetWrappedValueTransfer(uint8_t kind, int32_t row)
{
    switch (row)
    {
    case kRowAnimationCurve: return wrapped_values::SingleTransfer<CurveTraits>(kind);
    case kRowGradient: return wrapped_values::SingleTransfer<GradientTraits>(kind);
    case kRowRectOffset: return wrapped_values::SingleTransfer<RectOffsetTraits>(kind);
    default: return nullptr;
    }
}

ElementArrayTransferFunction GetWrappedValueArrayTransfer(uint8_t kind, int32_t row)
{
    switch (row)
    {
    case kRowAnimationCurve: return wrapped_values::ArrayTransfer<CurveTraits>(kind);
    case kRowGradient: return wrapped_values::ArrayTransfer<GradientTraits>(kind);
    case kRowRectOffset: return wrapped_values::ArrayTransfer<RectOffsetTraits>(kind);
    default: return nullptr;
    }
}

void InvokeGUIStyleAfterDeserialize(MonoClass* styleClass, ManagedObjectRef style)
{
    if (style == nullptr || styleClass == nullptr)
        return;
    MonoMethod* method = QueryManagedMethod(styleClass, "InternalOnAfterDeserialize", -1, kManagedMethodInstanceOnly);
    if (method == nullptr)
        return;
    ManagedCall call;
    call.InitForObject(style, method);
    call.InvokeNoResult();
}
