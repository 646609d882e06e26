#pragma once
// What the immediate-mode GUI module offers to code below it, through its
// module interface slot. The developer-console operations are three
// consecutive slots in this order.
class IMGUIModuleInterface
{
public:
    virtual ~IMGUIModuleInterface() = default;
    virtual void ClearDeveloperConsole() = 0;
    virtual void SetDeveloperConsoleVisible(bool visible) = 0;
    virtual bool IsDeveloperConsoleVisible() = 0;
};
