#include "Modules/IMGUI/IMGUIModule.h"

#include "Modules/IMGUI/GUIStyleBindings.h"
#include "Modules/IMGUI/GUIStyleTransfers.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/IMGUIModuleInterface.h"
#include "Runtime/Core/ModuleCallbacks.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"

namespace
{
class IMGUIModule : public IMGUIModuleInterface
{
public:
    // The module keeps no developer console.
    void ClearDeveloperConsole() override {}
    void SetDeveloperConsoleVisible(bool) override {}
    bool IsDeveloperConsoleVisible() override { return false; }
    MonoClass* GetGUIStyleClass() override { return FindClassInLoadedImages("OrvixEngine", "GUIStyle"); }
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
    if (GetIMGUIInterface() == &s_Module)
        SetIMGUIInterface(nullptr);
}
