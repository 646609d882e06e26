#include "Modules/IMGUI/IMGUIModule.h"

#include "Modules/IMGUI/GUIStyleBindings.h"
#include "Modules/IMGUI/GUIStyleTransfers.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/IMGUIModuleInterface.h"
#include "Runtime/Core/ModuleCallbacks.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"

namespace
{
class IMGUIModule : public IMGUIModuleInterface
{
public:
    IMGUIModule() { InitBehaviourListHead(m_GUIBehaviours); }
    void AddGUIBehaviour(BehaviourListNode& node) override { AppendToBehaviourList(m_GUIBehaviours, node); }
    void ForgetGUIBehaviours() { UnlinkBehaviourList(m_GUIBehaviours); }

    // The module keeps no developer console.
    void ClearDeveloperConsole() override {}
    void SetDeveloperConsoleVisible(bool) override {}
    bool IsDeveloperConsoleVisible() override { return false; }
    MonoClass* GetGUIStyleClass() override { return FindClassInLoadedImages("OrvixEngine", "GUIStyle"); }

private:
    BehaviourListLink m_GUIBehaviours;
};

IMGUIModule s_Module;
} // namespace

void RegisterIMGUIModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterIMGUIModuleBindings);
    callbacks.initialize.Register(&InitializeIMGUIModule);
    callbacks.shutdown.Register(&ShutdownIMGUIModule);
}

void RegisterIMGUIModuleBindings()
{
    GUIStyleBindings::RegisterInternalCalls();
}

void InitializeIMGUIModule()
{
    SetIMGUIInterface(&s_Module);
    // After the registries' own rebuild, which registered first.
    GetEngineCallbacks().afterAssemblyReload.Register(&AddGUIStyleTransferEntries);
}

void ShutdownIMGUIModule()
{
    GetEngineCallbacks().afterAssemblyReload.Unregister(&AddGUIStyleTransferEntries);
    s_Module.ForgetGUIBehaviours();
    if (GetIMGUIInterface() == &s_Module)
        SetIMGUIInterface(nullptr);
}
