// The calls whose arguments the start-up tests check.
#include <string>

#include "Runtime/Mono/MonoApiTable.h"
#include "Tests/Runtime/Mono/Startup/RecordingRuntime/RecordingRuntime.h"
#include "Tests/Runtime/Mono/Startup/RecordingRuntime/RecordingRuntimeLog.h"

#define RECORDED extern "C" __attribute__((visibility("default")))

namespace
{
std::string g_Calls;
int g_FailDomain = 0;
int g_Domain = 0;

std::string Text(const char* text)
{
    return text != nullptr ? "'" + std::string(text) + "'" : "NULL";
}
} // namespace

void RecordCall(const std::string& call)
{
    g_Calls += call;
    g_Calls += '\n';
}

RECORDED const char* recording_runtime_calls()
{
    return g_Calls.c_str();
}

RECORDED void recording_runtime_reset()
{
    g_Calls.clear();
    g_FailDomain = 0;
}

RECORDED void recording_runtime_fail_domain(int fail)
{
    g_FailDomain = fail;
}

RECORDED void mono_set_dirs(const char* assemblyFolder, const char* configFolder)
{
    RecordCall("mono_set_dirs(" + Text(assemblyFolder) + ", " + Text(configFolder) + ")");
}

// The NUL-separated list as written, each NUL shown as \0.
RECORDED void mono_set_assemblies_path_null_separated(const char* folders)
{
    std::string shown;
    const char* cursor = folders;
    for (;;)
    {
        const std::string entry(cursor);
        shown += entry + "\\0";
        if (entry.empty())
            break;
        cursor += entry.size() + 1;
    }
    RecordCall("mono_set_assemblies_path_null_separated(" + shown + ")");
}

RECORDED void mono_config_parse(const char* file)
{
    RecordCall("mono_config_parse(" + Text(file) + ")");
}

RECORDED void mono_orvix_runtime_set_main_args(int argc, char** argv)
{
    std::string call = "mono_orvix_runtime_set_main_args(" + std::to_string(argc);
    for (int i = 0; argv != nullptr && i < argc; ++i)
        call += ", " + Text(argv[i]);
    RecordCall(call + ")");
}

RECORDED void mono_orvix_set_data_dir(const char* folder)
{
    RecordCall("mono_orvix_set_data_dir(" + Text(folder) + ")");
}

RECORDED MonoDomain* mono_jit_init_version(const char* domainName, const char* runtimeVersion)
{
    RecordCall("mono_jit_init_version(" + Text(domainName) + ", " + Text(runtimeVersion) + ")");
    return g_FailDomain != 0 ? nullptr : reinterpret_cast<MonoDomain*>(&g_Domain);
}

RECORDED void mono_orvix_set_embeddinghostname(const char* name)
{
    RecordCall("mono_orvix_set_embeddinghostname(" + Text(name) + ")");
}
