#include "Modules/Video/VideoModule.h"

#include "Modules/Video/BaseVideoTexture.h"
#include "Runtime/Core/ModuleCallbacks.h"
#include "Runtime/Player/PlayerLoopSlotTable.h"
#include "artifacts/generated/common/modules/Video/WebCamTextureBindings.gen.h"

void RegisterVideoModule()
{
    // The module's classes take kVideoModuleName in their type records as
    // they are registered here.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterVideoModuleBindings);
    callbacks.initialize.Register(&InitializeVideoModule);
    callbacks.shutdown.Register(&ShutdownVideoModule);
}

void RegisterVideoModuleBindings()
{
    RegisterWebCamTextureBindings();
}

void InitializeVideoModule()
{
    GetPlayerLoopSlotTable()[kPlayerLoopVideoPlayersUpdateSlot] = &UpdateVideoTextures;
}

void ShutdownVideoModule()
{
    PlayerLoopStep* table = GetPlayerLoopSlotTable();
    if (table[kPlayerLoopVideoPlayersUpdateSlot] == &UpdateVideoTextures)
        table[kPlayerLoopVideoPlayersUpdateSlot] = nullptr;
}
