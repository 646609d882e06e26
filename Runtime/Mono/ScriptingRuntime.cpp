#include "Runtime/Mono/ScriptingRuntime.h"

#include <atomic>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Logging/LogMessageRecord.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ManagedStrings.h"

namespace
{
// Installed during start-up before any script runs; relaxed loads suffice.
std::atomic<ScriptingAddInternalCallFunction> g_AddInternalCall{nullptr};
std::atomic<NativeInstanceIDReader> g_InstanceIDReader{nullptr};

constexpr LogModeFlags kManagedExceptionMode = 0x20100;
} // namespace

void SetScriptingAddInternalCall(ScriptingAddInternalCallFunction function)
{
    g_AddInternalCall.store(function, std::memory_order_relaxed);
}

void RegisterInternalCall(const char* name, const void* function)
{
    if (ScriptingAddInternalCallFunction add = g_AddInternalCall.load(std::memory_order_relaxed))
        add(name, function);
}

void EngineStringFromManagedRef(EngineString& output, ManagedStringRef managed)
{
    if (managed == nullptr || managed->length <= 0)
    {
        output = EngineString(output.GetMemoryLabel());
        return;
    }
    output = ReadManagedString(managed, output.GetMemoryLabel());
}

void* GetNativeObjectPointer(ManagedObjectRef wrapper)
{
    return wrapper != nullptr ? wrapper->cachedNativePointer : nullptr;
}

void SetNativeInstanceIDReader(NativeInstanceIDReader reader)
{
    g_InstanceIDReader.store(reader, std::memory_order_relaxed);
}

int32_t GetNativeInstanceID(const void* nativeObject)
{
    NativeInstanceIDReader reader = g_InstanceIDReader.load(std::memory_order_relaxed);
    return nativeObject != nullptr && reader != nullptr ? reader(nativeObject) : 0;
}

void LogManagedException(ScriptingException* exception, int32_t instanceID, const char* prefix, bool notify)
{
    ManagedExceptionText text;
    ExtractManagedExceptionText(reinterpret_cast<MonoException*>(exception), text);
    EngineString message(kMemString);
    if (prefix != nullptr)
        message = prefix;
    message += text.message;
    LogMessageRecord record;
    record.message = message.c_str();
    record.stackTrace = text.processedStackTrace.c_str();
    record.logStackTrace = text.rawStackTrace.c_str();
    record.errorNumber = int32_t(text.errorNumber);
    record.file = text.file.c_str();
    record.line = text.line;
    record.mode = kManagedExceptionMode;
    record.instanceID = instanceID;
    record.identifier = 0;
    record.notify = notify;
    record.Print();
}
