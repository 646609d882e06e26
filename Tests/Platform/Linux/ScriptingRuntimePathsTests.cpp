#include "Platform/Linux/ScriptingRuntimePaths.h"

#include <gtest/gtest.h>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"

namespace
{
TEST(ScriptingRuntimePathsTest, TheVersionChoosesTheFolderAndTheLibrary)
{
    struct Case
    {
        int32_t version;
        const char* folder;
        const char* library;
    };
    const Case cases[] = {
        {kScriptingRuntimeLegacy, "/game/P_Data/Mono", "/game/P_Data/Mono/x86_64/libmono.so"},
        {kScriptingRuntimeLatest, "/game/P_Data/MonoBleedingEdge",
         "/game/P_Data/MonoBleedingEdge/x86_64/libmonobdwgc-2.0.so"},
    };
    for (const Case& c : cases)
    {
        SetScriptingRuntimeVersion(c.version);
        EngineString library;
        EngineString folder;
        GetScriptingRuntimePathsIn(EngineString("/game/P_Data"), library, folder);
        EXPECT_STREQ(folder.c_str(), c.folder);
        EXPECT_STREQ(library.c_str(), c.library);
    }
    SetScriptingRuntimeVersion(kScriptingRuntimeLegacy);
}
} // namespace
