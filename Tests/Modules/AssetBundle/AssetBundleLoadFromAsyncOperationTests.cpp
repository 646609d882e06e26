#include "Modules/AssetBundle/AssetBundleLoadFromAsyncOperation.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/Archive/ArchiveRedirectFileSystemBackend.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Tests/Modules/AssetBundle/AssetBundleLoadTestWorld.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/LogCapture.h"

using namespace orvix::test;

namespace
{
constexpr const char* kFirstFile = "archive:/CAB-0a1b/CAB-0a1b";

TestBundleArchive AssetsBundle()
{
    TestBundleArchive archive;
    archive.contents.bundleName = "textures";
    archive.contents.assets = {{2, kTestAssetClassID, "rock"}, {3, kTestScriptClassID, "mover"}};
    archive.contents.preloadTable = {2, 3};
    archive.contents.entries = {{"assets/rock.png", 2, 0, 2}};
    return archive;
}

class AssetBundleLoadTest : public BundleLoadTestWorld
{
protected:
    void TearDown() override
    {
        for (AssetBundleLoadFromAsyncOperation* operation : operations)
            operation->Release();
        dynamic_array<LoadedAssetBundle> loaded(kMemTempAlloc);
        GetAllLoadedAssetBundles(loaded);
        for (const LoadedAssetBundle& entry : loaded)
            UnloadAssetBundle(entry.bundle, true, true);
        BundleLoadTestWorld::TearDown();
    }

    // The creator's reference stays with the test until tear-down.
    AssetBundleLoadFromAsyncOperation* NewLoad(const char* displayName, uint32_t crc = 0)
    {
        auto* operation = new (kMemFile, 16, __FILE__, __LINE__) AssetBundleLoadFromAsyncOperation(kMemFile);
        if (displayName != nullptr)
            operation->SetDisplayName(EngineString(displayName));
        operation->SetExpectedCrc(crc);
        operations.push_back(operation);
        return operation;
    }

    struct LoadOutcome
    {
        int opened = 0;
        AssetBundleLoadResult result = kAssetBundleLoadSuccess;
        AssetBundle* bundle = nullptr;
        std::string log;
    };
    LoadOutcome Load(const std::string& path, const char* displayName = "bundle", uint32_t crc = 0, bool checks = true)
    {
        AssetBundleLoadFromAsyncOperation* operation = NewLoad(displayName, crc);
        operation->SetCompatibilityChecks(checks);
        LoadOutcome outcome;
        LogCapture log;
        outcome.opened = operation->OpenArchiveFromPath(EngineString(path.c_str()), 0);
        operation->FinishSynchronously();
        outcome.log = log.Text();
        outcome.result = operation->GetResult();
        EXPECT_TRUE(operation->IsDone());
        const InstanceID id = operation->GetAssetBundleInstanceID();
        outcome.bundle = id != 0 ? static_cast<AssetBundle*>(FindInObjectRegistry(id)) : nullptr;
        return outcome;
    }

    static bool NothingMountedOrOpen()
    {
        return !GetPersistentStore()->IsFileLoaded(EngineString(kFirstFile)) &&
               !GetArchiveRedirectFileSystem()->IsRegistered();
    }
    static size_t LiveBundleCount()
    {
        dynamic_array<Object*> bundles(kMemTempAlloc);
        FindObjectsOfType(AssetBundle::GetClassType(), bundles, false);
        return bundles.size();
    }

    std::vector<AssetBundleLoadFromAsyncOperation*> operations;
};
} // namespace

TEST_F(AssetBundleLoadTest, BundleLoadsMountsAndRegisters)
{
    const std::string path = WriteBundle("textures.bundle", AssetsBundle());
    const LoadOutcome outcome = Load(path);
    EXPECT_EQ(0, outcome.opened);
    EXPECT_EQ(kAssetBundleLoadSuccess, outcome.result);
    EXPECT_EQ("", outcome.log);
    ASSERT_NE(nullptr, outcome.bundle);
    EXPECT_STREQ("textures", outcome.bundle->m_AssetBundleName.c_str());
    EXPECT_NE(nullptr, outcome.bundle->GetArchiveReader());
    EXPECT_TRUE(GetPersistentStore()->IsFileLoaded(EngineString(kFirstFile)));

    dynamic_array<LoadedAssetBundle> loaded(kMemTempAlloc);
    GetAssetBundleManager().GetLoadedAssetBundles(loaded);
    ASSERT_EQ(1u, loaded.size());
    EXPECT_EQ(outcome.bundle, loaded[0].bundle);

    // Its assets load on demand through the mounted archive.
    const AssetBundleEntryRange found = outcome.bundle->FindAssetsByName(EngineString("rock"));
    ASSERT_EQ(1u, found.size());
    Object* rock = found.begin()->second.asset;
    ASSERT_NE(nullptr, rock);
    EXPECT_STREQ("rock", rock->GetName());

    UnloadAssetBundle(outcome.bundle, true, true);
    EXPECT_TRUE(NothingMountedOrOpen());
}

TEST_F(AssetBundleLoadTest, CrcPassByExpectedValue)
{
    uint32_t crc = 0;
    const std::string path = WriteBundle("textures.bundle", AssetsBundle(), &crc);
    ASSERT_NE(0u, crc);
    TestBundleArchive corrupt = AssetsBundle();
    corrupt.corruptFile = "not a serialized file at all";
    const std::string corruptPath = WriteBundle("corrupt.bundle", corrupt);

    struct Case
    {
        const char* name;
        const std::string* path;
        uint32_t expected;
        int opened;
        AssetBundleLoadResult result;
    };
    const Case cases[] = {
        {"matching", &path, crc, 0, kAssetBundleLoadSuccess},
        {"none expected on corrupt data", &corruptPath, 0, 0, kAssetBundleLoadIncompatibleVersion},
        {"mismatch", &path, crc ^ 0x5a5a5a5au, -1, kAssetBundleLoadInvalidCrc},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AssetBundleLoadFromAsyncOperation* operation = NewLoad("textures.bundle", c.expected);
        EXPECT_EQ(c.opened, operation->OpenArchiveFromPath(EngineString(c.path->c_str()), 0));
        if (c.result == kAssetBundleLoadInvalidCrc)
        {
            // Failed, and done, before any completion.
            EXPECT_TRUE(operation->IsDone());
            EXPECT_EQ(nullptr, operation->GetArchive());
        }
        LogCapture log;
        operation->FinishSynchronously();
        EXPECT_EQ(c.result, operation->GetResult());
        if (c.result == kAssetBundleLoadInvalidCrc)
        {
            const EngineString expected = PrintfToString(
                "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle 'textures.bundle'",
                c.expected, crc);
            EXPECT_STREQ(expected.c_str(), operation->GetErrorMessage().c_str());
            EXPECT_TRUE(log.Contains(expected.c_str())) << log.Text();
        }
        if (const InstanceID id = operation->GetAssetBundleInstanceID())
            UnloadAssetBundle(static_cast<AssetBundle*>(FindInObjectRegistry(id)), true, true);
        EXPECT_TRUE(NothingMountedOrOpen());
    }
}

TEST_F(AssetBundleLoadTest, CrcTextUsesLowerCaseHexadecimal)
{
    const std::string path = WriteBundle("textures.bundle", AssetsBundle());
    LogCapture log;
    AssetBundleLoadFromAsyncOperation* operation = NewLoad("x", 0xABCDEF01u);
    EXPECT_EQ(-1, operation->OpenArchiveFromPath(EngineString(path.c_str()), 0));
    const std::string message = operation->GetErrorMessage().c_str();
    EXPECT_EQ(0u, message.find("CRC Mismatch. Provided abcdef01, calculated ")) << message;
    const std::string numbers = message.substr(0, message.find(" from data"));
    EXPECT_EQ(std::string::npos, numbers.find_first_of("ABCDEF", 14)) << message;
    operation->FinishSynchronously();
}

TEST_F(AssetBundleLoadTest, StreamedCompressedBlockMustBeConverted)
{
    TestBundleArchive archive = AssetsBundle();
    archive.streamedBlock = true;
    const std::string path = WriteBundle("streamed.bundle", archive);
    AssetBundleLoadFromAsyncOperation* operation = NewLoad("streamed.bundle", 0x1234u);
    // No CRC pass at opening: a wrong CRC is not noticed here.
    EXPECT_EQ(1, operation->OpenArchiveFromPath(EngineString(path.c_str()), 0));
    EXPECT_EQ(nullptr, operation->GetArchive());
    EXPECT_EQ(kAssetBundleLoadSuccess, operation->GetResult());
    EXPECT_FALSE(operation->IsDone());
}

TEST_F(AssetBundleLoadTest, SameBundleTwiceIsRefusedAndTheFirstStaysUsable)
{
    const std::string path = WriteBundle("textures.bundle", AssetsBundle());
    const LoadOutcome first = Load(path);
    ASSERT_NE(nullptr, first.bundle);
    const LoadOutcome second = Load(path, "again.bundle");
    EXPECT_EQ(kAssetBundleLoadAlreadyLoaded, second.result);
    EXPECT_EQ(nullptr, second.bundle);
    EXPECT_NE(std::string::npos,
              second.log.find("The AssetBundle 'again.bundle' can't be loaded because another AssetBundle with the "
                              "same files is already loaded."))
        << second.log;

    EXPECT_TRUE(GetPersistentStore()->IsFileLoaded(EngineString(kFirstFile)));
    EXPECT_TRUE(GetArchiveRedirectFileSystem()->IsRegistered());
    const AssetBundleEntryRange found = first.bundle->FindAssetsByName(EngineString("rock"));
    ASSERT_EQ(1u, found.size());
    Object* rock = found.begin()->second.asset;
    ASSERT_NE(nullptr, rock);
    EXPECT_STREQ("rock", rock->GetName());
}

TEST_F(AssetBundleLoadTest, FailuresLeaveNothingMountedOrOpen)
{
    struct Case
    {
        const char* name;
        TestBundleArchive archive;
        bool checks;
        AssetBundleLoadResult result;
        const char* message;
    };
    TestBundleArchive noSerializedFile = AssetsBundle();
    noSerializedFile.serializedFlag = false;
    TestBundleArchive noBundleObject = AssetsBundle();
    noBundleObject.contents.bundleLocalID = 0;
    TestBundleArchive oldBundle = AssetsBundle();
    oldBundle.contents.runtimeCompatibility = 0;
    TestBundleArchive corrupt = AssetsBundle();
    corrupt.corruptFile = std::string(64, '\x7f');
    const Case cases[] = {
        {"no serialized file", noSerializedFile, true, kAssetBundleLoadNoSerializedData,
         "The AssetBundle 'name.bundle' can't be loaded because it doesn't have serialized data."},
        {"no bundle object", noBundleObject, true, kAssetBundleLoadIncompatibleVersion,
         "The AssetBundle 'name.bundle' could not be loaded because it is not compatible with this newer version of "
         "the Orvix runtime. Rebuild the AssetBundle to fix this error."},
        {"bundle object of compatibility 0", oldBundle, true, kAssetBundleLoadIncompatibleVersion,
         "The AssetBundle 'name.bundle' could not be loaded because it is not compatible with this newer version of "
         "the Orvix runtime. Rebuild the AssetBundle to fix this error."},
        {"corrupt serialized file", corrupt, true, kAssetBundleLoadIncompatibleVersion,
         "The AssetBundle 'name.bundle' can't be loaded because it was not built with the right version or build "
         "target."},
        {"corrupt serialized file, checks off", corrupt, false, kAssetBundleLoadIncompatibleVersion,
         "The AssetBundle 'name.bundle' can't be loaded because it was not built with the right version or build "
         "target."},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = WriteBundle("case" + std::to_string(index++), c.archive);
        const LoadOutcome outcome = Load(path, "name.bundle", 0, c.checks);
        EXPECT_EQ(c.result, outcome.result);
        EXPECT_EQ(nullptr, outcome.bundle);
        EXPECT_NE(std::string::npos, outcome.log.find(c.message)) << outcome.log;
        EXPECT_TRUE(NothingMountedOrOpen());
        EXPECT_EQ(0u, LiveBundleCount());
        dynamic_array<LoadedAssetBundle> loaded(kMemTempAlloc);
        GetAllLoadedAssetBundles(loaded);
        EXPECT_TRUE(loaded.empty());
    }
}

TEST_F(AssetBundleLoadTest, WithoutChecksAFreshBundleStandsInForAMissingObject)
{
    TestBundleArchive archive = AssetsBundle();
    archive.contents.bundleLocalID = 0;
    const LoadOutcome outcome = Load(WriteBundle("plain.bundle", archive), "plain.bundle", 0, false);
    EXPECT_EQ(kAssetBundleLoadSuccess, outcome.result);
    ASSERT_NE(nullptr, outcome.bundle);
    EXPECT_EQ(0u, outcome.bundle->m_RuntimeCompatibility);
    EXPECT_TRUE(outcome.bundle->GetAllEntries().empty());
    EXPECT_NE(nullptr, outcome.bundle->GetArchiveReader());
    EXPECT_EQ("", outcome.log);
}

TEST_F(AssetBundleLoadTest, BundleObjectAtLocalIdentifierTwoIsFound)
{
    TestBundleArchive archive = AssetsBundle();
    archive.contents.bundleLocalID = 2;
    archive.contents.assets = {{5, kTestAssetClassID, "rock"}};
    archive.contents.preloadTable = {5};
    archive.contents.entries = {{"assets/rock.png", 5, 0, 1}};
    const LoadOutcome outcome = Load(WriteBundle("two.bundle", archive));
    EXPECT_EQ(kAssetBundleLoadSuccess, outcome.result);
    ASSERT_NE(nullptr, outcome.bundle);
    EXPECT_EQ(1u, outcome.bundle->m_RuntimeCompatibility);
    EXPECT_STREQ("textures", outcome.bundle->m_AssetBundleName.c_str());
}

TEST_F(AssetBundleLoadTest, CancelBeforeCompletionIsDoneAndSilent)
{
    const std::string path = WriteBundle("textures.bundle", AssetsBundle());
    AssetBundleLoadFromAsyncOperation* operation = NewLoad("textures.bundle");
    ASSERT_EQ(0, operation->OpenArchiveFromPath(EngineString(path.c_str()), 0));
    EXPECT_FALSE(operation->IsDone());
    operation->Cancel();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(kAssetBundleLoadCancelled, operation->GetResult());
    EXPECT_STREQ("Cancelled loading AssetBundle 'textures.bundle'.", operation->GetErrorMessage().c_str());
    LogCapture log;
    operation->FinishSynchronously();
    EXPECT_EQ("", log.Text());
    EXPECT_EQ(nullptr, operation->GetArchive());
    EXPECT_EQ(0, operation->GetAssetBundleInstanceID());
    EXPECT_TRUE(NothingMountedOrOpen());
}

TEST_F(AssetBundleLoadTest, FirstResultWins)
{
    AssetBundleLoadFromAsyncOperation* operation = NewLoad(nullptr);
    operation->SetResult(kAssetBundleLoadNotAnAssetBundle);
    // The display name was never set.
    EXPECT_STREQ("The '<no name>' file is not a valid AssetBundle.", operation->GetErrorMessage().c_str());
    operation->SetResult(kAssetBundleLoadReadFailed, "another text");
    operation->Cancel();
    EXPECT_EQ(kAssetBundleLoadNotAnAssetBundle, operation->GetResult());
    EXPECT_STREQ("The '<no name>' file is not a valid AssetBundle.", operation->GetErrorMessage().c_str());

    AssetBundleLoadFromAsyncOperation* withText = NewLoad("x");
    withText->SetResult(kAssetBundleLoadSuccess);
    EXPECT_FALSE(withText->IsDone());
    withText->SetResult(kAssetBundleLoadDecompressFailed, "own text");
    withText->SetResult(kAssetBundleLoadDecompressFailed, nullptr);
    EXPECT_STREQ("own text", withText->GetErrorMessage().c_str());
}

TEST_F(AssetBundleLoadTest, ResultTextsNameTheDisplayName)
{
    struct Case
    {
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {0, ""},
        {1, "Cancelled loading AssetBundle 'b.bundle'."},
        {2, "AssetBundle 'b.bundle' has invalid crc!"},
        {3, "Failed to initialize cache for the AssetBundle 'b.bundle'."},
        {4, "The 'b.bundle' file is not a valid AssetBundle."},
        {5, "The AssetBundle 'b.bundle' can't be loaded because it doesn't have serialized data."},
        {6, "The AssetBundle 'b.bundle' can't be loaded because it was not built with the right version or build "
            "target."},
        {7, "The AssetBundle 'b.bundle' can't be loaded because another AssetBundle with the same files is already "
            "loaded."},
        {8, "Failed to read data for the AssetBundle 'b.bundle'."},
        {9, "Failed to decompress data for the AssetBundle 'b.bundle'."},
        {10, "The AssetBundle 'b.bundle' can't be loaded because of internal error."},
        {77, "The AssetBundle 'b.bundle' can't be loaded because of internal error."},
    };
    AssetBundleLoadFromAsyncOperation* operation = NewLoad("b.bundle");
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.text, operation->FormatResultMessage(static_cast<AssetBundleLoadResult>(c.code)).c_str())
            << c.code;
    }
}

TEST_F(AssetBundleLoadTest, UnopenableArchiveFailsWithAMessage)
{
    const std::string garbage = folder.WriteFile("garbage.bundle", std::string(256, 'g'));
    const std::string whole = TemporaryFolder::ReadFile(WriteBundle("whole.bundle", AssetsBundle()));
    // Cut inside the header: the reader cannot finish reading it.
    const std::string cutHeader = folder.WriteFile("cut.bundle", whole.substr(0, 20));
    // Cut inside the data: the archive opens, its serialized file does not.
    const std::string cutData = folder.WriteFile("truncated.bundle", whole.substr(0, whole.size() / 2));
    struct Case
    {
        const char* name;
        std::string path;
        AssetBundleLoadResult result;
        const char* message;
    };
    const Case cases[] = {
        {"no archive header", garbage, kAssetBundleLoadNotAnAssetBundle,
         "The 'name.bundle' file is not a valid AssetBundle."},
        // The reader answers bad data for a file it cannot open at all.
        {"missing file", folder.PathOf("missing.bundle"), kAssetBundleLoadNotAnAssetBundle,
         "The 'name.bundle' file is not a valid AssetBundle."},
        {"header cut short", cutHeader, kAssetBundleLoadReadFailed,
         "Failed to read data for the AssetBundle 'name.bundle'."},
        {"data cut short", cutData, kAssetBundleLoadIncompatibleVersion,
         "The AssetBundle 'name.bundle' can't be loaded because it was not built with the right version or build "
         "target."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const LoadOutcome outcome = Load(c.path, "name.bundle");
        EXPECT_EQ(c.result == kAssetBundleLoadIncompatibleVersion ? 0 : -1, outcome.opened);
        EXPECT_EQ(c.result, outcome.result);
        EXPECT_NE(std::string::npos, outcome.log.find(c.message)) << outcome.log;
        EXPECT_TRUE(NothingMountedOrOpen());
    }
}

TEST_F(AssetBundleLoadTest, OperationHoldsTwoReferencesUntilItsWorkEnds)
{
    LogCapture log;
    AssetBundleLoadFromAsyncOperation* operation = NewLoad("x");
    EXPECT_EQ(2, operation->GetReferenceCount());
    operation->FinishSynchronously();
    EXPECT_EQ(1, operation->GetReferenceCount());
}

TEST_F(AssetBundleLoadTest, QueuedLoadCompletesInTheLoadingQueuesMainThreadStep)
{
    const std::string path = WriteBundle("textures.bundle", AssetsBundle());
    const std::string corruptPath = [&] {
        TestBundleArchive corrupt = AssetsBundle();
        corrupt.fileName = "CAB-ffff";
        corrupt.corruptFile = "broken";
        return WriteBundle("corrupt.bundle", corrupt);
    }();
    AssetBundleLoadFromAsyncOperation* good = NewLoad("textures.bundle");
    AssetBundleLoadFromAsyncOperation* bad = NewLoad("corrupt.bundle");
    ASSERT_EQ(0, good->OpenArchiveFromPath(EngineString(path.c_str()), 0));
    ASSERT_EQ(0, bad->OpenArchiveFromPath(EngineString(corruptPath.c_str()), 0));
    LogCapture log;
    good->QueueForIntegration();
    bad->QueueForIntegration();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();

    EXPECT_TRUE(good->IsDone());
    EXPECT_EQ(kAssetBundleLoadSuccess, good->GetResult());
    EXPECT_NE(0, good->GetAssetBundleInstanceID());
    EXPECT_TRUE(bad->IsDone());
    EXPECT_EQ(kAssetBundleLoadIncompatibleVersion, bad->GetResult());
    EXPECT_TRUE(log.Contains("The AssetBundle 'corrupt.bundle' can't be loaded because it was not built with the "
                             "right version or build target."))
        << log.Text();
    // Only the creators' references are left.
    EXPECT_EQ(1, good->GetReferenceCount());
    EXPECT_EQ(1, bad->GetReferenceCount());
    DestroyPreloadManager();
}

TEST_F(AssetBundleLoadTest, ArchiveOpensFromAnEntryAtAnOffset)
{
    const std::string whole = TemporaryFolder::ReadFile(WriteBundle("textures.bundle", AssetsBundle()));
    const std::string prefixed = folder.WriteFile("prefixed.bin", std::string(37, 'p') + whole);
    struct Case
    {
        const char* name;
        bool fromEntry;
        uint64_t offset;
        int opened;
    };
    const Case cases[] = {
        {"entry at the archive's offset", true, 37, 0},
        {"path at the archive's offset", false, 37, 0},
        {"entry at a wrong offset", true, 5, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        AssetBundleLoadFromAsyncOperation* operation = NewLoad("prefixed.bin");
        const FileSystemEntry entry(prefixed.c_str());
        const int opened = c.fromEntry ? operation->OpenArchiveFromEntry(entry, c.offset)
                                       : operation->OpenArchiveFromPath(EngineString(prefixed.c_str()), c.offset);
        EXPECT_EQ(c.opened, opened);
        operation->FinishSynchronously();
        const InstanceID id = operation->GetAssetBundleInstanceID();
        EXPECT_EQ(c.opened == 0, id != 0);
        if (id != 0)
        {
            auto* bundle = static_cast<AssetBundle*>(FindInObjectRegistry(id));
            const AssetBundleEntryRange found = bundle->FindAssetsByName(EngineString("rock"));
            ASSERT_EQ(1u, found.size());
            Object* rock = found.begin()->second.asset;
            ASSERT_NE(nullptr, rock);
            EXPECT_STREQ("rock", rock->GetName());
            UnloadAssetBundle(bundle, true, true);
        }
        EXPECT_TRUE(NothingMountedOrOpen());
    }
}
