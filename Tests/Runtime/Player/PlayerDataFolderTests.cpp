#include "Runtime/Player/PlayerDataFolder.h"

#include <string>

#include <gtest/gtest.h>

#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/LocalFileSystemBackend.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"

namespace
{
TEST(PlayerDataFolder, IsTheExecutableNameWithDataBesideItAndIsKept)
{
    FileSystem& fileSystem = *GetFileSystem();
    const EngineString previous = fileSystem.GetApplicationPath();
    fileSystem.SetApplicationPath(EngineString("/games/demo"));
    EXPECT_STREQ(GetPlayerDataFolder().c_str(), "/games/demo_Data");
    fileSystem.SetApplicationPath(EngineString("/elsewhere/other"));
    EXPECT_STREQ(GetPlayerDataFolder().c_str(), "/games/demo_Data");

    // The file system answers its data folder through the player's rule.
    SetPlayerDataFolderFunction(&GetPlayerDataFolder);
    EXPECT_STREQ(GetDataFolder().c_str(), "/games/demo_Data");
    EXPECT_STREQ(GetManagedFolder().c_str(), "/games/demo_Data/Managed");
    SetPlayerDataFolderFunction(nullptr);
    fileSystem.SetApplicationPath(previous);
}
} // namespace
