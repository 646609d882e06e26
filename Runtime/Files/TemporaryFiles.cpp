#include "Runtime/Files/TemporaryFiles.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/GUID.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessage.h"

EngineString GetUniquePathWithPrefix(const EngineString& prefix)
{
    // Only a file counts as a collision; a folder of that name does not.
    for (;;)
    {
        EngineString candidate(prefix);
        candidate.append(GUIDToString(NewGUID()));
        if (!FileExists(candidate))
            return candidate;
    }
}

EngineString GetUniquePathInFolder(const EngineString& folder)
{
    for (;;)
    {
        EngineString candidate = JoinPath(folder, GUIDToString(NewGUID()));
        if (!FileExists(candidate))
            return candidate;
    }
}

EngineString GetUniqueTempPath()
{
    return GetUniquePathWithPrefix(EngineString("Temp/OrvixTempFile-"));
}

bool CanCreateFileInFolder(const EngineString& folder)
{
    const EngineString path = GetUniquePathWithPrefix(JoinPath(folder, EngineString("OrvixTempFile-")));
    const FileSystemEntry entry(path);
    const bool created = entry.CreateEmptyFile();
    entry.Delete(false);
    return created;
}

EngineString CreateUniqueTemporaryDirectory(const EngineString& prefix, int32_t attempts)
{
    for (int32_t attempt = 0; attempt < attempts; ++attempt)
    {
        EngineString candidate(prefix);
        candidate.append(GUIDToString(NewGUID()));
        const FileSystemEntry entry(candidate);
        if (entry.Exists())
        {
            const EngineString message = PrintfToString("Temporary cache directory '%s' exists", candidate.c_str());
            LogMessage(message.c_str(), 0, "", __LINE__, kLogModeScriptWarning, 0, 0, 0);
            continue;
        }
        if (entry.CreateDirectory())
            return candidate;
        const EngineString message =
            PrintfToString("Failed to create temporary cache directory '%s'", candidate.c_str());
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeScriptWarning, 0, 0, 0);
    }
    return EngineString(kMemString);
}
