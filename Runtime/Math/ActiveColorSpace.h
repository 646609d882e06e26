#pragma once
// The project's colour space as rendering, lighting and texture code need it:
// 0 gamma, 1 linear, -1 while no player settings are loaded. The player
// settings live in a higher library, which registers the query at start-up.

using ActiveColorSpaceQuery = int (*)();

// Passing null unregisters (for shutdown and tests).
void RegisterActiveColorSpaceQuery(ActiveColorSpaceQuery query);

int GetActiveColorSpace();
