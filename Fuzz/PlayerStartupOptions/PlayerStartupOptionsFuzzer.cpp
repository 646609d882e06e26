// The input, split at NUL bytes and spaces, is the player's command line
// after the program name. The options must give a state within its ranges:
// sizes above their floors, a quality level not below -1.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/PlayerStartupOptions.h"

namespace
{
// Every reader, in the order of the start-up steps.
void ReadAllOptions(PlayerStartupState& state)
{
    ReadBatchModeOption(state);
    ReadScreenOptions(state);
    ReadNoGraphicsOption(state);
    ReadSingleInstanceOption(state);
    ReadNoLogOption(state);
    ReadWindowOptions(state);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a home folder the preferences stay in memory: no file is read or made.
    static const bool s_NoHome = (unsetenv("HOME"), true);
    (void)s_NoHome;

    std::vector<std::string> words{"player"};
    std::string word;
    for (size_t i = 0; i < size; ++i)
    {
        const char c = static_cast<char>(data[i]);
        if (c == '\0' || c == ' ')
        {
            words.push_back(word);
            word.clear();
        }
        else
        {
            word += c;
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& entry : words)
        argv.push_back(entry.c_str());

    SetupCommandLine(static_cast<int32_t>(argv.size()), argv.data());
    PlayerStartupState state;
    ReadAllOptions(state);
    ReadAutomationOptions();
    for (const std::string& entry : words)
        if (ParseScreenQualityOption(EngineString(entry.c_str())) < -1)
            std::abort();
    if ((state.widthOverride != -1 && state.widthOverride < 300) ||
        (state.heightOverride != -1 && state.heightOverride < 200) || state.qualityOverride < -1)
        std::abort();
    if (state.noGraphics && !state.batchMode)
        std::abort();

    static const char* const kEmpty[] = {"player"};
    SetupCommandLine(1, kEmpty);
    SetBatchMode(false);
    PlayerPrefsStore::Reset();
    return 0;
}
