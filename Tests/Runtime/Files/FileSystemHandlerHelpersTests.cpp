#include "Runtime/Files/FileSystemHandlerHelpers.h"

#include <gtest/gtest.h>

namespace
{
TEST(FileSystemHandlerHelpers, NameFilterBitsLeaveOutHiddenBackupAndTemporaryNames)
{
    struct Case
    {
        const char* name;
        bool isFolder;
        uint32_t filter;
        bool leftOut;
    };
    const Case cases[] = {
        {".hidden", false, 0x20, true},  {"CVS", true, 0x20, true},      {"cvs", false, 0x20, true},
        {"cvsx", false, 0x20, false},    {"notes~", false, 0x20, true},  {"a~b", false, 0x20, false},
        {"B.TMP", false, 0x40, true},    {"b.tmpx", false, 0x40, false}, {"b.tmp", true, 0x40, false},
        {".tmp", false, 0x40, true},     {"tmp", false, 0x40, false},    {".hidden", false, 0x40, false},
        {"B.TMP", false, 0x20, false},   {"plain", false, 0x7F, false},  {".x", false, 0x1F, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLeftOutByNameFilter(c.name, c.isFolder, c.filter), c.leftOut)
            << c.name << " folder " << c.isFolder << " filter " << c.filter;
}
} // namespace
