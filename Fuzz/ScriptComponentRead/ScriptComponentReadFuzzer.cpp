// A script component read from fuzzed bytes. First byte: bit 0 the reader
// (plain stream, or conversion from the stored layout of a component running
// the holder script), bit 1 the stored game object reference (bytes 4-11)
// replaced by the world's game object, bit 2 the
// reference at its stored place (byte 16 of the data) replaced by one of the
// world's objects, chosen by bits 3-5: scripts of a behaviour, a scriptable
// object, an abstract class and a plain class, a text asset, a game object.
// Whatever the bytes, the component ends with a script it may run or none.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/Scripts/TextAsset.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Runtime/Mono/RealRuntimeStart.h"
#include "Tests/Runtime/Mono/ScriptingManagerFixture.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

namespace
{
Object* Produce(const TypeRecord* type)
{
    return ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal);
}

class ScriptComponentWorld : public orvix::test::ObjectWorldTest
{
public:
    void TestBody() override {}
    bool Start()
    {
        SetUp();
        if (!orvix::test::StartRealRuntimeInDataFolder(ORVIX_BEHAVIOUR_DATA_FOLDER).started)
            return false;
        MonoManager* manager = orvix::test::ProduceScriptingManager("BehaviourScripts.dll");
        manager->AwakeAfterLoad(0);
        if (manager->GetLoadedImage(MonoManager::kFirstGameAssembly) == nullptr)
            return false;
        GetMessageHandlerRegistry().Initialize(Object::GetClassType());
        GetTypeRegistry()->CallInitializeCallbacks();
        GetMessageHandlerRegistry().ResolveHandlers();
        for (const char* name : {"Holder", "Settings", "Base", "Plain"})
        {
            MonoScript* script = CreateMonoScriptForClass(FindClassInLoadedImages("Stored", name));
            if (script == nullptr)
                return false;
            targets[count++] = script->GetInstanceID();
        }
        targets[count++] = Produce(TextAsset::GetClassType())->GetInstanceID();
        owner = static_cast<GameObject*>(Produce(GameObject::GetClassType()));
        targets[count++] = owner->GetInstanceID();
        prototype = static_cast<MonoBehaviour*>(Produce(MonoBehaviour::GetClassType()));
        prototype->SetScript(targets[0], nullptr);
        stored_read::BuildStoredLayout(layout, *prototype, "MonoBehaviour");
        return prototype->GetInstance() != nullptr;
    }

    InstanceID targets[8] = {};
    int32_t count = 0;
    GameObject* owner = nullptr;
    MonoBehaviour* prototype = nullptr;
    TypeTree layout;

protected:
    void RegisterMoreClasses() override
    {
        RegisterGameManagerClasses();
        RegisterComponentClass();
        RegisterBehaviourClass();
        RegisterGameObjectClass();
        RegisterMonoBehaviourClass();
        RegisterTextAssetClass();
        RegisterMonoScriptClass();
        RegisterMonoManagerClass();
    }
};

ScriptComponentWorld* World()
{
    static ScriptComponentWorld* world = new ScriptComponentWorld();
    static const bool ready = world->Start();
    // Without its world no input reaches a script component's script: the
    // harness is broken, which must fail the seeds' replay, not pass it unread.
    if (!ready)
    {
        std::fputs("the script component harness world did not start\n", stderr);
        __builtin_trap();
    }
    return world;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptComponentWorld* world = World();
    uint8_t mode = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, mode, bytes))
        return 0;
    if ((mode & 2) != 0 && bytes.size() >= 12)
    {
        const int64_t owner = world->owner->GetInstanceID();
        std::memcpy(bytes.data() + 4, &owner, sizeof owner);
    }
    if ((mode & 4) != 0 && bytes.size() >= 20)
    {
        const InstanceID target = world->targets[((mode >> 3) & 7) % world->count];
        std::memcpy(bytes.data() + 16, &target, sizeof target);
    }
    auto* behaviour = static_cast<MonoBehaviour*>(Produce(MonoBehaviour::GetClassType()));
    if ((mode & 1) == 0)
        stored_read::ReadBinary(*behaviour, bytes, 0, kMemBaseObject);
    else
        stored_read::ReadSafe(*behaviour, world->layout, "MonoBehaviour", bytes, 0);
    // A component on a game object never runs a scriptable-object script.
    const int32_t kind = behaviour->GetScriptKind();
    if (behaviour->GetInstance() != nullptr && behaviour->GetGameObjectPtr() != nullptr &&
        (kind == kScriptKindScriptableObject || kind == kScriptKindOtherValid))
        __builtin_trap();
    volatile size_t length = std::strlen(behaviour->GetScriptClassName().c_str());
    (void)length;
    // The game object never listed the component.
    DestroySingleObject(behaviour);
    return 0;
}
