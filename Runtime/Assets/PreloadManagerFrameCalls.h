#pragma once
// What the loading queue asks of the texture uploads and of the procedural
// materials. Both live above the asset layer, so their owners install these
// calls when the runtime starts; without them there is nothing to upload and
// no procedural work.
#include <cstdint>

class Object;

// A loaded texture whose data was still on its way to the graphics device:
// the owner's handle and the fence recorded when the upload was queued.
struct PendingUpload
{
    const void* handle = nullptr;
    int32_t fence = 0;
};

struct PreloadUploadCalls
{
    // Main thread, once per preload step.
    void (*frameStep)();
    // Loading thread; false for objects with nothing pending (all but textures).
    bool (*getPendingUpload)(Object& object, PendingUpload& out);
    // Main thread.
    bool (*isUploadComplete)(const void* handle, int32_t fence);
};

struct PreloadProceduralMaterialCalls
{
    // Loading thread, once per object-loading or scene-loading Perform.
    void (*countLoad)();
    // True while generation is queued or running.
    bool (*isProcessing)();
    // Main thread, while processing; the argument is the step's flag bit 0.
    void (*updateMainThread)(bool flag);
};

// Null removes the calls. Installed before the loading thread first starts.
void SetPreloadUploadCalls(const PreloadUploadCalls* calls);
const PreloadUploadCalls* GetPreloadUploadCalls();
void SetPreloadProceduralMaterialCalls(const PreloadProceduralMaterialCalls* calls);
const PreloadProceduralMaterialCalls* GetPreloadProceduralMaterialCalls();
