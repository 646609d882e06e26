#pragma once
// The registration step of the object core: every engine class enters the
// type registry, once per registry.

// The classes of the libraries below the start-up sequence, then those that
// the layers above add through their hook.
void RegisterAllTypes();
