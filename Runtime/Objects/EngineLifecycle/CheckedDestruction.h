#pragma once
// The one place where the engine's sequences reach the checked destruction
// of the object layer.
class Object;

// Destroys a GameObject with its whole subtree, or logs why not; null does
// nothing. The dependency check is not skipped.
void DestroyWithChecks(Object* object);
