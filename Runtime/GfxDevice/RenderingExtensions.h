#pragma once
// The plug-ins that extend rendering: each one's event entry receives the
// rendering events of cameras, stereo and VR code, and its query entry
// answers their questions. Entries are only appended, one per plug-in load.
#include <cstddef>
#include <cstdint>

using RenderingExtEventFunction = void (*)(uint32_t event, void* data);
using RenderingExtQueryFunction = uint32_t (*)(uint32_t query);

struct RenderingExtensionEntry
{
    void* pluginHandle;
    RenderingExtEventFunction eventFunction;
    RenderingExtQueryFunction queryFunction;
};

enum RenderingExtensionQueryMode : int32_t
{
    // Bit 0 of the combined answer inverted: 1 when no plug-in answered 1.
    kRenderingQueryNoneAnswered = 0,
    kRenderingQueryAnyAnswered = 1,
    // Every plug-in is asked; the answer is 0.
    kRenderingQueryAskAll = 2,
};

// The event that queued rendering-extension events arrive as.
inline constexpr uint32_t kRenderingExtQueuedEvent = 6;

// Nothing is added when neither function is given.
void AddRenderingExtension(void* pluginHandle, RenderingExtEventFunction eventFunction,
                           RenderingExtQueryFunction queryFunction);
const RenderingExtensionEntry* GetRenderingExtensions();
size_t GetRenderingExtensionCount();
void SendRenderingExtensionEvent(uint32_t event, void* data);
// Each event function is called on the rendering thread through the calling
// thread's device, with the queued event.
void QueueRenderingExtensionEvent(void* data);
uint32_t QueryRenderingExtensions(uint32_t query, int32_t mode);

void CreateRenderingExtensions(void* userData);
void DestroyRenderingExtensions(void* userData);
