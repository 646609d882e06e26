#pragma once
// What the immediate-mode GUI module offers to code below it, through its
// module interface slot. The developer-console operations are three
// consecutive slots in this order.
struct MonoClass;

class IMGUIModuleInterface
{
public:
    virtual ~IMGUIModuleInterface() = default;
    virtual void ClearDeveloperConsole() = 0;
    virtual void SetDeveloperConsoleVisible(bool visible) = 0;
    virtual bool IsDeveloperConsoleVisible() = 0;
    // The managed GUIStyle class of the loaded assemblies; null when absent.
    virtual MonoClass* GetGUIStyleClass() { return nullptr; }
};
