#include "Runtime/GfxDevice/ThreadCapableGfxDevice.h"

#include "Runtime/Logging/LogMessage.h"

void ThreadCapableGfxDevice::SetShadersMainThread(const ShaderPassPrograms&, const ShaderValueBlock&,
                                                  const ShaderKeywordData&)
{
    LogMessage("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead", 0, __FILE__,
               __LINE__, kLogModeError, 0, 0, 0);
}
