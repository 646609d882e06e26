#pragma once
// The global table that maps render surfaces to their render textures.

void CreateRenderTextureLookup();
// Nothing when the table does not exist.
void DestroyRenderTextureLookup();
bool IsRenderTextureLookupCreated();
