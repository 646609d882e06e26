#include "Runtime/Files/ManagedStream/ManagedStreamCalls.h"

#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ManagedThreads.h"

namespace
{
constexpr const char* kAssembly = "OrvixEngine.CoreModule.dll";
constexpr const char* kNamespace = "OrvixEngine";
constexpr const char* kClass = "ManagedStreamHelpers";
constexpr const char* kReadMethod = "ManagedStreamRead";
constexpr const char* kSeekMethod = "ManagedStreamSeek";
constexpr const char* kLengthMethod = "ManagedStreamLength";

bool HasHelperMethod(const char* method)
{
    return HasManagedStaticMethod(kAssembly, kNamespace, kClass, method);
}

thread_local int t_SkippedAttaches = 0;

class CoreModuleStreamCalls final : public ManagedStreamCalls
{
public:
    // Asked of the loaded core module each time: the runtime may load after
    // the file was made.
    bool HasReadMethod() override { return HasHelperMethod(kReadMethod); }
    bool HasSeekMethod() override { return HasHelperMethod(kSeekMethod); }
    bool HasLengthMethod() override { return HasHelperMethod(kLengthMethod); }

    bool Read(ManagedArrayRef buffer, int32_t offset, int32_t count, ManagedObjectRef stream,
              int32_t* bytesRead) override
    {
        ManagedCall call;
        call.InitForStaticMethod(kAssembly, kNamespace, kClass, kReadMethod);
        // The array goes as it is: the managed side writes into it.
        call.AddRawRef(buffer);
        call.AddInt(offset);
        call.AddInt(count);
        call.AddObject(stream);
        call.AddValueRef(bytesRead);
        return Run(call);
    }

    bool Seek(int64_t offset, int32_t origin, ManagedObjectRef stream, int64_t* position) override
    {
        ManagedCall call;
        call.InitForStaticMethod(kAssembly, kNamespace, kClass, kSeekMethod);
        call.AddInt64(offset);
        call.AddEnum(origin);
        call.AddObject(stream);
        call.AddValueRef(position);
        return Run(call);
    }

    bool Length(ManagedObjectRef stream, int64_t* length) override
    {
        ManagedCall call;
        call.InitForStaticMethod(kAssembly, kNamespace, kClass, kLengthMethod);
        call.AddObject(stream);
        call.AddValueRef(length);
        return Run(call);
    }

    ManagedArrayRef NewByteArray(int32_t length) override
    {
        return NewManagedArray(GetStandardManagedClasses().byteClass, 1, length);
    }

    // A null domain (no runtime yet) attaches nothing, and its detach must
    // not undo an outer attachment of the same thread: pairs nest, so a
    // per-thread count of skipped attaches tells them apart.
    void AttachThread(MonoDomain* domain) override
    {
        if (domain == nullptr)
        {
            ++t_SkippedAttaches;
            return;
        }
        AttachThreadToManagedRuntime(domain);
    }
    void DetachThread() override
    {
        if (t_SkippedAttaches > 0)
        {
            --t_SkippedAttaches;
            return;
        }
        DetachThreadFromManagedRuntime();
    }

private:
    static bool Run(ManagedCall& call)
    {
        ScriptingException* exception = nullptr;
        call.Invoke(&exception);
        return exception == nullptr;
    }
};
} // namespace

ManagedStreamCalls& GetDefaultManagedStreamCalls()
{
    static CoreModuleStreamCalls calls;
    return calls;
}
