#include "Modules/AssetBundle/AssetBundleNames.h"

#include <cstring>

#include "Runtime/Core/StringComparison.h"

namespace
{
const char* const kBundleFilePrefixes[] = {"BuildPlayer-", "CustomAssetBundle", "CAB"};
} // namespace

bool IsAssetBundleFileName(const EngineString& fileName)
{
    for (const char* prefix : kBundleFilePrefixes)
    {
        if (HasPrefix(fileName.c_str(), prefix))
            return true;
    }
    return false;
}

EngineString GetArchiveMountFolder(const EngineString& fileName)
{
    EngineString folder(kMemString);
    if (!IsAssetBundleFileName(fileName))
        return folder;
    const char* text = fileName.c_str();
    const size_t length = fileName.size();
    size_t start = length;
    while (start > 0 && text[start - 1] != '/')
        --start;
    size_t end = length;
    for (size_t i = length; i > start; --i)
    {
        if (text[i - 1] == '.')
        {
            end = i - 1;
            break;
        }
    }
    folder.Assign(text + start, end - start);
    folder.push_back('/');
    return folder;
}

EngineString GetArchiveMountPath(const EngineString& fileName)
{
    EngineString path(kArchiveMountRoot, sizeof(kArchiveMountRoot) - 1, kMemString);
    path.append(GetArchiveMountFolder(fileName));
    return path;
}
