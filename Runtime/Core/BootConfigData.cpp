#include "Runtime/Core/BootConfigData.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/StringComparison.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

// Entries come from the C heap: the store outlives the engine's allocators
// (it is released at process exit) and may be filled before they exist.
struct BootConfigData::Value
{
    Value* next;
    char text[1];
};

struct BootConfigData::Key
{
    Key* next;
    Value* firstValue;
    Value* lastValue;
    size_t length;
    size_t valueCount;
    char text[1];
};

namespace
{
constexpr size_t kStackReadCapacity = 1998;
constexpr size_t kLongestFormattedPath = 2147483646;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsWhiteSpace(char c)
{
    return IsBlank(c) || IsLineBreak(c);
}

size_t HashKey(const char* key, size_t length)
{
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ FoldAsciiCase(static_cast<unsigned char>(key[i]))) * 1099511628211ull;
    return static_cast<size_t>(hash);
}

bool KeyEquals(const char* stored, size_t storedLength, const char* key, size_t length)
{
    return storedLength == length && CompareNoCaseN(stored, key, length) == 0;
}

template<class Entry> Entry* AllocateEntry(const char* text, size_t length)
{
    if (length > SIZE_MAX - sizeof(Entry))
        return nullptr;
    Entry* entry = static_cast<Entry*>(std::malloc(sizeof(Entry) + length));
    if (entry == nullptr)
    {
        LogMessage("Out of memory storing a boot configuration entry", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return nullptr;
    }
    std::memset(entry, 0, sizeof(Entry));
    if (length != 0)
        std::memcpy(entry->text, text, length);
    entry->text[length] = '\0';
    return entry;
}

// The scanned text and where the scan is; the end is the length or the first NUL.
struct TextCursor
{
    const char* at;
    const char* end;
    bool AtEnd() const { return at == end; }
};
} // namespace

BootConfigData::~BootConfigData()
{
    Clear();
}

void BootConfigData::FreeValues(Key& key)
{
    for (Value* value = key.firstValue; value != nullptr;)
    {
        Value* next = value->next;
        std::free(value);
        value = next;
    }
    key.firstValue = nullptr;
    key.lastValue = nullptr;
    key.valueCount = 0;
}

void BootConfigData::Clear()
{
    for (Key* key = m_First; key != nullptr;)
    {
        Key* next = key->next;
        FreeValues(*key);
        std::free(key);
        key = next;
    }
    std::free(m_Index);
    m_First = nullptr;
    m_Last = nullptr;
    m_KeyCount = 0;
    m_Index = nullptr;
    m_IndexCapacity = 0;
}

BootConfigData::Key* BootConfigData::FindKey(const char* key, size_t length) const
{
    if (m_IndexCapacity == 0)
        return nullptr;
    const size_t mask = m_IndexCapacity - 1;
    for (size_t slot = HashKey(key, length) & mask;; slot = (slot + 1) & mask)
    {
        Key* entry = m_Index[slot];
        if (entry == nullptr)
            return nullptr;
        if (KeyEquals(entry->text, entry->length, key, length))
            return entry;
    }
}

bool BootConfigData::IndexKey(Key* key)
{
    // At most half full, so that every probe ends at an empty slot.
    if ((m_KeyCount + 1) * 2 > m_IndexCapacity)
    {
        const size_t capacity = m_IndexCapacity == 0 ? 64 : m_IndexCapacity * 2;
        Key** index = static_cast<Key**>(std::calloc(capacity, sizeof(Key*)));
        if (index == nullptr)
        {
            LogMessage("Out of memory indexing the boot configuration", 0, "", __LINE__, kLogModeError, 0, 0, 0);
            return false;
        }
        for (Key* entry = m_First; entry != nullptr; entry = entry->next)
        {
            size_t slot = HashKey(entry->text, entry->length) & (capacity - 1);
            while (index[slot] != nullptr)
                slot = (slot + 1) & (capacity - 1);
            index[slot] = entry;
        }
        std::free(m_Index);
        m_Index = index;
        m_IndexCapacity = capacity;
    }
    size_t slot = HashKey(key->text, key->length) & (m_IndexCapacity - 1);
    while (m_Index[slot] != nullptr)
        slot = (slot + 1) & (m_IndexCapacity - 1);
    m_Index[slot] = key;
    return true;
}

BootConfigData::Key* BootConfigData::FindOrAddKey(const char* key, size_t length)
{
    if (Key* existing = FindKey(key, length))
        return existing;
    Key* entry = AllocateEntry<Key>(key, length);
    if (entry == nullptr)
        return nullptr;
    entry->length = length;
    if (!IndexKey(entry))
    {
        std::free(entry);
        return nullptr;
    }
    if (m_Last != nullptr)
        m_Last->next = entry;
    else
        m_First = entry;
    m_Last = entry;
    ++m_KeyCount;
    return entry;
}

void BootConfigData::Append(const char* key, size_t keyLength, const char* value, size_t valueLength)
{
    if (key == nullptr)
        return;
    Key* entry = FindOrAddKey(key, keyLength);
    if (entry == nullptr || value == nullptr)
        return;
    Value* added = AllocateEntry<Value>(value, valueLength);
    if (added == nullptr)
        return;
    if (entry->lastValue != nullptr)
        entry->lastValue->next = added;
    else
        entry->firstValue = added;
    entry->lastValue = added;
    ++entry->valueCount;
}

void BootConfigData::Set(const char* key, size_t keyLength, const char* value, size_t valueLength)
{
    if (key == nullptr)
        return;
    if (Key* entry = FindOrAddKey(key, keyLength))
        FreeValues(*entry);
    Append(key, keyLength, value, valueLength);
}

bool BootConfigData::HasKey(const char* key) const
{
    return key != nullptr && FindKey(key, std::strlen(key)) != nullptr;
}

const char* BootConfigData::GetValue(const char* key, size_t index) const
{
    const Key* entry = key != nullptr ? FindKey(key, std::strlen(key)) : nullptr;
    if (entry == nullptr)
        return nullptr;
    for (const Value* value = entry->firstValue; value != nullptr; value = value->next)
        if (index-- == 0)
            return value->text;
    return nullptr;
}

const char* BootConfigData::GetKey(size_t index) const
{
    for (const Key* key = m_First; key != nullptr; key = key->next)
        if (index-- == 0)
            return key->text;
    return nullptr;
}

size_t BootConfigData::GetValues(const char* key, const char** out, size_t capacity) const
{
    const Key* entry = key != nullptr ? FindKey(key, std::strlen(key)) : nullptr;
    size_t copied = 0;
    for (const Value* value = entry != nullptr ? entry->firstValue : nullptr; value != nullptr && copied < capacity;
         value = value->next)
        out[copied++] = value->text;
    return copied;
}

size_t BootConfigData::GetValueCount(const char* key) const
{
    const Key* entry = key != nullptr ? FindKey(key, std::strlen(key)) : nullptr;
    return entry != nullptr ? entry->valueCount : 0;
}

void BootConfigData::InitFromCommandLine(const char* const* argv, int32_t argc)
{
    const char* key = "";
    size_t keyLength = 0;
    for (int32_t i = 1; i < argc && argv != nullptr; ++i)
    {
        const char* argument = argv[i];
        if (argument == nullptr)
            continue;
        const bool isOption = argument[0] == '-' && argument[1] != '\0' &&
                              !(argument[1] >= '0' && argument[1] <= '9');
        if (isOption)
        {
            key = argument + 1;
            keyLength = std::strlen(key);
            Set(key, keyLength, nullptr, 0);
        }
        else
        {
            Append(key, keyLength, argument, std::strlen(argument));
        }
    }
}

void BootConfigData::ParseText(const char* text, size_t length)
{
    const void* nul = text != nullptr ? std::memchr(text, '\0', length) : nullptr;
    TextCursor cursor{text, nul != nullptr ? static_cast<const char*>(nul) : text + (text != nullptr ? length : 0)};
    while (true)
    {
        while (!cursor.AtEnd() && IsWhiteSpace(*cursor.at))
            ++cursor.at;
        if (cursor.AtEnd())
            return;

        const char* keyBegin = cursor.at;
        const char* keyEnd = cursor.at;
        while (!cursor.AtEnd() && *cursor.at != '=' && !IsLineBreak(*cursor.at))
        {
            if (!IsBlank(*cursor.at))
                keyEnd = cursor.at + 1;
            ++cursor.at;
        }
        const size_t keyLength = size_t(keyEnd - keyBegin);
        if (cursor.AtEnd())
        {
            if (keyLength != 0)
                Append(keyBegin, keyLength, nullptr, 0);
            return;
        }
        ++cursor.at;

        while (!cursor.AtEnd() && IsBlank(*cursor.at))
            ++cursor.at;
        const char* valueBegin = cursor.at;
        const char* valueEnd = cursor.at;
        while (!cursor.AtEnd() && !IsLineBreak(*cursor.at))
        {
            if (!IsBlank(*cursor.at))
                valueEnd = cursor.at + 1;
            ++cursor.at;
        }
        Append(keyBegin, keyLength, valueBegin, size_t(valueEnd - valueBegin));
        if (!cursor.AtEnd())
            ++cursor.at;
    }
}

void BootConfigData::InitFromText(const char* const* argv, int32_t argc, const char* text, size_t length)
{
    ParseText(text, length);
    InitFromCommandLine(argv, argc);
}

bool BootConfigData::InitFromFile(const char* const* argv, int32_t argc, const char* path)
{
    FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr)
        return false;
    // A folder opens too, and its end lies where no buffer can reach.
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))
    {
        std::fclose(file);
        return false;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    // A size that cannot be read (a pipe, a folder) makes the file unreadable.
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
    {
        std::fclose(file);
        return false;
    }
    const size_t byteCount = static_cast<size_t>(size);
    char stackBuffer[kStackReadCapacity + 1];
    char* buffer = stackBuffer;
    if (byteCount > kStackReadCapacity)
    {
        buffer = static_cast<char*>(
            AllocateMemory(byteCount + 1, 1, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
        if (buffer == nullptr)
        {
            std::fclose(file);
            return false;
        }
    }
    const size_t read = std::fread(buffer, 1, byteCount, file);
    std::fclose(file);
    buffer[read] = '\0';
    InitFromText(argv, argc, buffer, read);
    if (buffer != stackBuffer)
        FreeMemory(buffer, kMemTempAlloc);
    return true;
}

bool BootConfigData::WriteToFile(const char* path) const
{
    FILE* file = path != nullptr ? std::fopen(path, "wb") : nullptr;
    if (file == nullptr)
        return false;
    for (const Key* key = m_First; key != nullptr; key = key->next)
    {
        if (key->firstValue == nullptr)
        {
            std::fwrite(key->text, 1, key->length, file);
            std::fputs("=\n", file);
        }
        for (const Value* value = key->firstValue; value != nullptr; value = value->next)
        {
            std::fwrite(key->text, 1, key->length, file);
            std::fputc('=', file);
            std::fputs(value->text, file);
            std::fputc('\n', file);
        }
    }
    std::fclose(file);
    return true;
}

namespace
{
// Constant-initialised: readable by static initialisers; released at exit.
BootConfigData g_BootConfig;
} // namespace

BootConfigData& GetBootConfig()
{
    return g_BootConfig;
}

bool InitBootConfigFromFileFormatted(const char* const* argv, int32_t argc, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0 || static_cast<size_t>(length) > kLongestFormattedPath)
    {
        va_end(arguments);
        return false;
    }
    char* path = static_cast<char*>(
        AllocateMemory(static_cast<size_t>(length) + 1, 1, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    if (path == nullptr)
    {
        va_end(arguments);
        return false;
    }
    std::vsnprintf(path, static_cast<size_t>(length) + 1, format, arguments);
    va_end(arguments);
    const bool loaded = g_BootConfig.InitFromFile(argv, argc, path);
    FreeMemory(path, kMemTempAlloc);
    return loaded;
}

const char* GetBootConfigValue(const char* key, size_t index)
{
    return g_BootConfig.GetValue(key, index);
}

bool HasBootConfigKey(const char* key)
{
    return g_BootConfig.HasKey(key);
}

bool BootConfigValueIs(const char* key, const char* text)
{
    const char* value = g_BootConfig.GetValue(key, 0);
    return value != nullptr && text != nullptr && CompareNoCase(value, text) == 0;
}

bool ParseBootConfigValue(const char* text, bool& value)
{
    for (const char* yes : {"true", "yes", "1"})
        if (CompareNoCase(text, yes) == 0)
            return value = true, true;
    for (const char* no : {"false", "no", "0"})
        if (CompareNoCase(text, no) == 0)
            return value = false, true;
    return false;
}

namespace
{
// sscanf into the C type of the format, then into the option's type.
template<class Parsed, class T> bool ParseWithFormat(const char* text, const char* format, T& value)
{
    Parsed parsed = 0;
    if (std::sscanf(text, format, &parsed) != 1)
        return false;
    value = static_cast<T>(parsed);
    return true;
}
} // namespace

bool ParseBootConfigValue(const char* text, uint32_t& value)
{
    return ParseWithFormat<unsigned>(text, "%u", value);
}

bool ParseBootConfigValue(const char* text, int32_t& value)
{
    return ParseWithFormat<int>(text, "%d", value);
}

bool ParseBootConfigValue(const char* text, uint64_t& value)
{
    return ParseWithFormat<unsigned long long>(text, "%llu", value);
}

bool ParseBootConfigValue(const char* text, int64_t& value)
{
    return ParseWithFormat<long long>(text, "%lld", value);
}
