#pragma once
// The list of functions called for every printed message. It lives with the
// message entry point, below the engine's other callback lists, which name it.

#include "Runtime/Core/FixedCallbackList.h"
#include "Runtime/Logging/LogMessageRecord.h"

using LogMessageCallbackList =
    FixedCallbackList<void(const LogMessageRecord& record, LogMessageType type, bool isMainThread)>;

LogMessageCallbackList& GetLogMessageCallbacks();
