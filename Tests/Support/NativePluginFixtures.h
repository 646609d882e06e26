#pragma once
// Copies of the fixture plug-ins built from C, placed where a test wants
// them. Each copy is a library of its own for the dynamic loader (the
// fixtures carry no soname), so its counters start from zero.
#include <dlfcn.h>

#include <string>

#include "Tests/Support/TemporaryFolder.h"

namespace orvix::test
{
inline std::string PluginFixturePath(const std::string& fileName)
{
    return std::string(ORVIX_PLUGIN_FIXTURE_FOLDER) + "/" + fileName;
}

inline std::string CopyPluginFixture(const TemporaryFolder& folder, const std::string& fixtureFileName,
                                     const std::string& relativePath)
{
    return folder.WriteFile(relativePath, TemporaryFolder::ReadFile(PluginFixturePath(fixtureFileName)));
}

// Calls a no-argument accessor of a loaded fixture.
template<typename Result> Result CallFixture(void* handle, const char* name)
{
    using Function = Result (*)();
    Function function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr ? function() : Result();
}
} // namespace orvix::test
