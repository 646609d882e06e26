#include "Runtime/Mono/ManagedExceptions.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/EngineString.h"

namespace
{
TEST(ManagedExceptionsTest, TheFirstFrameGivesTheFileAndLine)
{
    struct Case
    {
        const char* trace;
        const char* file;
        int line;
    };
    const Case cases[] = {
        {"at Game.Player.Update () (at Assets/A.cs:7)", "Assets/A.cs", 7},
        {"Player:Update() (at Assets\\Sub\\A.cs:12)\nOther (at B.cs:3)", "Assets/Sub/A.cs", 12},
        {"X (at C:\\x.cs:3)", "C", 0},
        {"(at a.cs: -5)", "a.cs", -5},
        {"(at a.cs:x)", "a.cs", 0},
        // Left untouched: too short, no "(at ", no ":" after it.
        {"(at", "untouched", 99},
        {"", "untouched", 99},
        {"at Game.Player.Update ()", "untouched", 99},
        {"frame (at Assets/A.cs)", "untouched", 99},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        EngineString file("untouched");
        int line = 99;
        ExtractFileAndLineFromStackTrace(c.trace, line, file);
        EXPECT_STREQ(file.c_str(), c.file);
        EXPECT_EQ(line, c.line);
    }
}
} // namespace
