#include "Runtime/Rendering/ShaderKeywords.h"

#include <bit>
#include <cstring>
#include <map>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/GameManagerAllocator.h"

namespace
{
using KeywordMap = std::map<EngineString, int, std::less<EngineString>,
                            GameManagerAllocator<std::pair<const EngineString, int>, kMemShader>>;

// Keywords are registered on the main thread (shader loading, plug-in
// loading); nothing else writes the map, so it has no lock.
KeywordMap* g_Keywords = nullptr;

KeywordMap& GetKeywordMap()
{
    if (g_Keywords == nullptr)
        g_Keywords = new (kMemShader, alignof(KeywordMap), __FILE__, __LINE__) KeywordMap();
    return *g_Keywords;
}

void ClearKeywordRegistry(void*)
{
    KeywordRegistry::Clear();
}

RegisterRuntimeInitializeAndCleanup g_RegisterKeywordRegistry(nullptr, &ClearKeywordRegistry, 0);
} // namespace

int KeywordBitSet::Count() const
{
    int count = 0;
    for (uint64_t word : words)
        count += std::popcount(word);
    return count;
}

bool KeywordBitSet::Intersects(const KeywordBitSet& other) const
{
    for (int i = 0; i < kMaxShaderKeywords / 64; ++i)
    {
        if ((words[i] & other.words[i]) != 0)
            return true;
    }
    return false;
}

void KeywordBitSet::Add(const KeywordBitSet& other)
{
    for (int i = 0; i < kMaxShaderKeywords / 64; ++i)
        words[i] |= other.words[i];
}

int KeywordRegistry::Create(const char* name)
{
    if (name == nullptr)
        return -1;
    KeywordMap& keywords = GetKeywordMap();
    const EngineString key(name, std::strlen(name), kMemShader);
    const auto found = keywords.find(key);
    if (found != keywords.end())
        return found->second;
    if (keywords.size() >= size_t(kMaxShaderKeywords))
    {
        const EngineString message = PrintfToString(
            "Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.", kMaxShaderKeywords, name);
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return kMaxShaderKeywords - 1;
    }
    const int index = static_cast<int>(keywords.size());
    keywords.emplace(key, index);
    return index;
}

int KeywordRegistry::Find(const char* name)
{
    if (g_Keywords == nullptr || name == nullptr)
        return -1;
    const auto found = g_Keywords->find(EngineString(name, std::strlen(name), kMemShader));
    return found != g_Keywords->end() ? found->second : -1;
}

int KeywordRegistry::Count()
{
    return g_Keywords != nullptr ? static_cast<int>(g_Keywords->size()) : 0;
}

void KeywordRegistry::Clear()
{
    DeleteLabelled(g_Keywords, kMemShader);
    g_Keywords = nullptr;
}
