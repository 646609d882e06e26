#pragma once
// Reports a message the first time a combination of text, mode and object is
// seen, until the remembered set is emptied (after every scene load).
#include <cstdint>

#include "Runtime/Logging/LogMessage.h"

class EngineString;

void LogMessageOnce(const EngineString& text, LogModeFlags mode, int32_t instanceID);
void ClearLogMessageOnce();
// Runtime initialiser and clean-up (order 0); before the one and after the
// other every call logs.
void CreateLogMessageOnceSet();
void DestroyLogMessageOnceSet();
bool HasLogMessageOnceSet();
