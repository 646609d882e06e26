#pragma once
// A script's "OnRenderImage" as a camera keeps it, and the camera's side of
// adding and removing such records. Cameras belong to the rendering layer,
// above scripts, so their class installs the host when it is registered.
#include <cstdint>

class Component;
class Object;
struct TypeRecord;

// The source and destination are the camera's render textures.
using ImageFilterCallback = void (*)(Object* owner, Object* source, Object* destination);

enum ImageFilterKind : int32_t
{
    // Runs after the opaque geometry.
    kImageFilterAfterOpaque = 0,
    kImageFilterAtEnd = 1,
    // At the end as well, on the upscaled image.
    kImageFilterAfterScale = 2,
};

struct ImageFilter
{
    Object* owner = nullptr;
    ImageFilterCallback callback = nullptr;
    // After a filter that maps HDR to LDR the chain goes on without HDR.
    uint8_t transformsToLDR = 0;
    int32_t kind = kImageFilterAtEnd;
};

struct ImageFilterHost
{
    const TypeRecord* cameraType;
    void (*add)(Component& camera, const ImageFilter& filter);
    void (*remove)(Component& camera, Object* owner, ImageFilterCallback callback);
};

// Null: no camera type exists and scripts register no filters.
void SetImageFilterHost(const ImageFilterHost* host);
const ImageFilterHost* GetImageFilterHost();
