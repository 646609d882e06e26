#pragma once
// Start-up of sprite shapes: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterSpriteShapeModule();

// The module's own start-up, binding registration and shutdown.
void RegisterSpriteShapeModuleBindings();
void InitializeSpriteShapeModule();
void ShutdownSpriteShapeModule();
