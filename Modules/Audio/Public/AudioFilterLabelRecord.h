#pragma once
// The audio filters' record of the memory label they allocate under, made by
// a runtime initialise entry and freed by its clean-up.
#include "Runtime/Memory/MemoryLabel.h"

struct AudioFilterLabelRecord
{
    MemoryLabel label;
};

// Null before the runtime initialise entry has run and after its clean-up.
const AudioFilterLabelRecord* GetAudioFilterLabelRecord();
void CreateAudioFilterLabelRecord(void* userData);
void DestroyAudioFilterLabelRecord(void* userData);
