// Fields of the engine classes that wrap a native value (AnimationCurve,
// Gradient, RectOffset), single and in collections, over the real runtime
// and the scripts of Tests/Runtime/Mono/Managed/SerializationScripts.
#include <algorithm>
#include <cstring>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Mono/Serialization/ManagedCommandBuilder.h"
#include "Tests/Runtime/Core/AllocationFailure.h"
#include "Tests/Runtime/Mono/Serialization/Process/SerializationProcessWorld.h"
#include "Tests/Runtime/Mono/Serialization/Process/StoredBytesBuilder.h"

namespace
{
using orvix::test::SerializationProcessTest;
using Bytes = std::vector<uint8_t>;

struct Stream : orvix::test::StoredBytesBuilder<Stream>
{
    Stream& Curve(std::initializer_list<Keyframe> keys, int32_t pre, int32_t post, int32_t order)
    {
        Int(static_cast<int32_t>(keys.size()));
        for (const Keyframe& key : keys)
            Float(key.time).Float(key.value).Float(key.inSlope).Float(key.outSlope);
        return Align().Int(pre).Int(post).Int(order);
    }
    Stream& DefaultGradient()
    {
        for (int i = 0; i < 8; ++i)
        {
            const float v = i < 2 ? 1.0f : 0.0f;
            Float(v).Float(v).Float(v).Float(v);
        }
        for (int times = 0; times < 2; ++times)
            for (int i = 0; i < 8; ++i)
                Short(i == 1 ? 65535 : 0);
        return Int(0).Byte(2).Byte(2).Align();
    }
    Stream& Offset(int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        return Int(left).Int(right).Int(top).Int(bottom);
    }
};

template<class T> T* Native(ManagedObjectRef wrapper)
{
    return static_cast<T*>(GetNativeObjectPointer(wrapper));
}

std::vector<ManagedObjectRef> Elements(ScriptingArray* array)
{
    std::vector<ManagedObjectRef> elements;
    for (int32_t i = 0; array != nullptr && i < GetManagedArrayLength(array); ++i)
    {
        ManagedObjectRef element;
        std::memcpy(&element, ManagedArrayElementAddress(array, i, sizeof(void*)), sizeof element);
        elements.push_back(element);
    }
    return elements;
}

// A stored curve of an older layout: no rotation order.
struct CurveWithoutRotationOrder
{
    dynamic_array<Keyframe> keys{kMemTempAlloc};
    int32_t pre = 0;
    int32_t post = 0;
    static const char* GetTypeString() { return "AnimationCurve"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(keys, "m_Curve");
        transfer.Align();
        transfer.Transfer(pre, "m_PreInfinity");
        transfer.Transfer(post, "m_PostInfinity");
    }
};

// A stored gradient of version 1: byte colours.
struct GradientVersion1
{
    ColorRGBA8 keys[8];
    uint16_t colorTimes[8] = {};
    uint16_t alphaTimes[8] = {};
    int32_t mode = 0;
    uint8_t colorCount = 0;
    uint8_t alphaCount = 0;
    static const char* GetTypeString() { return "Gradient"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        static const char* const kKeys[] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColor[] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                             "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlpha[] = {"atime0", "atime1", "atime2", "atime3",
                                             "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < 8; ++i)
            transfer.Transfer(keys[i], kKeys[i]);
        for (int i = 0; i < 8; ++i)
            transfer.Transfer(colorTimes[i], kColor[i]);
        for (int i = 0; i < 8; ++i)
            transfer.Transfer(alphaTimes[i], kAlpha[i]);
        transfer.Transfer(mode, "m_Mode");
        transfer.Transfer(colorCount, "m_NumColorKeys");
        transfer.Transfer(alphaCount, "m_NumAlphaKeys");
        transfer.Align();
    }
};

class ManagedWrappedValueProcessTest : public SerializationProcessTest
{
protected:
    static ManagedObjectRef NewWrapper(const char* name)
    {
        return NewManagedObjectWithConstructor(
            reinterpret_cast<MonoClass*>(FindClassInLoadedImages("OrvixEngine", name)));
    }
    static ScriptingArray* NewWrapperArray(const char* name, int32_t length, bool filled)
    {
        auto* klass = reinterpret_cast<ScriptingClass*>(FindClassInLoadedImages("OrvixEngine", name));
        ScriptingArray* array = NewManagedArray(klass, sizeof(void*), length);
        for (int32_t i = 0; filled && i < length; ++i)
            StoreManagedReference(ManagedArrayElementAddress(array, i, sizeof(void*)), NewWrapper(name));
        return array;
    }

    // head, a stored curve field written by the given native value, tail.
    template<class Value> static void StoredField(TypeTree& tree, Bytes& stored, const char* name, Value& value)
    {
        {
            TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
            builder.BeginField("Base", "MonoBehaviour", nullptr, 0);
            int32_t head = 0;
            builder.Transfer(head, "head");
            builder.Transfer(value, name);
            builder.Transfer(head, "tail");
            builder.EndField();
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter memory(bytes);
        BinaryWriteTransfer writer(0);
        writer.GetCachedWriter().InitWrite(memory);
        int32_t head = 5;
        int32_t tail = 6;
        writer.Transfer(head, "head");
        writer.Transfer(value, name);
        writer.Transfer(tail, "tail");
        writer.GetCachedWriter().CompleteWriting();
        stored.assign(bytes.begin(), bytes.end());
    }

    static void SafeRead(ManagedObjectRef object, const TypeTree& tree, const Bytes& stored)
    {
        orvix::test::SafeReadManagedFields(object, tree, stored);
    }

    // The whole stream of a WrappedValueFields object.
    static Bytes FieldsStream(bool swap, const Stream& curve, const Stream& gradient, const Stream& offset,
                              const Stream& curves, const Stream& gradients, const Stream& offsets)
    {
        Stream stream;
        stream.swap = swap;
        stream.Int(1);
        for (const Stream* part : {&curve, &gradient, &offset, &curves, &gradients, &offsets})
            stream.bytes.insert(stream.bytes.end(), part->bytes.begin(), part->bytes.end());
        return stream.Int(9).bytes;
    }
};

TEST_F(ManagedWrappedValueProcessTest, NullFieldsAreWrittenAsTheirConstructorsValuesAndStayNull)
{
    ManagedObjectRef script = NewScript("WrappedValueFields");
    Set<int32_t>(script, "head", 1);
    Set<int32_t>(script, "tail", 9);
    const Bytes written = Write(script);

    Stream gradient;
    gradient.DefaultGradient();
    // 166 bytes of values and 2 of padding.
    EXPECT_EQ(gradient.bytes.size(), 168u);
    const Bytes expected = FieldsStream(false, Stream().Curve({}, 2, 2, 4), gradient, Stream().Offset(0, 0, 0, 0),
                                        Stream().Int(0), Stream().Int(0), Stream().Int(0));
    EXPECT_EQ(written, expected);
    for (const char* field : {"curve", "gradient", "offset", "curves", "gradients", "offsets"})
        EXPECT_EQ(Get<void*>(script, field), nullptr) << field;
}

TEST_F(ManagedWrappedValueProcessTest, BothByteOrdersReadTheValuesIntoNewWrappersThatWriteTheSameBytes)
{
    struct Case
    {
        bool swapped;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.swapped);
        auto part = [&] {
            Stream s;
            s.swap = c.swapped;
            return s;
        };
        Stream gradient = part();
        for (int i = 0; i < 8; ++i)
            gradient.Float(0.1f * float(i)).Float(0.5f).Float(0.25f).Float(1.0f);
        for (int i = 0; i < 8; ++i)
            gradient.Short(static_cast<uint16_t>(1000 * i));
        for (int i = 0; i < 8; ++i)
            gradient.Short(static_cast<uint16_t>(2000 * i));
        gradient.Int(1).Byte(3).Byte(4).Align();
        const Bytes stored = FieldsStream(
            c.swapped, part().Curve({{0.0f, 1.0f, 0.5f, 0.25f}, {2.0f, 3.0f, 0.0f, -1.0f}}, 1, 0, 3), gradient,
            part().Offset(1, -2, 3, 4),
            part().Int(2).Curve({}, 2, 2, 4).Curve({{1.0f, 1.0f, 1.0f, 1.0f}}, 0, 1, 2).Align(),
            part().Int(1).DefaultGradient().Align(), part().Int(1).Offset(7, 8, 9, 10).Align());

        ManagedObjectRef script = NewScript("WrappedValueFields");
        const bool ok = c.swapped ? Read<SwappedBinaryReadTransfer>(script, stored) : Read(script, stored);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Get<int32_t>(script, "tail"), 9);
        const AnimationCurve* curve = Native<AnimationCurve>(Get<ManagedObjectRef>(script, "curve"));
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->GetKeyCount(), 2);
        EXPECT_EQ(curve->GetKey(1).time, 2.0f);
        EXPECT_EQ(curve->GetKey(1).outSlope, -1.0f);
        EXPECT_EQ(curve->GetPreInfinityInternal(), 1);
        EXPECT_EQ(curve->GetPostInfinityInternal(), 0);
        EXPECT_EQ(curve->GetRotationOrder(), 3);
        const Gradient* read = Native<Gradient>(Get<ManagedObjectRef>(script, "gradient"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetKey(3).r, 0.1f * 3.0f);
        EXPECT_EQ(read->GetColorTime(7), 7000);
        EXPECT_EQ(read->GetAlphaTime(7), 14000);
        EXPECT_EQ(read->GetMode(), 1);
        EXPECT_EQ(read->GetNumColorKeys(), 3);
        EXPECT_EQ(read->GetNumAlphaKeys(), 4);
        const RectOffset* offset = Native<RectOffset>(Get<ManagedObjectRef>(script, "offset"));
        ASSERT_NE(offset, nullptr);
        EXPECT_EQ(offset->m_Right, -2);
        EXPECT_EQ(offset->m_Bottom, 4);
        const std::vector<ManagedObjectRef> curves = Elements(Get<ScriptingArray*>(script, "curves"));
        ASSERT_EQ(curves.size(), 2u);
        EXPECT_EQ(Native<AnimationCurve>(curves[0])->GetKeyCount(), 0);
        EXPECT_EQ(Native<AnimationCurve>(curves[1])->GetRotationOrder(), 2);
        const std::vector<ManagedObjectRef> offsets = Elements(Get<ScriptingArray*>(script, "offsets"));
        ASSERT_EQ(offsets.size(), 1u);
        EXPECT_EQ(Native<RectOffset>(offsets[0])->m_Top, 9);
        EXPECT_NE(Get<void*>(script, "gradients"), nullptr);

        // Written back in native order, the stored values come out unchanged.
        if (!c.swapped)
        {
            EXPECT_EQ(Write(script), stored);
        }
    }
}

TEST_F(ManagedWrappedValueProcessTest, ReadArraysKeepAnArrayOfEqualCountAndItsWrappersElseMakeNewOnes)
{
    struct Case
    {
        int32_t existing;
        bool filled;
        int32_t stored;
        bool keepsArray;
    } cases[] = {{5, true, 3, false}, {5, true, 5, true}, {5, false, 5, true}, {0, false, 2, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.existing << (c.filled ? " filled " : " empty ") << c.stored);
        ManagedObjectRef script = NewScript("WrappedValueFields");
        ScriptingArray* before = c.existing > 0 ? NewWrapperArray("AnimationCurve", c.existing, c.filled) : nullptr;
        SetReference(script, "curves", before);
        const std::vector<ManagedObjectRef> oldElements = Elements(before);
        Stream curves;
        curves.Int(c.stored);
        for (int32_t i = 0; i < c.stored; ++i)
            curves.Curve({{float(i), 0.0f, 0.0f, 0.0f}}, 2, 2, i);
        Stream gradient;
        gradient.DefaultGradient();
        ASSERT_TRUE(Read(script, FieldsStream(false, Stream().Curve({}, 2, 2, 4), gradient, Stream().Offset(0, 0, 0, 0),
                                              curves.Align(), Stream().Int(0), Stream().Int(0))));
        ScriptingArray* after = Get<ScriptingArray*>(script, "curves");
        EXPECT_EQ(after == before, c.keepsArray);
        const std::vector<ManagedObjectRef> elements = Elements(after);
        ASSERT_EQ(elements.size(), static_cast<size_t>(c.stored));
        for (int32_t i = 0; i < c.stored; ++i)
        {
            ASSERT_NE(Native<AnimationCurve>(elements[i]), nullptr) << i;
            EXPECT_EQ(Native<AnimationCurve>(elements[i])->GetRotationOrder(), i);
            EXPECT_EQ(Native<AnimationCurve>(elements[i])->GetKey(0).time, float(i));
            if (c.keepsArray && c.filled)
            {
                EXPECT_EQ(elements[i], oldElements[i]) << i;
            }
        }
        if (c.existing > 0 && !c.keepsArray)
        {
            for (ManagedObjectRef old : oldElements)
                EXPECT_EQ(Native<AnimationCurve>(old)->GetKeyCount(), 0);
        }
    }
}

TEST_F(ManagedWrappedValueProcessTest, WritingAnArrayWithNullElementsWritesDefaultsForThem)
{
    ManagedObjectRef script = NewScript("WrappedValueFields");
    ScriptingArray* offsets = NewWrapperArray("RectOffset", 3, false);
    ManagedObjectRef middle = NewWrapper("RectOffset");
    *Native<RectOffset>(middle) = RectOffset{1, 2, 3, 4};
    StoreManagedReference(ManagedArrayElementAddress(offsets, 1, sizeof(void*)), middle);
    SetReference(script, "offsets", offsets);
    Set<int32_t>(script, "head", 1);
    Set<int32_t>(script, "tail", 9);
    Stream gradient;
    gradient.DefaultGradient();
    EXPECT_EQ(Write(script),
              FieldsStream(false, Stream().Curve({}, 2, 2, 4), gradient, Stream().Offset(0, 0, 0, 0), Stream().Int(0),
                           Stream().Int(0),
                           Stream().Int(3).Offset(0, 0, 0, 0).Offset(1, 2, 3, 4).Offset(0, 0, 0, 0)));
    EXPECT_EQ(Elements(offsets)[0], nullptr);
}

TEST_F(ManagedWrappedValueProcessTest, SafeReadOfACurveWithoutRotationOrderGivesFourAndLeavesAbsentFields)
{
    ManagedObjectRef script = NewScript("WrappedValueFields");
    ManagedObjectRef offset = NewWrapper("RectOffset");
    *Native<RectOffset>(offset) = RectOffset{4, 3, 2, 1};
    SetReference(script, "offset", offset);

    CurveWithoutRotationOrder stored;
    Keyframe key(0.5f, 2.0f, 0.0f, 1.0f);
    stored.keys.push_back(key);
    stored.pre = 0;
    stored.post = 1;
    TypeTree tree;
    Bytes bytes;
    StoredField(tree, bytes, "curve", stored);
    SafeRead(script, tree, bytes);

    EXPECT_EQ(Get<int32_t>(script, "head"), 5);
    EXPECT_EQ(Get<int32_t>(script, "tail"), 6);
    const AnimationCurve* curve = Native<AnimationCurve>(Get<ManagedObjectRef>(script, "curve"));
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->GetKeyCount(), 1);
    EXPECT_EQ(curve->GetKey(0).value, 2.0f);
    EXPECT_EQ(curve->GetPreInfinityInternal(), 0);
    EXPECT_EQ(curve->GetPostInfinityInternal(), 1);
    EXPECT_EQ(curve->GetRotationOrder(), 4);
    // Absent from the stored data: a null field stays null, a wrapper untouched.
    EXPECT_EQ(Get<void*>(script, "gradient"), nullptr);
    EXPECT_EQ(Get<void*>(script, "curves"), nullptr);
    EXPECT_EQ(Get<ManagedObjectRef>(script, "offset"), offset);
    EXPECT_EQ(Native<RectOffset>(offset)->m_Left, 4);
}

TEST_F(ManagedWrappedValueProcessTest, SafeReadOfAVersion1GradientTurnsByteColoursIntoFloatsAndWidensOneKey)
{
    GradientVersion1 stored;
    stored.keys[0] = ColorRGBA8(255, 0, 0, 255);
    stored.keys[1] = ColorRGBA8(0, 255, 0, 51);
    stored.colorTimes[0] = 100;
    stored.alphaTimes[1] = 65535;
    stored.colorCount = 1;
    stored.alphaCount = 2;
    TypeTree tree;
    Bytes bytes;
    StoredField(tree, bytes, "gradient", stored);
    ManagedObjectRef script = NewScript("WrappedValueFields");
    SafeRead(script, tree, bytes);

    const Gradient* gradient = Native<Gradient>(Get<ManagedObjectRef>(script, "gradient"));
    ASSERT_NE(gradient, nullptr);
    const ColorRGBA& first = gradient->GetKey(0);
    EXPECT_EQ(first.r, 1.0f);
    EXPECT_EQ(first.g, 0.0f);
    EXPECT_EQ(first.b, 0.0f);
    EXPECT_EQ(first.a, 1.0f);
    // One colour key becomes two of the same colour over the whole range;
    // the second key's alpha is its own.
    EXPECT_EQ(gradient->GetNumColorKeys(), 2);
    EXPECT_EQ(gradient->GetKey(1).r, 1.0f);
    EXPECT_EQ(gradient->GetKey(1).g, 0.0f);
    EXPECT_FLOAT_EQ(gradient->GetKey(1).a, 0.2f);
    EXPECT_EQ(gradient->GetColorTime(0), 0);
    EXPECT_EQ(gradient->GetColorTime(1), 65535);
    EXPECT_EQ(gradient->GetNumAlphaKeys(), 2);
    EXPECT_EQ(Get<int32_t>(script, "tail"), 6);
}

TEST_F(ManagedWrappedValueProcessTest, TheClassesOwnLayoutIsReadBackWholeBySafeRead)
{
    ManagedObjectRef source = NewScript("WrappedValueFields");
    Set<int32_t>(source, "head", 1);
    Set<int32_t>(source, "tail", 9);
    Stream gradient;
    for (int i = 0; i < 8; ++i)
        gradient.Float(0.5f).Float(0.25f).Float(float(i)).Float(1.0f);
    for (int i = 0; i < 16; ++i)
        gradient.Short(static_cast<uint16_t>(i * 3));
    gradient.Int(0).Byte(5).Byte(6).Align();
    const Bytes stored =
        FieldsStream(false, Stream().Curve({{1.0f, 2.0f, 3.0f, 4.0f}}, 0, 1, 2), gradient, Stream().Offset(1, 2, 3, 4),
                     Stream().Int(1).Curve({{5.0f, 6.0f, 7.0f, 8.0f}}, 1, 1, 1).Align(),
                     Stream().Int(2).Raw(gradient).Raw(gradient).Align(),
                     Stream().Int(2).Offset(5, 6, 7, 8).Offset(9, 10, 11, 12).Align());
    ASSERT_TRUE(Read(source, stored));
    TypeTree own;
    BuildTree(own, ScriptClass("WrappedValueFields"));
    ManagedObjectRef copy = NewScript("WrappedValueFields");
    SafeRead(copy, own, stored);
    EXPECT_EQ(Write(copy), stored);
}

TEST_F(ManagedWrappedValueProcessTest, EachFieldIsANodeOfTheNativeTypeWithItsLayout)
{
    TypeTree tree;
    BuildTree(tree, ScriptClass("WrappedValueFields"));
    struct Case
    {
        const char* path;
        const char* type;
        int32_t size;
        int16_t version;
        uint32_t metaFlags;
    } cases[] = {
        {"curve", "AnimationCurve", -1, 2, 0},
        {"curve.m_Curve", "vector", -1, 1, 0x1},
        // Children carry their parents' flags.
        {"curve.m_Curve.Array.data", "Keyframe", 16, 2, 0x1},
        {"curve.m_Curve.Array.data.inSlope", "float", 4, 1, 0x1},
        {"curve.m_RotationOrder", "int", 4, 1, 0x1},
        {"gradient", "Gradient", 168 - 2, 2, 0},
        {"gradient.key7", "ColorRGBA", 16, 1, 0x200001},
        {"gradient.key7.a", "float", 4, 1, 0x200001},
        {"gradient.atime7", "UInt16", 2, 1, 0x1},
        {"gradient.m_Mode", "int", 4, 1, 0x1},
        {"gradient.m_NumAlphaKeys", "UInt8", 1, 1, 0x1},
        {"offset", "RectOffset", 16, 1, 0},
        {"offset.m_Bottom", "int", 4, 1, 0},
        {"curves", "vector", -1, 1, 0},
        {"curves.Array.data", "AnimationCurve", -1, 2, 0},
        {"gradients.Array.data", "Gradient", 166, 2, 0},
        {"offsets.Array.data.m_Top", "int", 4, 1, 0},
    };
    for (const Case& c : cases)
    {
        const TypeTreeIterator node = tree.Root().FindChildByPath(c.path);
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(node.Type(), c.type) << c.path;
        EXPECT_EQ(node.GetNode().m_ByteSize, c.size) << c.path;
        EXPECT_EQ(node.GetNode().m_Version, c.version) << c.path;
        // Alignment bits aside.
        EXPECT_EQ(node.GetNode().m_MetaFlag & ~0xC000u, c.metaFlags) << c.path;
    }
    // The three ints follow the key array, the mode precedes the counts.
    EXPECT_STREQ(tree.Root().FindChildByPath("curve.m_Curve").NextSibling().Name(), "m_PreInfinity");
    EXPECT_STREQ(tree.Root().FindChildByPath("gradient.m_Mode").NextSibling().Name(), "m_NumColorKeys");
}

TEST_F(ManagedWrappedValueProcessTest, AClassOfOnlyWrappedValuesHasAnEmptyReferenceRemapList)
{
    MonoScriptCache* record = CreateMonoScriptCache(ScriptClass("ReferenceFreeWrappedFields"), nullptr, 0);
    ASSERT_NE(record, nullptr);
    bool depth = false;
    const SerializationCommandList* full = GetClassCommands(record, {kManagedBinaryWrite, 0}, depth);
    ASSERT_NE(full, nullptr);
    // The fields are there for the other kinds.
    EXPECT_EQ(full->commands.size(), 3u);
    const SerializationCommandList* remap = GetClassCommands(record, {kManagedPPtrRemap, 1}, depth);
    ASSERT_NE(remap, nullptr);
    EXPECT_EQ(remap->commands.size(), 0u);
    MonoScriptCache::Release(record);
}

TEST_F(ManagedWrappedValueProcessTest, RefusedCountsLeaveTheManagedSideUntouched)
{
    struct Case
    {
        const char* what;
        int32_t count;
        bool inArray;
    } cases[] = {{"negative key count", -1, false},
                 {"key count past the end", 0x7fffffff, false},
                 {"key count just past the end", 1000, false},
                 {"negative element count", -3, true},
                 {"element count past the end", 0x10000000, true},
                 {"key count past the end inside an element", 0x7fffffff, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ManagedObjectRef script = NewScript("WrappedValueFields");
        ScriptingArray* curves = NewWrapperArray("AnimationCurve", 2, true);
        SetReference(script, "curves", curves);
        Stream stream;
        stream.Int(1);
        if (!c.inArray)
            stream.Int(c.count).Int(0).Int(0).Int(0);
        else
            stream.Curve({}, 2, 2, 4);
        Stream gradient;
        gradient.DefaultGradient();
        stream.Raw(gradient).Offset(0, 0, 0, 0);
        if (c.inArray && std::string(c.what).find("inside") != std::string::npos)
            stream.Int(1).Int(c.count).Int(0).Int(0).Int(0);
        else if (c.inArray)
            stream.Int(c.count);
        else
            stream.Int(0);
        stream.Int(0).Int(0).Int(9);
        orvix::test::LogRecordCapture log;
        {
            ScopedAllocationRecord allocations;
            Read(script, stream.bytes);
            for (const ScopedAllocationRecord::Request& request : allocations.GetRequests())
                EXPECT_LT(request.size, 1u << 20) << "a refused count still sized storage";
        }
        if (!c.inArray)
        {
            EXPECT_EQ(Get<void*>(script, "curve"), nullptr);
        }
        EXPECT_EQ(Get<ScriptingArray*>(script, "curves"), curves);
        for (ManagedObjectRef element : Elements(curves))
            EXPECT_EQ(Native<AnimationCurve>(element)->GetRotationOrder(), 4);
        EXPECT_FALSE(log.Records().empty());
    }
}

TEST_F(ManagedWrappedValueProcessTest, AWrapperWithoutItsNativeValueIsNeitherFilledNorStored)
{
    struct Case
    {
        const char* what;
        bool singleHeld;
        int32_t elements;
    } cases[] = {{"a null single field", false, 0}, {"an array element", true, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto prepare = [&] {
            ManagedObjectRef script = NewScript("WrappedValueFields");
            if (c.singleHeld)
                SetReference(script, "offset", NewWrapper("RectOffset"));
            return script;
        };
        Stream gradient;
        gradient.DefaultGradient();
        Stream offsets;
        offsets.Int(c.elements);
        for (int32_t i = 0; i < c.elements; ++i)
            offsets.Offset(5, 6, 7, 8);
        const Bytes stored = FieldsStream(false, Stream().Curve({}, 2, 2, 4), gradient, Stream().Offset(1, 2, 3, 4),
                                          Stream().Int(0), Stream().Int(0), offsets);
        // The same read twice over: the second time the allocation of the
        // first native rectangle offset, and every one after it, is refused.
        ASSERT_TRUE(Read(prepare(), stored));
        size_t first = 0;
        {
            ManagedObjectRef script = prepare();
            ScopedAllocationRecord record;
            ASSERT_TRUE(Read(script, stored));
            const auto& requests = record.GetRequests();
            while (first < requests.size() && !(requests[first].size == sizeof(RectOffset) &&
                                                 requests[first].label == kMemDefault && !requests[first].reallocation))
                ++first;
            ASSERT_LT(first, requests.size());
        }
        ManagedObjectRef script = prepare();
        ManagedObjectRef held = Get<ManagedObjectRef>(script, "offset");
        {
            ScopedAllocationFailure failure(static_cast<int32_t>(first));
            ASSERT_TRUE(Read(script, stored));
            EXPECT_GT(failure.GetRefusedCount(), 0);
        }
        EXPECT_EQ(Get<ManagedObjectRef>(script, "offset"), held);
        if (held != nullptr)
        {
            EXPECT_EQ(Native<RectOffset>(held)->m_Bottom, 4);
        }
        const std::vector<ManagedObjectRef> elements = Elements(Get<ScriptingArray*>(script, "offsets"));
        ASSERT_EQ(elements.size(), static_cast<size_t>(c.elements));
        for (ManagedObjectRef element : elements)
            EXPECT_EQ(element, nullptr);
        // The fields after them are read all the same.
        EXPECT_EQ(Get<int32_t>(script, "tail"), 9);
        EXPECT_NE(Native<AnimationCurve>(Get<ManagedObjectRef>(script, "curve")), nullptr);
    }
}
} // namespace
