#pragma once
// What the immediate-mode GUI module offers to code below it, through its
// module interface slot. The developer-console operations are three
// consecutive slots in this order.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

struct BehaviourListNode;
struct MonoClass;
struct MonoMethod;
struct MonoScriptCache;

// Per-behaviour layout state of the GUI calls. The behaviour makes it on
// first use and frees it; only the module reads or writes its contents.
struct GUIBehaviourState
{
    int32_t layoutIDs[2] = {-1, -1};
    dynamic_array<void*> layoutEntries{kMemDynamicArray};
    int32_t layoutDepth = 0;
};

class IMGUIModuleInterface
{
public:
    virtual ~IMGUIModuleInterface() = default;
    // Runs one "OnGUI" of a behaviour over its state; true when the call
    // used the event.
    virtual bool DoBehaviourGUI(int32_t /*skinMode*/, GUIBehaviourState& /*state*/, int32_t /*layout*/,
                                bool /*flag*/, MonoMethod* /*onGUI*/, int32_t /*instanceID*/)
    {
        return false;
    }
    virtual void ClearDeveloperConsole() = 0;
    virtual void SetDeveloperConsoleVisible(bool visible) = 0;
    virtual bool IsDeveloperConsoleVisible() = 0;
    // The managed GUIStyle class of the loaded assemblies; null when absent.
    virtual MonoClass* GetGUIStyleClass() { return nullptr; }
    // A behaviour whose class has "OnGUI", at each activation: the value it
    // keeps for the module, then its node joins the module's GUI behaviours
    // (deactivation takes the node out).
    virtual int32_t RegisterGUIScript(MonoClass*, MonoScriptCache*) { return 1; }
    virtual void AddGUIBehaviour(BehaviourListNode&) {}
};
