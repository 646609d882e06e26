#include "Modules/AssetBundle/AssetBundleCacheInfo.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/NumberText.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileUtilities.h"

namespace
{
// Both writers pass these flags; the local handler ignores them.
constexpr int32_t kInfoFileFlags = 2 | 8;

// Start and length of each non-empty line, without copying the text.
struct LineSpan
{
    const char* start;
    size_t length;
};

// The line's number as strtoll reads it; the span is copied so that the
// reader stops at the line's end.
int64_t ParseLineNumber(const LineSpan& line)
{
    const EngineString copy(line.start, line.length, kMemTempAlloc);
    return StringToInt64(copy.c_str());
}

// Up to `wanted` lines from the text, from `from` on; answers how many.
size_t CollectLines(const char* text, size_t length, size_t& from, LineSpan* lines, size_t wanted)
{
    size_t found = 0;
    while (found < wanted && from < length)
    {
        size_t end = from;
        while (end < length && text[end] != '\n')
            ++end;
        if (end > from)
            lines[found++] = {text + from, end - from};
        from = end + 1;
    }
    return found;
}

bool WriteWholeTextFile(const EngineString& path, const EngineString& text)
{
    File file;
    if (!file.Open(path, 1, 0))
        return false;
    SetFileFlags(path, kInfoFileFlags, kInfoFileFlags);
    const bool written = file.Write(text.c_str(), text.size());
    return file.Close() && written;
}

EngineString InfoPath(const EngineString& folder)
{
    return JoinPath(folder, EngineString(kCacheInfoFileName));
}
} // namespace

void ParseVersionInfo(const char* text, size_t length, bool wantFiles, VersionInfoContents& contents)
{
    contents = VersionInfoContents();
    size_t position = 0;
    LineSpan head[3];
    const size_t headLines = CollectLines(text, length, position, head, 3);
    if (headLines < 2 || ParseLineNumber(head[0]) >= 0)
        return;
    contents.hasTime = true;
    contents.time = ParseLineNumber(head[1]);
    if (headLines < 3)
        return;
    contents.hasCount = true;
    if (!wantFiles)
        return;
    const int64_t count = ParseLineNumber(head[2]);
    if (count < 0)
        return;
    // Some line must follow the count, even for a count of 0.
    size_t afterCount = position;
    LineSpan next;
    if (CollectLines(text, length, afterCount, &next, 1) == 0)
        return;
    // Names are copied one line at a time, so a huge count costs no more
    // than the lines that are really there.
    for (int64_t i = 0; i < count; ++i)
    {
        LineSpan name;
        if (CollectLines(text, length, position, &name, 1) == 0)
        {
            contents.files.clear();
            return;
        }
        contents.files.emplace_back(name.start, name.length, kMemString);
    }
    contents.hasFiles = true;
}

bool ReadVersionInfo(const EngineString& versionFolder, int64_t* time, EngineStringVector* files)
{
    EngineString text(kMemString);
    if (!ReadFileToString(text, InfoPath(versionFolder)))
        return false;
    VersionInfoContents contents;
    ParseVersionInfo(text.c_str(), text.size(), files != nullptr, contents);
    if (!contents.hasTime)
        return false;
    if (time != nullptr)
        *time = contents.time;
    if (!contents.hasCount)
        return false;
    if (files == nullptr)
        return true;
    if (!contents.hasFiles)
        return false;
    files->swap(contents.files);
    return true;
}

bool ReadVersionInfoTime(const EngineString& versionFolder, int64_t& time)
{
    EngineString text(kMemString);
    if (!ReadFileToString(text, InfoPath(versionFolder)))
        return false;
    VersionInfoContents contents;
    ParseVersionInfo(text.c_str(), text.size(), false, contents);
    if (!contents.hasTime)
        return false;
    time = contents.time;
    return true;
}

EngineString FormatVersionInfo(const EngineStringVector& files, int64_t time)
{
    EngineString text = PrintfToString("-1\n%lld\n%d\n", static_cast<long long>(time), static_cast<int>(files.size()));
    for (const EngineString& name : files)
    {
        text.append(name);
        text.push_back('\n');
    }
    return text;
}

int32_t WriteVersionInfo(const EngineString& versionFolder, const EngineStringVector& files, int64_t time)
{
    const EngineString text = FormatVersionInfo(files, time);
    if (!WriteWholeTextFile(InfoPath(versionFolder), text))
        return 0;
    return static_cast<int32_t>(text.size());
}

EngineString FormatCacheHeader(int64_t expirationTime, int64_t oldestTime)
{
    return PrintfToString("%llu\n%d\n%llu\n", static_cast<unsigned long long>(expirationTime), 1,
                          static_cast<unsigned long long>(oldestTime));
}

bool ParseCacheHeader(const char* text, size_t length, int64_t& expirationTime)
{
    size_t position = 0;
    LineSpan first;
    if (CollectLines(text, length, position, &first, 1) == 0)
        return false;
    expirationTime = ParseLineNumber(first);
    return true;
}

bool ReadCacheHeader(const EngineString& cacheFolder, int64_t& expirationTime)
{
    EngineString text(kMemString);
    if (!ReadFileToString(text, InfoPath(cacheFolder)))
        return false;
    return ParseCacheHeader(text.c_str(), text.size(), expirationTime);
}

bool WriteCacheHeaderFile(const EngineString& cacheFolder, int64_t expirationTime, int64_t oldestTime)
{
    return WriteWholeTextFile(InfoPath(cacheFolder), FormatCacheHeader(expirationTime, oldestTime));
}
