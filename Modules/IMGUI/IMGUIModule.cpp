#include "Modules/IMGUI/IMGUIModule.h"

#include "Modules/IMGUI/GUIStyleBindings.h"
#include "Modules/IMGUI/GUIStyleTransfers.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/IMGUIModuleInterface.h"
#include "Runtime/Core/ModuleCallbacks.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Objects/BehaviourUpdateList.h"

namespace
{
class IMGUIModule : public IMGUIModuleInterface
{
public:
    IMGUIModule()
    {
        m_GUIBehaviours.prev = &m_GUIBehaviours;
        m_GUIBehaviours.next = &m_GUIBehaviours;
    }

    void AddGUIBehaviour(BehaviourListNode& node) override
    {
        node.RemoveFromList();
        node.prev = m_GUIBehaviours.prev;
        node.next = &m_GUIBehaviours;
        m_GUIBehaviours.prev->next = &node;
        m_GUIBehaviours.prev = &node;
    }

    // Behaviours still listed at shutdown keep no link into the module.
    void ForgetGUIBehaviours()
    {
        while (m_GUIBehaviours.next != &m_GUIBehaviours)
            static_cast<BehaviourListNode*>(m_GUIBehaviours.next)->RemoveFromList();
    }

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
