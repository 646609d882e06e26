#pragma once
// The static methods the build marked to run once when the game starts, just
// before the first scene's objects awake or just after it has loaded. The
// build lists and orders them; the player only resolves and calls them.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/GameManager.h"

struct SceneLoadedObjects;

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
public:
    struct ClassInfo
    {
        int32_t m_AssemblyNameIndex = 0;
        int32_t m_NamespaceIndex = 0;
        EngineString m_ClassName{kMemManager};
        int32_t m_NumOfMethods = 0;
        int32_t m_MethodIndex = 0;
        bool m_IsOrvixClass = false;

        static const char* GetTypeString() { return "ClassInfo"; }
        template<class Visitor> void Transfer(Visitor& transfer)
        {
            transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
            transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
            transfer.Transfer(m_ClassName, "m_ClassName");
            transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
            transfer.Transfer(m_MethodIndex, "m_MethodIndex");
            transfer.Transfer(m_IsOrvixClass, "m_IsOrvixClass");
            transfer.Align();
        }
    };

    struct ClassMethodInfo
    {
        int32_t m_ClassIndex = 0;
        EngineString m_MethodName{kMemManager};
        int32_t m_OrderNumber = 0;

        static const char* GetTypeString() { return "ClassMethodInfo"; }
        template<class Visitor> void Transfer(Visitor& transfer)
        {
            transfer.Transfer(m_ClassIndex, "m_ClassIndex");
            transfer.Transfer(m_MethodName, "m_MethodName");
            transfer.Transfer(m_OrderNumber, "m_OrderNumber");
        }
    };

    RuntimeInitializeOnLoadManager(MemoryLabel label, ObjectCreationMode mode);
    ~RuntimeInitializeOnLoadManager() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void AwakeAfterLoad(int32_t mode) override;
    // Version 1; the manager holds no object references, so the remapping
    // visitor sees nothing.
    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;
    template<class Visitor> void Transfer(Visitor& transfer);

    // The class's initialise and clean-up functions: add and remove
    // OnBeforeLoadedObjectsAwake (null user data) in the scene-objects-loaded list.
    static void InitializeClass();
    static void CleanupClass();
    // Load modes 2 and 4 only: the engine's before-scene methods, then the game's.
    static void OnBeforeLoadedObjectsAwake(int sceneHandle, SceneLoadedObjects& loadedObjects, int loadMode);

    // Phase 1 runs the before-scene lists, any other phase the after-scene lists.
    void ExecuteLoadMethods(int phase);
    // Runs one order list, first to last; entries that cannot be resolved are skipped.
    void ExecuteMethods(const dynamic_array<int32_t>& order);

    dynamic_array<EngineString> m_AssemblyNames{kMemManager};
    dynamic_array<EngineString> m_NamespaceNames{kMemManager};
    dynamic_array<ClassInfo> m_ClassInfos{kMemManager};
    dynamic_array<ClassMethodInfo> m_ClassMethodInfos{kMemManager};
    dynamic_array<int32_t> m_BeforeOrvixMethodExecutionOrders{kMemManager};
    dynamic_array<int32_t> m_AfterOrvixMethodExecutionOrders{kMemManager};
    dynamic_array<int32_t> m_BeforeMethodExecutionOrders{kMemManager};
    dynamic_array<int32_t> m_AfterMethodExecutionOrders{kMemManager};

private:
    void ExecuteCopyOf(const dynamic_array<int32_t>& order);
};

// The manager in its manager-context slot, or null when none is loaded.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();

// Type ID 300, base GlobalGameManager, with the two callback functions.
void RegisterRuntimeInitializeOnLoadManagerClass();
