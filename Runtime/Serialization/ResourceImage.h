#pragma once
// A whole file loaded into memory, whose bytes readers hand out by offset.
#include <cstdint>

struct ResourceImage
{
    explicit ResourceImage(const char* path);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    void* data = nullptr;
    uint32_t size = 0;
};
