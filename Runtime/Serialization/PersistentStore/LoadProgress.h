#pragma once
// The progress record that load operations own and pass to the store: one
// step per object, published as a share of the operation's scale, and the
// handlers that see every object the load reads.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

class Object;

struct LoadProgressHandler
{
    void (*function)(Object* object, void* userData) = nullptr;
    void* userData = nullptr;
};

struct LoadProgress
{
    LoadProgress() : handlers(kMemTempAlloc) {}

    // current = min(current + 1, total); publishes current x scale / total,
    // or 1 when total is 0.
    void Step()
    {
        current = current + 1 < total ? current + 1 : total;
        if (output != nullptr)
            *output = total == 0 ? 1.0f : current * scale / total;
    }
    void CallHandlers(Object* object)
    {
        for (const LoadProgressHandler& handler : handlers)
            handler.function(object, handler.userData);
    }

    float* output = nullptr;
    float scale = 0.9f;
    float total = 0;
    float current = 0;
    dynamic_array<LoadProgressHandler> handlers;
};
