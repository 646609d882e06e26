#pragma once
// The class that the stream and converting-read harnesses fill: every kind of
// field a transfer function declares.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Serialization/StreamingInfo.h"

struct FuzzedInner
{
    // Not an aggregate: the array's labelled construction must not take the
    // label for the first field.
    FuzzedInner() {}

    int16_t small = 0;
    EngineString label;
    static const char* GetTypeString() { return "FuzzedInner"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(small, "small");
        transfer.Align();
        transfer.Transfer(label, "label");
    }
};

struct FuzzedLayout
{
    bool flag = false;
    uint8_t byte = 0;
    int32_t count = 0;
    float ratio = 0;
    uint64_t big = 0;
    double precise = 0;
    EngineString name;
    dynamic_array<int32_t> numbers{kMemTempAlloc};
    dynamic_array<EngineString> words{kMemTempAlloc};
    dynamic_array<Vector3f> points{kMemTempAlloc};
    dynamic_array<FuzzedInner> inners{kMemTempAlloc};
    ColorRGBA color;
    StreamingInfo stream;

    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Transfer(byte, "byte");
        transfer.Align();
        transfer.Transfer(count, "count");
        transfer.Transfer(ratio, "ratio");
        transfer.Transfer(big, "big");
        transfer.Transfer(precise, "precise");
        transfer.Transfer(name, "name");
        transfer.Transfer(numbers, "numbers");
        transfer.Transfer(words, "words");
        transfer.Transfer(points, "points");
        transfer.Transfer(inners, "inners");
        transfer.Transfer(color, "color");
        transfer.Transfer(stream, "stream");
    }
};
