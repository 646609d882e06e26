#include "Runtime/Core/CommandLine.h"

#include <cstdlib>

#include "Runtime/Core/StringComparison.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
struct CommandLineState
{
    int32_t argc = 0;
    const char* const* argv = nullptr;
    bool batchMode = false;
    bool testRun = false;
    bool automated = false;
};

CommandLineState g_CommandLine;
EngineStringVector g_CommandLineStringList;

constexpr int32_t kAbortLine = 226;

EngineString MakeOptionText(const EngineString& name)
{
    EngineString option(name.GetMemoryLabel());
    option.reserve(name.size() + 1);
    option.append("-", 1);
    option.append(name);
    return option;
}

bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

void ApplyStackTraceOption()
{
    if (!HasCommandLineOption("stackTraceLogType"))
        return;
    const EngineString value = GetCommandLineOptionValue("stackTraceLogType");
    // Matched exactly: "full" is not "Full".
    if (value == "None")
        SetStackTraceLogTypeForAll(0);
    else if (value == "ScriptOnly")
        SetStackTraceLogTypeForAll(1);
    else if (value == "Full")
        SetStackTraceLogTypeForAll(2);
}
} // namespace

void SetupCommandLine(int32_t argc, const char* const* argv)
{
    g_CommandLine.argc = argv != nullptr && argc > 0 ? argc : 0;
    g_CommandLine.argv = argv;
    g_CommandLine.batchMode = HasCommandLineOption("batchmode");
    g_CommandLine.testRun = HasCommandLineOption("runTests") || HasCommandLineOption("runEditorTests");
    g_CommandLine.automated = HasCommandLineOption("automated");
    ApplyStackTraceOption();
}

bool HasCommandLineOption(const EngineString& name)
{
    const EngineString option = MakeOptionText(name);
    for (int32_t i = 0; i < g_CommandLine.argc; ++i)
    {
        if (CompareNoCase(g_CommandLine.argv[i], option.c_str()) == 0)
            return true;
    }
    return false;
}

const char* IsCommandLineValue(int32_t index, const char* const* argv)
{
    const char* argument = argv[index];
    if (argument[0] == '\0')
        return nullptr;
    if (argument[0] == '-' && argument[1] != '\0' && !IsDecimalDigit(argument[1]))
        return nullptr;
    return argument;
}

EngineStringVector GetCommandLineOptionValues(const EngineString& name)
{
    EngineStringVector values;
    values.reserve(static_cast<size_t>(g_CommandLine.argc));
    const EngineString option = MakeOptionText(name);
    int32_t i = 0;
    while (i < g_CommandLine.argc && CompareNoCase(g_CommandLine.argv[i], option.c_str()) != 0)
        ++i;
    for (++i; i < g_CommandLine.argc; ++i)
    {
        const char* value = IsCommandLineValue(i, g_CommandLine.argv);
        if (value == nullptr)
            break;
        values.emplace_back(value);
    }
    return values;
}

EngineString GetCommandLineOptionValue(const EngineString& name)
{
    const EngineStringVector values = GetCommandLineOptionValues(name);
    if (values.empty())
        return EngineString(kMemString);
    return values.front();
}

EngineStringVector GetCommandLineArguments()
{
    EngineStringVector arguments;
    for (int32_t i = 1; i < g_CommandLine.argc; ++i)
        arguments.emplace_back(g_CommandLine.argv[i]);
    return arguments;
}

int32_t GetCommandLineArgc()
{
    return g_CommandLine.argc;
}

const char* const* GetCommandLineArgv()
{
    return g_CommandLine.argv;
}

bool IsBatchMode()
{
    return g_CommandLine.batchMode;
}

bool IsTestRun()
{
    return g_CommandLine.testRun;
}

bool IsAutomated()
{
    return g_CommandLine.automated;
}

void SetBatchMode(bool batchMode)
{
    g_CommandLine.batchMode = batchMode;
}

bool IsInteractiveSession()
{
    return !g_CommandLine.batchMode && !g_CommandLine.testRun && !g_CommandLine.automated;
}

void PrintCommandLine()
{
    for (int32_t i = 0; i < g_CommandLine.argc; ++i)
    {
        if (i > 0 && CompareNoCase(g_CommandLine.argv[i - 1], "-password") == 0)
            LogPrintf("(hidden)\n");
        else
            LogPrintf("%s\n", g_CommandLine.argv[i]);
    }
}

void AbortBatchModeOnFailure(const EngineString& failure)
{
    if (failure.empty())
        return;
    LogMessage(failure.c_str(), 0, "", kAbortLine, kLogModeError, 0, 0, 0);
    if (!g_CommandLine.batchMode)
        return;
    RestoreStandardOutput();
    LogPrintf("\nAborting batchmode due to failure:\n%s\n\n", failure.c_str());
    std::exit(1);
}

void SetCommandLineStringList(const EngineStringVector& strings)
{
    g_CommandLineStringList = strings;
}

EngineStringVector GetCommandLineStringList()
{
    return g_CommandLineStringList;
}

void ReleaseCommandLineStringList()
{
    EngineStringVector().swap(g_CommandLineStringList);
}
