#include "Runtime/Core/LogFiles.h"

#include <cstdio>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/DirectoryCreationHook.h"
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
    // The folder that holds the file; whether it could be made shows in the
    // open below. Without the file utilities linked the path is opened as given.
    size_t folderLength = path.size();
    while (folderLength > 0 && path[folderLength - 1] != '/')
        --folderLength;
    if (folderLength > 1)
        CreateDirectoryRecursiveThroughHook(EngineString(path.c_str(), folderLength - 1));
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
