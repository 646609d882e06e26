#pragma once
// Start-up of JSON serialisation: the registration adds the module's functions to the
// module start-up lists.

// Called once by RegisterAllModules.
void RegisterJSONSerializeModule();

// The module's own start-up, binding registration and shutdown.
void RegisterJSONSerializeModuleBindings();
void InitializeJSONSerializeModule();
void ShutdownJSONSerializeModule();
