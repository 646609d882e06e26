#pragma once
// Base of the devices that own an API context and can be driven from the
// render worker: the operations of GfxDevice in their order, then two more.

#include "Runtime/GfxDevice/GfxDevice.h"

class GpuProgramReflection;

class ThreadCapableGfxDevice : public GfxDevice
{
public:
    // Shaders reach these devices through SetShadersThreadable only.
    void SetShadersMainThread(const ShaderPassPrograms& programs, const ShaderValueBlock& properties,
                              const ShaderKeywordData& keywords) override;

    // fromWorkerThread: 0 or 1.
    virtual void AcquireMainContext(int32_t) {}
    // Per stage: the program, its parameter layout and its packed values, null without a program.
    virtual void SetShadersThreadable(GpuProgram* const*, const GpuProgramReflection* const*, const uint8_t* const*) {}
};
