#pragma once
// The game's mouse cursors: the player settings' default cursor and the ones
// scripts set. A hardware cursor (mode 0) is an SDL colour cursor made from
// the texture, drawn by the window system; a software cursor (mode 1) hides
// the system cursor and names the texture the GUI draws at the mouse. SDL
// cursors are made once per texture and hot spot and kept until shutdown.
// Main thread only.
#include <cstdint>

#include "Runtime/Math/Vector2f.h"
#include "Runtime/Objects/ObjectTypes.h"

class Texture;
struct SDL_Cursor;

struct CursorRecord
{
    // Null for a software cursor.
    SDL_Cursor* sdlCursor = nullptr;
    // The cursor texture of a software cursor; 0 for a hardware one.
    InstanceID textureInstanceID = 0;
    // Pixels from the image's top-left corner.
    Vector2f hotspot{0.0f, 0.0f};
};

CursorRecord MakeCursorRecord(Texture* texture, const Vector2f& hotspot, int32_t mode);
// The player settings' default cursor once they load; null for the system cursor.
void SetDefaultCursor(Texture* texture, const Vector2f& hotspot);
// The scripts' cursor; null restores the default.
void SetCursor(Texture* texture, const Vector2f& hotspot, int32_t mode);
// The texture of the software cursor in use; null for a hardware one.
Texture* GetSoftwareCursorTexture();
Vector2f GetCursorHotspot();
// At engine shutdown: every SDL cursor made here is freed and the manager
// goes, so that the next use starts afresh.
void ReleaseCursors();
// How many SDL cursors the cache holds (tests and diagnostics).
size_t GetCachedCursorCount();
