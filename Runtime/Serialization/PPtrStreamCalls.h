#pragma once
// How the stream visitors turn an object reference into its stored pair
// (file index, local identifier) and back. The persistent store installs its
// conversions at start-up; without them, and for in-memory transfers (flag
// 0x4000), the pair is (0, instance ID) so that copies keep their references.
#include <cstdint>

class TransferVisitor;

struct PPtrStreamCalls
{
    void (*instanceIDToFile)(int32_t instanceID, TransferVisitor& transfer, int32_t& fileID, int64_t& pathID);
    int32_t (*fileToInstanceID)(int32_t fileID, int64_t pathID, TransferVisitor& transfer);
};

// Installs the calls (null: none) and gives the previous set.
const PPtrStreamCalls* SetPPtrStreamCalls(const PPtrStreamCalls* calls);
const PPtrStreamCalls* GetPPtrStreamCalls();

void InstanceIDToStoredPPtr(int32_t instanceID, TransferVisitor& transfer, int32_t& fileID, int64_t& pathID);
int32_t StoredPPtrToInstanceID(int32_t fileID, int64_t pathID, TransferVisitor& transfer);
