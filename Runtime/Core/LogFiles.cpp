#include "Runtime/Core/LogFiles.h"

#include <cstdio>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Logging/LogOutput.h"

bool OpenCleanedLog()
{
    EngineString path = GetCommandLineOptionValue("cleanedLogFile");
    if (path.empty())
    {
        LogPrintf("Unable to open log %s\n", "");
        return false;
    }
    char* characters = path.GetMutableData();
    if (characters == nullptr)
    {
        LogPrintf("Unable to open log %s\n", path.c_str());
        return false;
    }
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (characters[i] == '\\')
            characters[i] = '/';
    }
    // The folder that holds the file is created once the file utilities
    // exist; until then the path is opened as given.
    FILE* stream = std::fopen(path.c_str(), "w");
    if (stream == nullptr)
    {
        LogPrintf("Unable to open log %s\n", path.c_str());
        return false;
    }
    AttachCleanedLog(stream);
    return true;
}

void SetLogPath(const EngineString& path)
{
    SetLogPath(path.c_str());
}

EngineString GetEnvironmentString(const char* name)
{
    return EngineString(GetEnvironmentText(name));
}

EngineString GetLogFileFromEnvironment()
{
    return EngineString(GetLogFileFromEnvironmentText());
}

EngineString GetCleanedLogFileFromEnvironment()
{
    return EngineString(GetCleanedLogFileFromEnvironmentText());
}
