#pragma once
// A whole file loaded into memory, whose bytes readers hand out by offset.
// The serialized-file layer fills it through the file system
// (LoadResourceImage); this layer sits below the file system.
#include <cstdint>

struct ResourceImage
{
    ResourceImage() = default;
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    // Label Resource, 16-byte aligned; freed with the image.
    void* data = nullptr;
    uint32_t size = 0;
};
