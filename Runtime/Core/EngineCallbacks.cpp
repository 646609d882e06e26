#include "Runtime/Core/EngineCallbacks.h"

#include <new>

namespace
{
// Built in place on first use and never destroyed: static initialisers of any
// file register here, and events may still be raised while statics unwind.
alignas(EngineCallbacks) unsigned char g_EngineCallbacksStorage[sizeof(EngineCallbacks)];
EngineCallbacks* g_EngineCallbacks = nullptr;

// Built before main even when nothing registers during static initialisation.
const EngineCallbacks& g_EngineCallbacksAtStartup = GetEngineCallbacks();
} // namespace

EngineCallbacks& GetEngineCallbacks()
{
    if (g_EngineCallbacks == nullptr)
        g_EngineCallbacks = new (g_EngineCallbacksStorage) EngineCallbacks();
    return *g_EngineCallbacks;
}
