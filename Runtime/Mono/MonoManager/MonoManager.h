#pragma once
// The global game manager that owns the game's managed code: the numbered
// assembly file names it was saved with, their loading into the root domain
// at start-up, and the class lookups by assembly file name that follow.
// Numbers 0 to 46 are the engine's assemblies (0 the main one), 47 is never
// loaded, 48 and above are the game's.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoManager/MonoManagerBase.h"

class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;
class TypeTreeBuildTransfer;
class SafeReadTransfer;

// Stands for the script asset class in the stored reference type name
// "PPtr<MonoScript>"; the references themselves are bare instance IDs.
struct MonoScriptReferenceClass
{
    static const TypeRecord* GetClassType();
};

template<class Class> struct StoredInstanceReference
{
    InstanceID id = 0;
    int32_t GetInstanceID() const { return id; }
    void SetInstanceID(int32_t value) { id = value; }
};
using MonoScriptReference = StoredInstanceReference<MonoScriptReferenceClass>;

// A bit set over assembly numbers: bit i in word i / 32 at bit i % 32.
class AssemblyLoadMask
{
public:
    explicit AssemblyLoadMask(int32_t bitCount);
    int32_t BitCount() const { return m_BitCount; }
    bool Test(int32_t bit) const;
    void Set(int32_t bit, bool value);
    bool Any() const;

private:
    dynamic_array<uint32_t> m_Words{kMemDefault};
    int32_t m_BitCount = 0;
};

// What the two halves of a reload share.
struct AssemblyReloadRecord
{
    dynamic_array<InstanceID> instanceIDs{kMemMono};
    double startSeconds = 0;
};

enum AssemblyReloadResult : int32_t
{
    kAssemblyReloadSucceeded = 0,
    kAssemblyReloadEngineFailed = 2,
};

class MonoManager : public MonoManagerBase
{
public:
    static constexpr int32_t kFirstGameAssembly = 48;
    static constexpr int32_t kNeverLoadedAssembly = 47;
    static constexpr int32_t kLastModuleAssembly = 46;

    MonoManager(MemoryLabel label, ObjectCreationMode mode);
    ~MonoManager() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void AwakeAfterLoad(int32_t mode) override;
    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;
    template<class Visitor> void Transfer(Visitor& transfer);

    AssemblyReloadResult BeginReloadAssembly(AssemblyReloadRecord& record);
    bool EndReloadAssembly(AssemblyReloadRecord& record, const AssemblyLoadMask& mask);
    // Refills the class caches and the standard classes, then hands the
    // data folder to managed stack traces.
    virtual void AfterEngineAssembliesLoaded();
    // True when an assembly of the mask failed to load.
    bool LoadAssemblies(const AssemblyLoadMask& mask);
    AssemblyLoadMask GetAvailableAssemblyMask();
    bool LocateAssembly(int32_t assembly);
    // Folder -1 is the relative "Managed" folder.
    bool AssemblyFileExists(int32_t assembly, int32_t folder) const;
    EngineString GetAssemblyPath(int32_t assembly) const;

    MonoClass* FindClass(const EngineString& className, const EngineString& nameSpace,
                         const EngineString& assemblyFileName) const;
    int32_t GetAssemblyIndexFromImage(MonoImage* image) const;
    // A class of assembly 0; unless quiet, a miss is reported as an error.
    MonoClass* GetEngineClass(const char* className, bool quiet) const;
    MonoClass* GetEngineClass(const char* className, const char* nameSpace, bool quiet) const;

    int32_t GetAssemblyCount() const { return static_cast<int32_t>(m_AssemblyNames.size()); }
    MonoImage* GetLoadedImage(int32_t assembly) const;
    // The assembly's kind code as the build stored it; 2 past the list.
    int32_t GetAssemblyKind(int32_t assembly) const;
    // Empty when the assembly is not loaded.
    EngineString GetAssemblyName(int32_t assembly) const;

    dynamic_array<MonoScriptReference> m_Scripts{kMemScriptManager};
    dynamic_array<EngineString> m_AssemblyNames{kMemManager};
    dynamic_array<int32_t> m_AssemblyTypes{kMemDynamicArray};

private:
    void InvokeClassLibraryInitializer();
    void ReleaseManagedObjects(AssemblyReloadRecord& record);

    dynamic_array<MonoImage*> m_LoadedImages{kMemMono};
    dynamic_array<int32_t> m_AssemblySearchFolder{kMemDynamicArray};
    int32_t m_SearchPathOverride = -1;
};

// The manager of manager slot 5 as its class; null when none is loaded.
MonoManager* GetMonoManager();

// The class from the core library, else from the loaded assemblies in
// assembly order; null without a manager or a runtime.
MonoClass* FindClassInLoadedImages(const char* nameSpace, const char* className);
// The first method of that name with any parameter count, the class's own
// before its bases'.
MonoMethod* FindMethodInClassOrBases(MonoClass* klass, const char* methodName);
MonoMethod* FindMethodInLoadedAssemblies(const char* nameSpace, const char* className, const char* methodName);
// The class in "OrvixEngine", else "OrvixEditor", else "OrvixEditorInternal".
MonoMethod* FindMethodInEngineNamespaces(const char* className, const char* methodName);
// Appends the enclosing classes' names, outermost first, each followed by
// "/", then the class's own name: C in B in A gives "A/B/C".
void BuildNestedClassName(MonoClass* klass, EngineString& text);

// Sets the core module's synchronisation context on the main thread; an
// exception is logged.
void StartSynchronizationContext();

// Adds the manager's answers for the assembly slots to the installed
// scripting services; each reload does so.
void InstallAssemblySlotServices();

// Type ID 116, base GlobalGameManager. Also installs the runtime's entry for
// managed calls, which resolves classes through the manager.
void RegisterMonoManagerClass();
