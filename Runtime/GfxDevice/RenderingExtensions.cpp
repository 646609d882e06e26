#include "Runtime/GfxDevice/RenderingExtensions.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
using RenderingExtensionList = dynamic_array<RenderingExtensionEntry>;

RenderingExtensionList* g_RenderingExtensions = nullptr;

RenderingExtensionList& GetList()
{
    if (g_RenderingExtensions == nullptr)
        CreateRenderingExtensions(nullptr);
    return *g_RenderingExtensions;
}

RegisterRuntimeInitializeAndCleanup g_RegisterRenderingExtensions(&CreateRenderingExtensions,
                                                                  &DestroyRenderingExtensions, 0);
} // namespace

void CreateRenderingExtensions(void*)
{
    if (g_RenderingExtensions == nullptr)
        g_RenderingExtensions = new (kMemRenderer, alignof(RenderingExtensionList), __FILE__, __LINE__)
            RenderingExtensionList(kMemRenderer);
}

void DestroyRenderingExtensions(void*)
{
    DeleteLabelled(g_RenderingExtensions, kMemRenderer);
    g_RenderingExtensions = nullptr;
}

void AddRenderingExtension(void* pluginHandle, RenderingExtEventFunction eventFunction,
                           RenderingExtQueryFunction queryFunction)
{
    if (eventFunction == nullptr && queryFunction == nullptr)
        return;
    GetList().push_back(RenderingExtensionEntry{pluginHandle, eventFunction, queryFunction});
}

const RenderingExtensionEntry* GetRenderingExtensions()
{
    return GetList().data();
}

size_t GetRenderingExtensionCount()
{
    return GetList().size();
}

void SendRenderingExtensionEvent(uint32_t event, void* data)
{
    const RenderingExtensionList& list = GetList();
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].eventFunction != nullptr)
            list[i].eventFunction(event, data);
    }
}

void QueueRenderingExtensionEvent(void* data)
{
    const RenderingExtensionList& list = GetList();
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].eventFunction == nullptr)
            continue;
        // The device calls back with event 6 as a signed integer: the same bits reach the plug-in.
        GetGfxDevice().InsertCustomMarkerCallback(reinterpret_cast<RenderEventAndDataFunction>(list[i].eventFunction),
                                                  data);
    }
}

uint32_t QueryRenderingExtensions(uint32_t query, int32_t mode)
{
    const RenderingExtensionList& list = GetList();
    if (list.empty() || mode < kRenderingQueryNoneAnswered || mode > kRenderingQueryAskAll)
        return 0;
    uint32_t combined = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].queryFunction != nullptr)
            combined |= list[i].queryFunction(query);
    }
    switch (mode)
    {
    case kRenderingQueryNoneAnswered:
        return combined ^ 1u;
    case kRenderingQueryAnyAnswered:
        return combined;
    default:
        return 0;
    }
}
