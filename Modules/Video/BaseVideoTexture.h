#pragma once
// The texture base of video textures: a 32-bit image buffer that the
// subclass fills each frame and uploads to its GPU texture. Every video
// texture is on one list, which UpdateVideoTextures walks once per frame.
#include <cstddef>
#include <cstdint>

#include "Runtime/Rendering/Texture/Texture.h"

class BaseVideoTexture : public Texture
{
public:
    BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode);
    ~BaseVideoTexture() override;
    BaseVideoTexture(const BaseVideoTexture&) = delete;
    BaseVideoTexture& operator=(const BaseVideoTexture&) = delete;

    // The per-frame step, called only while playing.
    virtual void Update() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }

    int GetGPUWidth() const override { return m_VideoWidth; }
    int GetGPUHeight() const override { return m_VideoHeight; }
    bool HasMipMap() const override { return false; }
    // Copies the image buffer (RGBA32, bottom row first) into the image.
    bool ExtractImage(ImageReference* image, int filterMode, bool matchMipLevel) const override;
    // The pixels come from the video, not from a stored file.
    void AwakeAfterLoad(int32_t) override {}

    // Stores the size, allocates opaque black pixels and makes the GPU
    // texture; false (with the message) when the size cannot be held.
    bool InitVideoMemory(int width, int height);
    void ReleaseVideoMemory();
    // RGBA32 pixels, width x height; null without video memory.
    uint32_t* GetImageBuffer() const { return m_ImageBuffer; }
    // Sends the image buffer to the GPU texture and marks this frame updated.
    void UploadTextureData();
    // A YUYV frame of the video size into the image buffer, rows reversed
    // (the frame's top row is the texture's last). Rows of the frame are
    // sourceRowBytes apart; less than a row (0) means packed, two bytes a
    // pixel.
    void ConvertYUYVFrame(const uint8_t* frame, size_t sourceRowBytes = 0);

    bool IsPlaying() const { return m_IsPlaying; }
    bool WasUpdatedThisFrame() const { return m_UpdatedThisFrame; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }

    // The frame step of all video textures.
    friend void UpdateVideoTextures();

protected:
    void SetPlaying(bool playing) { m_IsPlaying = playing; }

private:
    int m_VideoWidth;
    int m_VideoHeight;
    float m_UVScaleX;
    float m_UVScaleY;
    uint32_t* m_ImageBuffer;
    bool m_IsPlaying;
    bool m_UpdatedThisFrame;
    BaseVideoTexture* m_PreviousVideoTexture;
    BaseVideoTexture* m_NextVideoTexture;
};

// Clears every video texture's updated-this-frame flag and updates the
// playing ones. Installed in the player loop by the video module.
void UpdateVideoTextures();
