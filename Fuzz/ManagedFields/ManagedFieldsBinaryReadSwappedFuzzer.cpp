// A script object's fields read from fuzzed stream bytes of the other byte
// order: no read outside the data, no count sized beyond it.
#include "Fuzz/ManagedFields/ManagedFieldsFuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return orvix::fuzz::ReadFuzzedStream<SwappedBinaryReadTransfer>(data, size);
}
