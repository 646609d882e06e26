// Feeds arbitrary bytes to the boot-configuration text reader with a command
// line taken from the input's first line, then asks for every key it kept
// and every value of those keys.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/BootConfigData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const char* lineEnd = size != 0 ? static_cast<const char*>(std::memchr(text, '\n', size)) : nullptr;
    const size_t commandLineLength = lineEnd != nullptr ? size_t(lineEnd - text) : 0;

    // The first line, split at spaces, is the command line after the program.
    std::vector<std::string> words{"player"};
    std::string word;
    for (size_t i = 0; i < commandLineLength; ++i)
    {
        if (text[i] == ' ')
        {
            words.push_back(word);
            word.clear();
        }
        else if (text[i] != '\0')
        {
            word += text[i];
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& entry : words)
        argv.push_back(entry.c_str());

    BootConfigData store;
    const size_t rest = commandLineLength != 0 ? commandLineLength + 1 : 0;
    store.InitFromText(argv.data(), static_cast<int32_t>(argv.size()), text + rest, size - rest);
    for (size_t index = 0; const char* key = store.GetKey(index); ++index)
    {
        const char* values[4];
        const size_t count = store.GetValues(key, values, 4);
        for (size_t i = 0; i < count; ++i)
            (void)std::strlen(values[i]);
        for (size_t i = 0; store.GetValue(key, i) != nullptr; ++i)
        {
        }
        BootConfigParameter<bool>(key, false, store).Get();
        BootConfigParameter<int64_t>(key, 0, store).Get();
    }
    return 0;
}
