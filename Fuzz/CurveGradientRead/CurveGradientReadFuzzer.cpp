// First byte: which value to read (bits 0-1: float, vector or quaternion
// curve, or gradient) and which reader (bit 2: the plain stream reader or the
// reader that knows a stored version, bit 3 the stored version 1 or 2). The
// rest is the stored data. Whatever is read is then evaluated: curves at
// times inside, outside and at the ends of their range, gradients in both
// forms, so corrupt counts, unsorted or non-finite keys and odd wrap codes
// must all stay inside the arrays.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/CurveKeyUtilities.h"
#include "Runtime/Math/Gradient.h"

#include "Tests/Runtime/Math/TransferTestVisitors.h"

#include <cstdint>
#include <cstring>

namespace
{
const float kSampleTimes[] = {-1e30f, -2.5f, -1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 1.5f, 3.75f, 1e30f};

template<class T> void ReadAndEvaluateCurve(transfer_test::StreamReadTransfer& reader)
{
    AnimationCurveT<T> curve;
    curve.Transfer(reader);
    std::pair<float, float> range = curve.GetRange();
    for (float t : kSampleTimes)
    {
        curve.Evaluate(t);
        curve.EvaluateWithoutCache(t);
        curve.EvaluateClamp(t);
    }
    curve.Evaluate(range.first);
    curve.Evaluate(range.second);
    curve.Evaluate((range.first + range.second) * 0.5f);
    AnimationCurveT<T> clipped;
    ClipCurve(curve, clipped, range.first + 0.1f, range.second - 0.1f);
    curve.RemoveNonFiniteKeys();
    curve.InvalidateCache();
    curve.Evaluate(0.5f);
}

void ReadAndEvaluateGradient(transfer_test::StreamReadTransfer& reader)
{
    Gradient gradient;
    gradient.Transfer(reader);
    for (float t : kSampleTimes)
        gradient.Evaluate(t);
    OptimizedGradient optimized;
    gradient.BuildOptimized(optimized);
    if (optimized.count < 1 || optimized.count > 16)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const int storedVersion = (selector & 4) != 0 ? ((selector & 8) != 0 ? 1 : 2) : 0;
    // An exact-size copy, so reading past the end is caught by the sanitizers.
    std::vector<uint8_t> stored(data + 1, data + size);
    transfer_test::StreamReadTransfer reader(stored.data(), stored.size(), storedVersion);
    switch (selector & 3)
    {
    case 0:
        ReadAndEvaluateCurve<float>(reader);
        break;
    case 1:
        ReadAndEvaluateCurve<Vector3f>(reader);
        break;
    case 2:
        ReadAndEvaluateCurve<Quaternionf>(reader);
        break;
    default:
        ReadAndEvaluateGradient(reader);
        break;
    }
    return 0;
}
