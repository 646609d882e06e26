#include "Platform/Linux/Identity/AdvertisingIdentifier.h"
#include "Platform/Linux/Identity/ApplicationIdentity.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

#include <gtest/gtest.h>

#include <string>

TEST(ApplicationIdentity, QueriesAnswerFixedValuesAndTheBundleVersion)
{
    PlayerSettings settings;
    settings.bundleVersion = EngineString("1.4.2b", 6, kMemManager);
    struct Case
    {
        const char* name;
        PlayerSettings* settings;
        std::string version;
    };
    const Case cases[] = {{"settings loaded", &settings, "1.4.2b"}, {"no settings", nullptr, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetPlayerSettingsInstance(c.settings);
        EXPECT_EQ(0, GetInstallMode());
        EXPECT_EQ(0, GetSandboxType());
        const EngineString version = GetVersion();
        EXPECT_EQ(c.version, version.c_str());
        EXPECT_TRUE(GetInstallerName().empty());
        EXPECT_TRUE(GetApplicationIdentifier().empty());
    }
    SetPlayerSettingsInstance(&settings);
    // A copy under the label of the settings' text, not a view of it.
    const EngineString version = GetVersion();
    EXPECT_EQ(settings.bundleVersion.GetMemoryLabel(), version.GetMemoryLabel());
    settings.bundleVersion = EngineString("2.0");
    EXPECT_STREQ("1.4.2b", version.c_str());
    SetPlayerSettingsInstance(nullptr);
}

TEST(ApplicationIdentity, RecordAndServiceLiveFromStartUpToShutDown)
{
    EXPECT_EQ(nullptr, GetApplicationIdentityRecord());
    EXPECT_EQ(nullptr, GetAdvertisingIdentifierService());
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    EXPECT_NE(nullptr, GetApplicationIdentityRecord());
    ASSERT_NE(nullptr, GetAdvertisingIdentifierService());
    EXPECT_EQ(0, GetAdvertisingIdentifierService()->GetState());
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    EXPECT_EQ(nullptr, GetApplicationIdentityRecord());
    EXPECT_EQ(nullptr, GetAdvertisingIdentifierService());
}
