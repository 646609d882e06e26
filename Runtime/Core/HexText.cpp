#include "Runtime/Core/HexText.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr char kHexDigits[] = "0123456789abcdef";
// Scratch below these sizes stays on the stack.
constexpr size_t kStackScrambleLimit = 2000;

uint8_t UncheckedHexValue(char c)
{
    if (c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c <= 'Z')
        return static_cast<uint8_t>(c - 'A' + 10);
    return static_cast<uint8_t>(c - 'a' + 10);
}

// Stack storage for small sizes, a TempAlloc block for larger ones.
class ScratchBuffer
{
public:
    explicit ScratchBuffer(size_t size)
        : m_Heap(size >= kStackScrambleLimit ? static_cast<uint8_t*>(AllocateMemory(size, 1, kMemTempAlloc)) : nullptr)
    {
    }
    ~ScratchBuffer()
    {
        if (m_Heap != nullptr)
            FreeMemory(m_Heap, kMemTempAlloc);
    }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    uint8_t* Data(size_t size) { return size >= kStackScrambleLimit ? m_Heap : m_Stack; }

private:
    uint8_t m_Stack[kStackScrambleLimit];
    uint8_t* m_Heap;
};
} // namespace

void HexToBytes(const char* text, size_t count, void* output)
{
    uint8_t* out = static_cast<uint8_t*>(output);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(UncheckedHexValue(text[2 * i]) * 16 + UncheckedHexValue(text[2 * i + 1]));
}

void BytesToHex(const void* bytes, size_t count, char* output)
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        output[2 * i] = kHexDigits[in[i] >> 4];
        output[2 * i + 1] = kHexDigits[in[i] & 0x0F];
    }
}

EngineString BytesToHexString(const void* bytes, size_t count)
{
    EngineString text(kMemString);
    if (count == 0 || !text.resize(2 * count))
        return text;
    BytesToHex(bytes, count, text.GetMutableData());
    return text;
}

void ScrambleWithKey(const void* key, size_t keyLength, const void* input, size_t count, void* output)
{
    const uint8_t* keyBytes = static_cast<const uint8_t*>(key);
    const uint8_t* in = static_cast<const uint8_t*>(input);
    uint8_t* out = static_cast<uint8_t*>(output);
    for (size_t i = 0; i < count; ++i)
    {
        // An empty key would divide by zero; it scrambles with the byte 0 instead.
        const uint8_t keyByte = keyLength != 0 ? keyBytes[i % keyLength] : 0;
        out[i] = static_cast<uint8_t>(((i & 0xFF) + keyByte) ^ in[i]);
    }
}

void ScrambleToHexString(const EngineString& key, const EngineString& text, EngineString& output)
{
    const size_t count = text.size();
    ScratchBuffer scratch(count);
    uint8_t* scrambled = scratch.Data(count);
    if (scrambled == nullptr || !output.resize(2 * count))
        return;
    ScrambleWithKey(key.c_str(), key.size(), text.c_str(), count, scrambled);
    if (count > 0)
        BytesToHex(scrambled, count, output.GetMutableData());
}

void UnscrambleFromHexString(const EngineString& key, const EngineString& hex, EngineString& output)
{
    const size_t count = hex.size() / 2;
    // Hex texts below 4000 digits parse on the stack.
    ScratchBuffer scratch(count);
    uint8_t* parsed = scratch.Data(count);
    if (parsed == nullptr || !output.resize(count))
        return;
    HexToBytes(hex.c_str(), count, parsed);
    if (count > 0)
        ScrambleWithKey(key.c_str(), key.size(), parsed, count, output.GetMutableData());
}
