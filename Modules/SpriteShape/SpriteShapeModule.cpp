#include "Modules/SpriteShape/SpriteShapeModule.h"

#include "Runtime/Core/ModuleCallbacks.h"

void RegisterSpriteShapeModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterSpriteShapeModuleBindings);
    callbacks.initialize.Register(&InitializeSpriteShapeModule);
    callbacks.shutdown.Register(&ShutdownSpriteShapeModule);
}

void RegisterSpriteShapeModuleBindings() {}

void InitializeSpriteShapeModule() {}

void ShutdownSpriteShapeModule() {}
