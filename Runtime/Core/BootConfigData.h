#pragma once
// The boot options: ordered keys, each with ordered text values, read from
// the data folder's "boot.config" and the command line once at start-up.
// It lives this low so that every subsystem can read the options; the
// player fills the global store before any other engine thread starts, and
// the store has no lock.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

class BootConfigData
{
public:
    constexpr BootConfigData() = default;
    ~BootConfigData();
    BootConfigData(const BootConfigData&) = delete;
    BootConfigData& operator=(const BootConfigData&) = delete;

    // A null key does nothing; a null value only makes sure the key exists.
    void Append(const char* key, size_t keyLength, const char* value, size_t valueLength);
    // As Append, after the key's values are dropped.
    void Set(const char* key, size_t keyLength, const char* value, size_t valueLength);
    void Clear();

    // Keys are compared without regard to ASCII case, over their whole length.
    bool HasKey(const char* key) const;
    // Null when the key or that value does not exist.
    const char* GetValue(const char* key, size_t index) const;
    const char* GetKey(size_t index) const;
    size_t GetValues(const char* key, const char** out, size_t capacity) const;
    size_t GetKeyCount() const { return m_KeyCount; }
    size_t GetValueCount(const char* key) const;

    // argv[0] is the program: the options after it replace the values that
    // a key had; arguments before the first option go to the key "".
    void InitFromCommandLine(const char* const* argv, int32_t argc);
    // The text ends at its length or at its first NUL; the command line is
    // merged after it.
    void InitFromText(const char* const* argv, int32_t argc, const char* text, size_t length);
    // False when the file cannot be opened or its size cannot be read.
    bool InitFromFile(const char* const* argv, int32_t argc, const char* path);
    // "key=value\n" per value; "key=\n" for a key without values.
    bool WriteToFile(const char* path) const;

private:
    struct Value;
    struct Key;

    Key* FindKey(const char* key, size_t length) const;
    Key* FindOrAddKey(const char* key, size_t length);
    bool IndexKey(Key* key);
    static void FreeValues(Key& key);
    void ParseText(const char* text, size_t length);

    Key* m_First = nullptr;
    Key* m_Last = nullptr;
    size_t m_KeyCount = 0;
    // Open-addressed index over the keys: a file of a great many keys must
    // not cost a walk of the list per line.
    Key** m_Index = nullptr;
    size_t m_IndexCapacity = 0;
};

// The player's store.
BootConfigData& GetBootConfig();
// Formats the path (vsnprintf), then InitFromFile on the player's store.
bool InitBootConfigFromFileFormatted(const char* const* argv, int32_t argc, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

const char* GetBootConfigValue(const char* key, size_t index = 0);
bool HasBootConfigKey(const char* key);
// The key's first value equals the text without regard to ASCII case.
bool BootConfigValueIs(const char* key, const char* text);

// The parsers of typed boot options; false leaves the value alone.
bool ParseBootConfigValue(const char* text, bool& value);
bool ParseBootConfigValue(const char* text, uint32_t& value);
bool ParseBootConfigValue(const char* text, int32_t& value);
bool ParseBootConfigValue(const char* text, uint64_t& value);
bool ParseBootConfigValue(const char* text, int64_t& value);

// A named boot option with its default: the key's first value parsed as T,
// or the default when the key is missing or its value does not parse. A key
// without values reads as true for a bool and as the default otherwise.
template<class T> class BootConfigParameter
{
public:
    BootConfigParameter(const char* key, T defaultValue, BootConfigData& data = GetBootConfig())
        : m_Data(data), m_Key(key), m_Default(defaultValue)
    {
    }

    T Get() const
    {
        if (!m_Data.HasKey(m_Key))
            return m_Default;
        const char* text = m_Data.GetValue(m_Key, 0);
        T value = m_Default;
        if (text == nullptr)
        {
            if constexpr (std::is_same_v<T, bool>)
                return true;
            return m_Default;
        }
        return ParseBootConfigValue(text, value) ? value : m_Default;
    }
    operator T() const { return Get(); }

private:
    BootConfigData& m_Data;
    const char* m_Key;
    T m_Default;
};
