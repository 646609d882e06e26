#include "artifacts/generated/common/runtime/OrvixLogWriterBindings.gen.h"

#include "Runtime/Logging/LogMessage.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace OrvixLogWriterBindings
{
void WriteStringToOrvixLog(ManagedStringRef text)
{
    if (text == nullptr)
        return;
    LogPrintf("%s", EngineStringFromManaged(text).c_str());
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.OrvixLogWriter::WriteStringToOrvixLog", InternalCallAddress(&WriteStringToOrvixLog)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace OrvixLogWriterBindings
