#pragma once
// The real runtime (the platform's Mono behind the shim) started once for the
// process as the player starts it, and per test the object world with a
// scripting manager that loaded the engine assemblies and the serialization
// test scripts; the manager's reload builds the transfer registries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/ManagedLookup.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/Scripts/TextAsset.h"
#include "Runtime/Mono/Serialization/ManagedValueShapes.h"
#include "Runtime/Mono/Serialization/TransferManagedFields.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
#include "Tests/Runtime/Mono/RealRuntimeStart.h"
#include "Tests/Runtime/Mono/ScriptingManagerFixture.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"
#include "Tests/Support/LogRecordCapture.h"

namespace orvix::test
{
inline const std::string kSerializationData = ORVIX_SERIALIZATION_DATA_FOLDER;
inline constexpr const char* kSerializationScripts = "SerializationScripts.dll";

inline const RealRuntimeStart& StartedSerializationRuntime()
{
    static const RealRuntimeStart runtime = StartRealRuntimeInDataFolder(kSerializationData);
    return runtime;
}

// Loads the engine assemblies and the test scripts as the player's global
// game managers do.
inline MonoManager* LoadSerializationManager()
{
    auto* manager = ProduceScriptingManager(kSerializationScripts);
    manager->AwakeAfterLoad(0);
    return manager;
}

inline void RegisterSerializationWorldClasses()
{
    RegisterGameManagerClasses();
    RegisterComponentClass();
    RegisterBehaviourClass();
    RegisterMonoBehaviourClass();
    RegisterMonoManagerClass();
    RegisterTextAssetClass();
}

// The same world for a process without a test runner (harnesses, benchmarks):
// set up once and kept for the process.
class SerializationWorld : public ObjectWorldTest
{
public:
    void TestBody() override {}
    // beforeLoad runs once the runtime runs, before the assemblies load
    // (module start-up that registers calls and hooks the reload).
    bool Start(void (*beforeLoad)() = nullptr)
    {
        SetUp();
        if (!StartedSerializationRuntime().started)
            return false;
        if (beforeLoad != nullptr)
            beforeLoad();
        return LoadSerializationManager()->GetLoadedImage(MonoManager::kFirstGameAssembly) != nullptr;
    }

protected:
    void RegisterMoreClasses() override { RegisterSerializationWorldClasses(); }
};

class SerializationProcessTest : public ObjectWorldTest
{
protected:
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        ASSERT_TRUE(StartedSerializationRuntime().started) << StartedSerializationRuntime().log;
        m_Manager = LoadSerializationManager();
        ASSERT_NE(m_Manager->GetLoadedImage(MonoManager::kFirstGameAssembly), nullptr);
    }

    void RegisterMoreClasses() override { RegisterSerializationWorldClasses(); }

    static MonoClass* ScriptClass(const char* name) { return FindClassInLoadedImages("Serial", name); }

    static ManagedObjectRef NewScript(const char* name) { return NewManagedObjectWithConstructor(ScriptClass(name)); }

    static uint8_t* FieldAddress(ManagedObjectRef object, const char* field)
    {
        MonoClassField* found = GetManagedClassField(GetManagedObjectMonoClass(object), field);
        EXPECT_NE(found, nullptr) << field;
        return reinterpret_cast<uint8_t*>(object) + (found != nullptr ? GetManagedFieldOffset(found) : 0);
    }
    // The address of a field inside nested structs, the path's first name a
    // field of the object: every level's offsets count the header again.
    static uint8_t* NestedAddress(ManagedObjectRef object, std::initializer_list<const char*> path)
    {
        MonoClass* klass = GetManagedObjectMonoClass(object);
        uint8_t* address = reinterpret_cast<uint8_t*>(object);
        bool first = true;
        for (const char* name : path)
        {
            MonoClassField* field = GetManagedClassField(klass, name);
            EXPECT_NE(field, nullptr) << name;
            if (field == nullptr)
                return address;
            address += GetManagedFieldOffset(field) - (first ? 0 : 16);
            first = false;
            klass = GetManagedFieldClass(field);
        }
        return address;
    }
    template<class T> static T Get(ManagedObjectRef object, const char* field)
    {
        T value;
        std::memcpy(&value, FieldAddress(object, field), sizeof value);
        return value;
    }
    template<class T> static void Set(ManagedObjectRef object, const char* field, const T& value)
    {
        std::memcpy(FieldAddress(object, field), &value, sizeof value);
    }
    static void SetReference(ManagedObjectRef object, const char* field, void* value)
    {
        StoreManagedReference(FieldAddress(object, field), value);
    }
    static std::string GetString(ManagedObjectRef object, const char* field)
    {
        ManagedStringRef managed = Get<ManagedStringRef>(object, field);
        if (managed == nullptr)
            return "(null)";
        EngineString text(kMemString);
        EngineStringFromManagedRef(text, managed);
        return text.c_str();
    }
    static void SetString(ManagedObjectRef object, const char* field, const char* text)
    {
        SetReference(object, field,
                     text != nullptr ? NewManagedStringInRuntime(text, static_cast<int32_t>(std::strlen(text)))
                                     : nullptr);
    }
    static ScriptingArray* NewIntArray(std::initializer_list<int32_t> values)
    {
        ScriptingArray* array = NewManagedArray(GetStandardManagedClasses().int32Class, 4,
                                                static_cast<int>(values.size()));
        int32_t i = 0;
        for (int32_t value : values)
            std::memcpy(ManagedArrayElementAddress(array, i++, 4), &value, 4);
        return array;
    }
    static std::vector<int32_t> IntElements(ScriptingArray* array, int32_t count = -1)
    {
        std::vector<int32_t> values;
        const int32_t length = count < 0 ? GetManagedArrayLength(array) : count;
        for (int32_t i = 0; i < length; ++i)
        {
            int32_t value;
            std::memcpy(&value, ManagedArrayElementAddress(array, i, 4), 4);
            values.push_back(value);
        }
        return values;
    }

    // The object's fields through the kind's visitor.
    static std::vector<uint8_t> Write(ManagedObjectRef object, MonoScriptCache* cache = nullptr)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter memory(bytes);
        BinaryWriteTransfer writer(0);
        writer.GetCachedWriter().InitWrite(memory);
        TransferManagedFields(writer, object, GetManagedObjectMonoClass(object), cache);
        writer.GetCachedWriter().CompleteWriting();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    template<class Reader = BinaryReadTransfer>
    static bool Read(ManagedObjectRef object, const std::vector<uint8_t>& stored, MonoScriptCache* cache = nullptr,
                     uint32_t flags = 0)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        for (uint8_t value : stored)
            bytes.push_back(value);
        MemoryCacheReader memory(bytes);
        Reader reader(flags);
        reader.GetCachedReader().InitRead(memory, 0, bytes.size());
        TransferManagedFields(reader, object, GetManagedObjectMonoClass(object), cache);
        const bool failed = reader.GetCachedReader().IsOutOfBounds();
        reader.GetCachedReader().End();
        return !failed;
    }
    static void BuildTree(TypeTree& tree, MonoClass* klass, ManagedObjectRef object = nullptr)
    {
        TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
        builder.BeginField("Base", "MonoBehaviour", nullptr, 0);
        TransferManagedFields(builder, object, klass, nullptr);
        builder.EndField();
    }

    // Destroyed with the other objects the test left.
    MonoManager* m_Manager = nullptr;
};
// Reads what an object's class stores for the stored layout: the tree that
// describes it, the bytes that match it, under a "Base" "MonoBehaviour" node.
inline void SafeReadManagedFields(ManagedObjectRef object, const TypeTree& tree, const std::vector<uint8_t>& stored)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (uint8_t value : stored)
        bytes.push_back(value);
    MemoryCacheReader memory(bytes);
    SafeReadTransfer transfer;
    transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc).InitRead(memory, 0, bytes.size());
    ASSERT_NE(transfer.BeginField("Base", "MonoBehaviour", nullptr, true), kSafeReadFieldAbsent);
    TransferManagedFields(transfer, object, GetManagedObjectMonoClass(object), nullptr);
    transfer.EndField();
    transfer.GetCachedReader().End();
}

} // namespace orvix::test
