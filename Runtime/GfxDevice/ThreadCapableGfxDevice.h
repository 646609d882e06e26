#pragma once
// Base of the devices that own an API context and can be driven from the
// render worker: the operations of GfxDevice in their order, then two more.

#include "Runtime/GfxDevice/GfxDevice.h"

class ThreadCapableGfxDevice : public GfxDevice
{
public:
    // Shaders reach these devices through SetShadersThreadable only.
    void SetShadersMainThread(const ShaderPassPrograms& programs, const ShaderValueBlock& properties,
                              const ShaderKeywordData& keywords) override;

    // fromWorkerThread: 0 or 1.
    virtual void AcquireMainContext(int32_t) {}
    virtual void SetShadersThreadable(GpuProgram* const*, const GpuProgramParameters* const*,
                                      const ShaderValueBlock* const*)
    {
    }
};
