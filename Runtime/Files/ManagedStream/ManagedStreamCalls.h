#pragma once
// The managed side of a stream file: the three static methods of the class
// "ManagedStreamHelpers" and the read buffer's byte array. An interface, so
// that the file's window logic runs without a scripting runtime.
#include <cstdint>

#include "Runtime/Mono/ManagedArrays.h"

struct MonoDomain;

class ManagedStreamCalls
{
public:
    virtual ~ManagedStreamCalls() = default;

    // Whether each method was found with the core managed classes.
    virtual bool HasReadMethod() = 0;
    virtual bool HasSeekMethod() = 0;
    virtual bool HasLengthMethod() = 0;

    // Each answers false when the managed method raised (the exception has
    // been logged with its stack trace); the result word is then undefined.
    virtual bool Read(ManagedArrayRef buffer, int32_t offset, int32_t count, ManagedObjectRef stream,
                      int32_t* bytesRead) = 0;
    // origin: 0 from the start, 1 from the current position, 2 from the end.
    virtual bool Seek(int64_t offset, int32_t origin, ManagedObjectRef stream, int64_t* position) = 0;
    virtual bool Length(ManagedObjectRef stream, int64_t* length) = 0;

    // A managed byte array of the given length; null on failure.
    virtual ManagedArrayRef NewByteArray(int32_t length) = 0;

    // Counted attachment of the calling thread to the domain for one call.
    virtual void AttachThread(MonoDomain* domain) = 0;
    virtual void DetachThread() = 0;
};

// The calls through ManagedCall into "OrvixEngine.CoreModule.dll".
ManagedStreamCalls& GetDefaultManagedStreamCalls();
