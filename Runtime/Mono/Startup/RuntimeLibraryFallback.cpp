#include "Runtime/Mono/Startup/RuntimeLibraryFallback.h"

#include <dlfcn.h>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"

void* FallbackLoadLibrary(const char* name, int, char** error, void*)
{
    if (name == nullptr || name[0] == '/')
        return nullptr;
    const char* folder = GetFallbackPluginFolder();
    const EngineString path = JoinPath(EngineString(folder != nullptr ? folder : ""), EngineString(name));
    void* library = dlopen(path.c_str(), RTLD_NOW);
    if (library == nullptr && error != nullptr)
        LogPrintf("Fallback handler could not load library %s\n", path.c_str());
    return library;
}

void* FallbackLoadSymbol(void* library, const char* name, char** error, void*)
{
    void* symbol = dlsym(library, name);
    if (symbol == nullptr && error != nullptr)
        LogPrintf("Fallback handler could not load symbol %s\n", name);
    return symbol;
}

void* FallbackCloseLibrary(void* library, void*)
{
    dlclose(library);
    return nullptr;
}
