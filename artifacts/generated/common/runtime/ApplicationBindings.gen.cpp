#include "artifacts/generated/common/runtime/ApplicationBindings.gen.h"

#include <csignal>
#include <cstdlib>

#include "Platform/Linux/Identity/AdvertisingIdentifier.h"
#include "Platform/Linux/Identity/ApplicationIdentity.h"
#include "Platform/Linux/LaunchApplication.h"
#include "Runtime/Assets/ApplicationFolders.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/SceneRegistry.h"
#include "Runtime/Assets/UserAuthorizationOperation.h"
#include "Runtime/Core/BootConfigData.h"
#include "Runtime/Core/BuildVersion.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/GUID.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Logging/LogMessageCallbacks.h"
#include "Runtime/Mono/CoreInvokers.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedThreads.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Player/Language/SystemLanguage.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace
{
// Main thread, like the scripts that call through it.
ApplicationPlayerCalls g_PlayerCalls;

// The log type of plain log messages, whose stack-trace mode the property reads.
constexpr int32_t kPlainLogType = 3;

ManagedStringRef EmptyManagedString()
{
    return NewManagedStringLen("", 0);
}

ManagedStringRef PlayerSettingsText(EngineString PlayerSettings::*field)
{
    const PlayerSettings* settings = PlayerSettingsInstanceOrNull();
    return settings != nullptr ? NewManagedStringFrom(settings->*field) : EmptyManagedString();
}

int32_t BuildSceneCount()
{
    const BuildSettings* settings = BuildSettingsInstance();
    return settings != nullptr ? settings->GetSceneCount() : 0;
}

ScriptingArray* NewManagedStringArray(const dynamic_array<EngineString>& texts)
{
    ScriptingClass* stringClass = GetManagedStringClass();
    if (stringClass == nullptr)
        return nullptr;
    ScriptingArray* array = NewManagedArray(stringClass, int(sizeof(ManagedStringRef)), int(texts.size()));
    for (size_t i = 0; array != nullptr && i < texts.size(); ++i)
        SetManagedArrayObject(array, int(i), reinterpret_cast<ManagedObjectRef>(NewManagedStringFrom(texts[i])));
    return array;
}

void ForwardLogMessageToScripts(const LogMessageRecord& record, LogMessageType type, bool isMainThread)
{
    if (MonoManagerInstanceOrNull() == nullptr || !IsThreadAttachedToManagedDomain())
        return;
    const EngineString message(record.message != nullptr ? record.message : "");
    const EngineString stackTrace(record.stackTrace != nullptr ? record.stackTrace : "");
    ScriptingException* exception = nullptr;
    CoreInvoker::ApplicationCallLogCallback(message, stackTrace, static_cast<int32_t>(type), isMainThread, &exception);
    if (exception != nullptr)
        LogManagedException(exception, 0, nullptr, true);
}
} // namespace

void SetApplicationPlayerCalls(const ApplicationPlayerCalls& calls)
{
    g_PlayerCalls = calls;
}

ScriptingArray* ToManagedObjectArray(const dynamic_array<Object*>& objects, ScriptingClass* elementClass)
{
    ScriptingArray* array = NewManagedArray(elementClass, int(sizeof(ManagedObjectRef)), int(objects.size()));
    for (size_t i = 0; array != nullptr && i < objects.size(); ++i)
        SetManagedArrayObject(array, int(i), ManagedWrapperOf(objects[i]));
    return array;
}

bool IsApplicationLogForwarderRegistered()
{
    return GetEngineCallbacks().logMessage.IndexOf(&ForwardLogMessageToScripts) >= 0;
}

namespace ApplicationBindings
{
void Quit()
{
    if (g_PlayerCalls.setQuitRequested != nullptr)
        g_PlayerCalls.setQuitRequested(true);
}

void CancelQuit()
{
    if (g_PlayerCalls.setQuitRequested != nullptr)
        g_PlayerCalls.setQuitRequested(false);
}

void Unload()
{
    LogMessage("Application.Unload is only supported on iOS, Android and Windows Store apps.", 0, "", __LINE__,
               kLogModeScriptWarning, 0, 0, 0);
}

bool get_isPlaying()
{
    return IsPlayModeActive();
}

bool get_isFocused()
{
    return g_PlayerCalls.isFocused != nullptr && g_PlayerCalls.isFocused();
}

bool get_runInBackground()
{
    return g_PlayerCalls.getRunInBackground != nullptr && g_PlayerCalls.getRunInBackground();
}

void set_runInBackground(bool run)
{
    if (g_PlayerCalls.setRunInBackground != nullptr)
        g_PlayerCalls.setRunInBackground(run);
}

int32_t get_targetFrameRate()
{
    return g_PlayerCalls.getTargetFrameRate != nullptr ? g_PlayerCalls.getTargetFrameRate() : -1;
}

void set_targetFrameRate(int32_t rate)
{
    if (g_PlayerCalls.setTargetFrameRate != nullptr)
        g_PlayerCalls.setTargetFrameRate(rate);
}

bool get_isBatchmode()
{
    return IsBatchMode();
}

bool get_isTestRun()
{
    return HasCommandLineOption(EngineString("runTests")) || HasCommandLineOption(EngineString("runEditorTests"));
}

bool get_isHumanControllingUs()
{
    return IsInteractiveSession();
}

void ForceCrash(int32_t mode)
{
    switch (mode)
    {
    case 0:
        LogPrintf("Forcing a crash -- Intentionally Dereferencing NULL pointer\n");
        std::raise(SIGSEGV);
        break;
    case 1:
        LogMessage("Intentionally caused fatal error", 0, "", __LINE__, kLogModeCritical | kLogModeSevere | kLogModeError,
                   0, 0, 0);
        // A fatal error ends the process; the message has been written.
        std::abort();
    case 2:
        std::abort();
    default:
        break;
    }
}

bool get_isLoadingLevel()
{
    return GetPreloadManager().IsLoadingOrQueued();
}

float GetStreamProgressForLevelByName(ManagedStringRef)
{
    return 1.0f;
}

float GetStreamProgressForLevel(int32_t index)
{
    return index >= 0 && index < BuildSceneCount() ? 1.0f : 0.0f;
}

int32_t get_streamedBytes()
{
    return 0;
}

bool CanStreamedLevelBeLoaded(int32_t index)
{
    return index >= 0 && index < BuildSceneCount();
}

bool CanStreamedLevelBeLoadedByName(ManagedStringRef name)
{
    const EngineString sceneName = EngineStringFromManaged(name);
    const BuildSettings* settings = BuildSettingsInstance();
    if (settings != nullptr && settings->GetSceneIndex(sceneName) >= 0)
        return true;
    EngineString scenePath(kMemString);
    EngineString levelFile(kMemString);
    EngineString sharedAssetsFile(kMemString);
    if (!IsSceneInLoadedAssetBundle(sceneName, scenePath, levelFile, sharedAssetsFile))
        return false;
    PersistentStore* store = GetPersistentStore();
    return store != nullptr && store->IsFileLoaded(levelFile) && store->IsFileLoaded(sharedAssetsFile);
}

void DontDestroyOnLoad(ManagedObjectRef object)
{
    Object* native = NativeObjectOf<Object>(object);
    SceneRegistry* scenes = GetSceneManager();
    if (native != nullptr && scenes != nullptr)
        scenes->DontDestroyOnLoad(native);
}

int32_t get_backgroundLoadingPriority()
{
    return GetPreloadManager().GetThreadPriority();
}

void set_backgroundLoadingPriority(int32_t priority)
{
    GetPreloadManager().SetThreadPriority(priority);
}

ManagedStringRef get_dataPath()
{
    return NewManagedStringFrom(GetDataPath());
}

ManagedStringRef get_streamingAssetsPath()
{
    return NewManagedStringFrom(GetStreamingAssetsPath());
}

ManagedStringRef get_persistentDataPath()
{
    return NewManagedStringFrom(GetPersistentDataPath());
}

ManagedStringRef get_temporaryCachePath()
{
    return NewManagedStringFrom(GetTemporaryCachePath());
}

ManagedStringRef get_absoluteURL()
{
    return PlayerSettingsText(&PlayerSettings::absoluteURL);
}

ManagedStringRef get_srcValue()
{
    return nullptr;
}

ManagedStringRef get_productName()
{
    return PlayerSettingsText(&PlayerSettings::productName);
}

ManagedStringRef get_companyName()
{
    return PlayerSettingsText(&PlayerSettings::companyName);
}

ManagedStringRef get_cloudProjectId()
{
    return PlayerSettingsText(&PlayerSettings::cloudProjectId);
}

ManagedStringRef get_version()
{
    return PlayerSettingsText(&PlayerSettings::bundleVersion);
}

ManagedStringRef get_installerName()
{
    return EmptyManagedString();
}

ManagedStringRef get_identifier()
{
    return EmptyManagedString();
}

int32_t get_installMode()
{
    return 0;
}

int32_t get_sandboxType()
{
    return 0;
}

ManagedStringRef get_orvixVersion()
{
    return NewManagedString(kEngineVersion);
}

int32_t get_platform()
{
    return kLinuxPlayerPlatform;
}

bool get_isEditor()
{
    return false;
}

bool get_isWebPlayer()
{
    return false;
}

bool get_webSecurityEnabled()
{
    return false;
}

ManagedStringRef get_webSecurityHostUrl()
{
    return EmptyManagedString();
}

int32_t get_internetReachability()
{
    return kInternetReachability;
}

int32_t get_systemLanguage()
{
    return static_cast<int32_t>(GetSystemLanguage());
}

ManagedStringRef get_buildGUID()
{
    const BuildSettings* settings = BuildSettingsInstance();
    return NewManagedStringFrom(GUIDToString(settings != nullptr ? settings->buildGUID : GUID()));
}

ScriptingArray* GetBuildTags()
{
    const BuildSettings* settings = BuildSettingsInstance();
    if (settings == nullptr)
        return NewManagedStringArray(dynamic_array<EngineString>(kMemString));
    return NewManagedStringArray(settings->buildTags);
}

void SetBuildTags(ScriptingArray* tags)
{
    BuildSettings* settings = BuildSettingsInstance();
    if (settings == nullptr)
        return;
    settings->buildTags.clear();
    const int count = GetManagedArrayLength(tags);
    for (int i = 0; i < count; ++i)
    {
        const auto* slot = static_cast<ManagedStringRef*>(ManagedArrayElementAddress(tags, i, sizeof(ManagedStringRef)));
        settings->buildTags.push_back(EngineStringFromManaged(*slot));
    }
}

bool get_submitAnalytics()
{
    const PlayerSettings* settings = PlayerSettingsInstanceOrNull();
    return settings != nullptr && settings->GetSubmitAnalytics();
}

bool HasARGV(ManagedStringRef name)
{
    return HasCommandLineOption(EngineStringFromManaged(name));
}

ManagedStringRef GetValueForARGV(ManagedStringRef name)
{
    const EngineString option = EngineStringFromManaged(name);
    if (!HasCommandLineOption(option))
        return EmptyManagedString();
    return NewManagedStringFrom(GetCommandLineOptionValue(option));
}

void OpenURL(ManagedStringRef url)
{
    ::OpenURL(EngineStringFromManaged(url));
}

void Internal_ExternalCall(ManagedStringRef call)
{
    EngineString text("External Call: ");
    text += EngineStringFromManaged(call);
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeLog, 0, 0, 0);
}

bool RequestAdvertisingIdentifierAsync(ManagedObjectRef delegate)
{
    AdvertisingIdentifierService* service = GetAdvertisingIdentifierService();
    return service != nullptr && service->RequestAdvertisingIdentifierAsync(delegate);
}

ManagedObjectRef RequestUserAuthorization(int32_t)
{
    return NewAsyncOperationWrapper(NewUserAuthorizationOperation(), "AsyncOperation");
}

bool HasUserAuthorization(int32_t)
{
    return true;
}

void SetLogCallbackDefined(bool defined)
{
    LogMessageCallbackList& callbacks = GetEngineCallbacks().logMessage;
    if (defined)
    {
        if (callbacks.IndexOf(&ForwardLogMessageToScripts) < 0)
            callbacks.Register(&ForwardLogMessageToScripts);
        return;
    }
    callbacks.Unregister(&ForwardLogMessageToScripts);
}

int32_t get_stackTraceLogType()
{
    return ::GetStackTraceLogType(kPlainLogType);
}

void set_stackTraceLogType(int32_t type)
{
    ::SetStackTraceLogType(kPlainLogType, type);
}

int32_t GetStackTraceLogType(int32_t logType)
{
    return ::GetStackTraceLogType(logType);
}

void SetStackTraceLogType(int32_t logType, int32_t type)
{
    ::SetStackTraceLogType(logType, type);
}

#define ORVIX_APPLICATION_CALL(name) {"OrvixEngine.Application::" #name, InternalCallAddress(&name)}

const InternalCallEntry kInternalCalls[] = {
    ORVIX_APPLICATION_CALL(Quit),
    ORVIX_APPLICATION_CALL(CancelQuit),
    ORVIX_APPLICATION_CALL(Unload),
    ORVIX_APPLICATION_CALL(get_isPlaying),
    ORVIX_APPLICATION_CALL(get_isFocused),
    ORVIX_APPLICATION_CALL(get_runInBackground),
    ORVIX_APPLICATION_CALL(set_runInBackground),
    ORVIX_APPLICATION_CALL(get_targetFrameRate),
    ORVIX_APPLICATION_CALL(set_targetFrameRate),
    ORVIX_APPLICATION_CALL(get_isBatchmode),
    ORVIX_APPLICATION_CALL(get_isTestRun),
    ORVIX_APPLICATION_CALL(get_isHumanControllingUs),
    ORVIX_APPLICATION_CALL(ForceCrash),
    ORVIX_APPLICATION_CALL(get_isLoadingLevel),
    ORVIX_APPLICATION_CALL(GetStreamProgressForLevelByName),
    ORVIX_APPLICATION_CALL(GetStreamProgressForLevel),
    ORVIX_APPLICATION_CALL(get_streamedBytes),
    ORVIX_APPLICATION_CALL(CanStreamedLevelBeLoaded),
    ORVIX_APPLICATION_CALL(CanStreamedLevelBeLoadedByName),
    ORVIX_APPLICATION_CALL(DontDestroyOnLoad),
    ORVIX_APPLICATION_CALL(get_backgroundLoadingPriority),
    ORVIX_APPLICATION_CALL(set_backgroundLoadingPriority),
    ORVIX_APPLICATION_CALL(get_dataPath),
    ORVIX_APPLICATION_CALL(get_streamingAssetsPath),
    ORVIX_APPLICATION_CALL(get_persistentDataPath),
    ORVIX_APPLICATION_CALL(get_temporaryCachePath),
    ORVIX_APPLICATION_CALL(get_absoluteURL),
    ORVIX_APPLICATION_CALL(get_srcValue),
    ORVIX_APPLICATION_CALL(get_productName),
    ORVIX_APPLICATION_CALL(get_companyName),
    ORVIX_APPLICATION_CALL(get_cloudProjectId),
    ORVIX_APPLICATION_CALL(get_version),
    ORVIX_APPLICATION_CALL(get_installerName),
    ORVIX_APPLICATION_CALL(get_identifier),
    ORVIX_APPLICATION_CALL(get_installMode),
    ORVIX_APPLICATION_CALL(get_sandboxType),
    ORVIX_APPLICATION_CALL(get_orvixVersion),
    ORVIX_APPLICATION_CALL(get_platform),
    ORVIX_APPLICATION_CALL(get_isEditor),
    ORVIX_APPLICATION_CALL(get_isWebPlayer),
    ORVIX_APPLICATION_CALL(get_webSecurityEnabled),
    ORVIX_APPLICATION_CALL(get_webSecurityHostUrl),
    ORVIX_APPLICATION_CALL(get_internetReachability),
    ORVIX_APPLICATION_CALL(get_systemLanguage),
    ORVIX_APPLICATION_CALL(get_buildGUID),
    ORVIX_APPLICATION_CALL(GetBuildTags),
    ORVIX_APPLICATION_CALL(SetBuildTags),
    ORVIX_APPLICATION_CALL(get_submitAnalytics),
    ORVIX_APPLICATION_CALL(HasARGV),
    ORVIX_APPLICATION_CALL(GetValueForARGV),
    ORVIX_APPLICATION_CALL(OpenURL),
    ORVIX_APPLICATION_CALL(Internal_ExternalCall),
    ORVIX_APPLICATION_CALL(RequestAdvertisingIdentifierAsync),
    ORVIX_APPLICATION_CALL(RequestUserAuthorization),
    ORVIX_APPLICATION_CALL(HasUserAuthorization),
    ORVIX_APPLICATION_CALL(SetLogCallbackDefined),
    ORVIX_APPLICATION_CALL(get_stackTraceLogType),
    ORVIX_APPLICATION_CALL(set_stackTraceLogType),
    ORVIX_APPLICATION_CALL(GetStackTraceLogType),
    ORVIX_APPLICATION_CALL(SetStackTraceLogType),
};
#undef ORVIX_APPLICATION_CALL
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
static_assert(sizeof(kInternalCalls) / sizeof(kInternalCalls[0]) == 60, "the Application class's 60 calls");
} // namespace ApplicationBindings

namespace BootConfigDataBindings
{
ManagedStringRef Get(BootConfigData* data, ManagedStringRef key)
{
    if (data == nullptr || key == nullptr)
        return EmptyManagedString();
    const EngineString name = EngineStringFromManaged(key);
    const char* value = data->GetValue(name.c_str(), 0);
    return NewManagedString(value != nullptr ? value : "");
}

void Set(BootConfigData* data, ManagedStringRef key, ManagedStringRef value)
{
    if (data == nullptr || key == nullptr)
        return;
    const EngineString name = EngineStringFromManaged(key);
    if (value == nullptr)
    {
        data->Set(name.c_str(), name.size(), nullptr, 0);
        return;
    }
    const EngineString text = EngineStringFromManaged(value);
    data->Set(name.c_str(), name.size(), text.c_str(), text.size());
}

void Append(BootConfigData* data, ManagedStringRef key, ManagedStringRef value)
{
    if (data == nullptr || key == nullptr)
        return;
    const EngineString name = EngineStringFromManaged(key);
    if (value == nullptr)
    {
        data->Append(name.c_str(), name.size(), nullptr, 0);
        return;
    }
    const EngineString text = EngineStringFromManaged(value);
    data->Append(name.c_str(), name.size(), text.c_str(), text.size());
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.BootConfigData::Get", InternalCallAddress(&Get)},
    {"OrvixEngine.BootConfigData::Set", InternalCallAddress(&Set)},
    {"OrvixEngine.BootConfigData::Append", InternalCallAddress(&Append)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace BootConfigDataBindings
