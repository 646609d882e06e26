#pragma once
// Native side of OrvixEngine.Application and OrvixEngine.BootConfigData:
// quitting, the player's state, paths and identity, the build, the command
// line, the log callback and stack-trace settings, and the boot options.
// Unsupported features answer fixed values and report nothing.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

class BootConfigData;
class Object;
struct ScriptingArray;
struct ScriptingClass;

// What the calls need of the player, which sits above this library: the
// quit request, the focus, running in the background and the frame-rate
// target. The player's start-up installs them; until then the quit calls do
// nothing and the queries answer false, 0 and -1.
struct ApplicationPlayerCalls
{
    // Both quit-request flags, set or cleared together.
    void (*setQuitRequested)(bool requested) = nullptr;
    bool (*isFocused)() = nullptr;
    bool (*getRunInBackground)() = nullptr;
    void (*setRunInBackground)(bool run) = nullptr;
    int32_t (*getTargetFrameRate)() = nullptr;
    void (*setTargetFrameRate)(int32_t rate) = nullptr;
};
void SetApplicationPlayerCalls(const ApplicationPlayerCalls& calls);

// The wrappers of the objects as a managed array of the element class; an
// object without a wrapper leaves its slot null. Null without a runtime.
ScriptingArray* ToManagedObjectArray(const dynamic_array<Object*>& objects, ScriptingClass* elementClass);

// The log forwarder the managed log event stands on: each logged message to
// the managed CallLogCallback while the runtime is loaded and the logging
// thread runs in its domain.
bool IsApplicationLogForwarderRegistered();

namespace ApplicationBindings
{
// The runtime-platform value of this player.
inline constexpr int32_t kLinuxPlayerPlatform = 13;
// Reachable over a carrier network is never reported: no check is made.
inline constexpr int32_t kInternetReachability = 2;

void Quit();
void CancelQuit();
void Unload();
bool get_isPlaying();
bool get_isFocused();
bool get_runInBackground();
void set_runInBackground(bool run);
int32_t get_targetFrameRate();
void set_targetFrameRate(int32_t rate);
bool get_isBatchmode();
bool get_isTestRun();
bool get_isHumanControllingUs();
void ForceCrash(int32_t mode);

bool get_isLoadingLevel();
float GetStreamProgressForLevelByName(ManagedStringRef name);
float GetStreamProgressForLevel(int32_t index);
int32_t get_streamedBytes();
bool CanStreamedLevelBeLoaded(int32_t index);
bool CanStreamedLevelBeLoadedByName(ManagedStringRef name);
void DontDestroyOnLoad(ManagedObjectRef object);
int32_t get_backgroundLoadingPriority();
void set_backgroundLoadingPriority(int32_t priority);

ManagedStringRef get_dataPath();
ManagedStringRef get_streamingAssetsPath();
ManagedStringRef get_persistentDataPath();
ManagedStringRef get_temporaryCachePath();
ManagedStringRef get_absoluteURL();
ManagedStringRef get_srcValue();
ManagedStringRef get_productName();
ManagedStringRef get_companyName();
ManagedStringRef get_cloudProjectId();
ManagedStringRef get_version();
ManagedStringRef get_installerName();
ManagedStringRef get_identifier();
int32_t get_installMode();
int32_t get_sandboxType();
ManagedStringRef get_orvixVersion();
int32_t get_platform();
bool get_isEditor();
bool get_isWebPlayer();
bool get_webSecurityEnabled();
ManagedStringRef get_webSecurityHostUrl();
int32_t get_internetReachability();
int32_t get_systemLanguage();
ManagedStringRef get_buildGUID();
ScriptingArray* GetBuildTags();
void SetBuildTags(ScriptingArray* tags);
bool get_submitAnalytics();

bool HasARGV(ManagedStringRef name);
ManagedStringRef GetValueForARGV(ManagedStringRef name);
void OpenURL(ManagedStringRef url);
void Internal_ExternalCall(ManagedStringRef call);
bool RequestAdvertisingIdentifierAsync(ManagedObjectRef delegate);
ManagedObjectRef RequestUserAuthorization(int32_t mode);
bool HasUserAuthorization(int32_t mode);

void SetLogCallbackDefined(bool defined);
int32_t get_stackTraceLogType();
void set_stackTraceLogType(int32_t type);
int32_t GetStackTraceLogType(int32_t logType);
void SetStackTraceLogType(int32_t logType, int32_t type);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace ApplicationBindings

namespace BootConfigDataBindings
{
ManagedStringRef Get(BootConfigData* data, ManagedStringRef key);
void Set(BootConfigData* data, ManagedStringRef key, ManagedStringRef value);
void Append(BootConfigData* data, ManagedStringRef key, ManagedStringRef value);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace BootConfigDataBindings
