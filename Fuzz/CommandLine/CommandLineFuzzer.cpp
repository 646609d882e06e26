// Feeds arbitrary command lines to the store: the input is split at NUL bytes
// into arguments, stored, then every lookup runs over it, with names taken
// from the arguments themselves so options are actually hit. CommandLine.dict
// holds the option names and values the start-up reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
constexpr size_t kMaxArguments = 256;
// Every lookup walks all arguments: names from the first few keep an input's
// cost linear in its length.
constexpr size_t kMaxLookedUpNames = 16;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size && arguments.size() <= kMaxArguments; ++i)
    {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back().push_back(static_cast<char>(data[i]));
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());

    int32_t savedStackTraceTypes[6];
    for (int32_t i = 0; i < 6; ++i)
        savedStackTraceTypes[i] = GetStackTraceLogType(i);

    SetupCommandLine(static_cast<int32_t>(argv.size()), argv.data());
    // A line may ask for full native traces; each one costs milliseconds
    // (the unwinder reads the process's maps), so the printing below runs
    // with the types the process had.
    for (int32_t i = 0; i < 6; ++i)
        SetStackTraceLogType(i, savedStackTraceTypes[i]);
    for (size_t i = 0; i < arguments.size() && i < kMaxLookedUpNames; ++i)
    {
        const std::string& argument = arguments[i];
        const char* name = argument.empty() || argument[0] != '-' ? argument.c_str() : argument.c_str() + 1;
        (void)HasCommandLineOption(name);
        (void)GetCommandLineOptionValues(name);
        (void)GetCommandLineOptionValue(name);
    }
    (void)GetCommandLineArguments();
    if (IsInteractiveSession() == (IsBatchMode() || IsTestRun() || IsAutomated()))
        __builtin_trap();
    PrintCommandLine();

    SetupCommandLine(0, nullptr);
    return 0;
}
