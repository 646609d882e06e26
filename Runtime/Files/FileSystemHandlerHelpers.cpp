#include "Runtime/Files/FileSystemHandlerHelpers.h"

#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringComparison.h"
#include "Runtime/Logging/LogMessage.h"

bool IsLeftOutByNameFilter(const char* name, bool isFolder, uint32_t filter)
{
    const size_t length = std::strlen(name);
    if ((filter & 0x20) != 0 &&
        (name[0] == '.' || CompareNoCase(name, "cvs") == 0 || (length > 0 && name[length - 1] == '~')))
        return true;
    return (filter & 0x40) != 0 && !isFolder && HasSuffixNoCase(name, length, ".tmp", 4);
}

void ReportFileError(const char* message)
{
    LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

void ReportFileError(const EngineString& message)
{
    ReportFileError(message.c_str());
}
