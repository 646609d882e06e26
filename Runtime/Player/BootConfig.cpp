#include "Runtime/Player/BootConfig.h"

#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Files/FileUtilities.h"

namespace
{
// Written on the main thread at start-up, read-only afterwards.
std::vector<std::pair<EngineString, EngineString>> g_BootOptions;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

EngineString Trimmed(const char* begin, const char* end)
{
    while (begin < end && IsBlank(*begin))
        ++begin;
    while (end > begin && IsBlank(end[-1]))
        --end;
    return EngineString(begin, size_t(end - begin));
}
} // namespace

void ParseBootConfig(const char* text, size_t length)
{
    g_BootOptions.clear();
    const char* cursor = text;
    const char* const end = text + length;
    while (cursor < end)
    {
        const char* lineEnd = static_cast<const char*>(std::memchr(cursor, '\n', size_t(end - cursor)));
        if (lineEnd == nullptr)
            lineEnd = end;
        const char* equals = static_cast<const char*>(std::memchr(cursor, '=', size_t(lineEnd - cursor)));
        if (equals != nullptr)
        {
            EngineString key = Trimmed(cursor, equals);
            if (!key.empty())
                g_BootOptions.emplace_back(std::move(key), Trimmed(equals + 1, lineEnd));
        }
        cursor = lineEnd + 1;
    }
}

bool LoadBootConfig(const EngineString& dataFolder)
{
    EngineString text;
    if (!ReadFileToString(text, JoinPath(dataFolder, EngineString("boot.config"))))
    {
        g_BootOptions.clear();
        return false;
    }
    ParseBootConfig(text.c_str(), text.size());
    return true;
}

void ClearBootConfig()
{
    g_BootOptions.clear();
    g_BootOptions.shrink_to_fit();
}

const char* GetBootConfigValue(const char* key, size_t index)
{
    if (key == nullptr)
        return nullptr;
    for (const auto& option : g_BootOptions)
        if (std::strcmp(option.first.c_str(), key) == 0 && index-- == 0)
            return option.second.c_str();
    return nullptr;
}

bool BootConfigHasValue(const char* key, const char* value)
{
    if (key == nullptr || value == nullptr)
        return false;
    for (const auto& option : g_BootOptions)
        if (std::strcmp(option.first.c_str(), key) == 0 && std::strcmp(option.second.c_str(), value) == 0)
            return true;
    return false;
}
