#pragma once
// The module's implementation of its service interface: created at module
// start (label Physics) and published in the module slot, withdrawn and
// freed at module shutdown.
void CreatePhysicsInterface();
void DestroyPhysicsInterface();
