#include "Runtime/Player/StartupDialog.h"

#include <dlfcn.h>

#include <cstring>

#include "Platform/Linux/Displays.h"
#include "Platform/Linux/SDLWindowCalls.h"
#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/RegisteredStatic.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/PlayerDataFolder.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
constexpr char kDialogWidthKey[] = "Screenmanager Resolution Width";
constexpr char kDialogHeightKey[] = "Screenmanager Resolution Height";
constexpr char kDialogFullScreenKey[] = "Screenmanager Is Fullscreen mode";
constexpr char kDialogMonitorKey[] = "OrvixSelectMonitor";
constexpr char kDialogQualityKey[] = "OrvixGraphicsQuality";
constexpr int32_t kDialogAlways = 1;
constexpr int32_t kDialogOnRequest = 2;

using DialogSizeLists = std::vector<DialogSizeList, GameManagerAllocator<DialogSizeList, kMemSTL>>;

void FreeStrings(DialogStringList& strings);

struct StartupDialogState
{
    ~StartupDialogState()
    {
        FreeStrings(qualityNames);
        FreeStrings(displayNames);
    }

    DialogSizeLists resolutionLists;
    dynamic_array<Resolution> resolutions{kMemDynamicArray};
    DialogStringList qualityNames;
    DialogStringList displayNames;
    const DialogSizeList emptyList;
};

RegisteredStaticObjectHolder<StartupDialogState> g_DialogState(kMemDefault, "Player", "StartupDialogState");

StartupDialogState& DialogState()
{
    return *g_DialogState.Get();
}

void FreeStrings(DialogStringList& strings)
{
    for (char* text : strings)
        FreeMemory(text, kMemString);
    strings.clear();
}

void AppendCopy(DialogStringList& strings, const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(AllocateMemory(length + 1, 1, kMemString, kAllocateOptionNone, __FILE__, __LINE__));
    std::memcpy(copy, text, length + 1);
    strings.push_back(copy);
}

// One list per display SDL reports, of the listed sizes that fit its desktop.
void BuildDialogResolutionLists()
{
    StartupDialogState& state = DialogState();
    state.resolutionLists.clear();
    const int32_t displays = GetDisplayCountSDL();
    for (int32_t display = 0; display < displays; ++display)
    {
        state.resolutions.clear();
        int32_t width = 0;
        int32_t height = 0;
        int32_t refreshRate = 0;
        GetDesktopDisplayMode(display, width, height, refreshRate);
        ScreenManagerLinux::BuildResolutionList(state.resolutions, width, height);
        DialogSizeList list;
        for (const Resolution& resolution : state.resolutions)
        {
            if (resolution.width <= width && resolution.height <= height)
                list.push_back(DialogSize{resolution.width, resolution.height});
        }
        state.resolutionLists.push_back(std::move(list));
    }
}

bool WantsDialog(const PlayerSettings& settings)
{
    if (settings.displayResolutionDialog == kDialogAlways)
        return true;
    return settings.displayResolutionDialog == kDialogOnRequest &&
           HasCommandLineOption(EngineString("show-screen-selector"));
}

using SetupCallbacksFunction = void (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*);
using LoadWindowFunction = void (*)(void* library, const char* title, const char* iconPath, const char* bannerPath);

// Function pointers cross to the library as machine pointers.
const char* LoaderError()
{
    const char* error = dlerror();
    return error != nullptr ? error : "";
}

template<typename Function> void* AsPointer(Function function)
{
    return reinterpret_cast<void*>(function);
}

void InstallCallbacks(SetupCallbacksFunction setup)
{
    setup(AsPointer(&StartupDialog::GetInputRow), AsPointer(&StartupDialog::RemapInputRow),
          AsPointer(&StartupDialog::GetResolutionList), AsPointer(&StartupDialog::GetSelectedResolution),
          AsPointer(&StartupDialog::SetSelectedResolution), AsPointer(&StartupDialog::GetQualityNames),
          AsPointer(&StartupDialog::GetQualityLevel), AsPointer(&StartupDialog::SetQualityLevel),
          AsPointer(&StartupDialog::GetDisplayNames), AsPointer(&StartupDialog::GetSelectedDisplay),
          AsPointer(&StartupDialog::SetSelectedDisplay));
}
} // namespace

bool ShowStartupDialog()
{
    return ShowStartupDialogIn(GetPlayerDataFolder());
}

bool ShowStartupDialogIn(const EngineString& dataFolder)
{
    const PlayerSettings* settings = PlayerSettingsInstance();
    if (settings == nullptr || !WantsDialog(*settings))
        return true;
    EngineString title = settings->productName;
    title.append(" Configuration");
    ApplySavedInputBindings();

    EngineString folderName("Plugins/x86");
    folderName.append("_64");
    const EngineString libraryFolder = JoinPath(dataFolder, folderName);
    const EngineString bannerPath = JoinPath(dataFolder, EngineString("ScreenSelector.png"));
    const EngineString iconPath = JoinPath(dataFolder, EngineString("Resources/OrvixPlayer.png"));
    const EngineString libraryPath = JoinPath(libraryFolder, EngineString("ScreenSelector.so"));

    // Kept loaded for the life of the process.
    void* library = dlopen(libraryPath.c_str(), RTLD_NOW);
    if (library == nullptr)
    {
        LogPrintf("Error loading %s: %s\n", libraryPath.c_str(), LoaderError());
        return true;
    }
    const char* setupName = "SetupOrvixCallbacks";
    void* setup = dlsym(library, setupName);
    if (setup == nullptr)
    {
        LogPrintf("Error looking up %s: %s\n", setupName, LoaderError());
        return true;
    }
    InstallCallbacks(reinterpret_cast<SetupCallbacksFunction>(setup));
    const char* loadName = "LoadScreenSelectorWindow";
    void* load = dlsym(library, loadName);
    if (load == nullptr)
    {
        LogPrintf("Error looking up %s: %s\n", loadName, LoaderError());
        return true;
    }
    BuildDialogResolutionLists();
    reinterpret_cast<LoadWindowFunction>(load)(library, title.c_str(), iconPath.c_str(), bannerPath.c_str());
    return true;
}

namespace StartupDialog
{
const DialogSizeList* GetResolutionList(int32_t display)
{
    const StartupDialogState& state = DialogState();
    if (display < 0 || static_cast<size_t>(display) >= state.resolutionLists.size())
        return &state.emptyList;
    return &state.resolutionLists[static_cast<size_t>(display)];
}

void GetSelectedResolution(int32_t& width, int32_t& height, bool& windowed)
{
    const PlayerSettings* settings = PlayerSettingsInstance();
    width = PlayerPrefsStore::GetInt(kDialogWidthKey, settings != nullptr ? settings->defaultScreenWidth : 0);
    height = PlayerPrefsStore::GetInt(kDialogHeightKey, settings != nullptr ? settings->defaultScreenHeight : 0);
    const bool defaultFullScreen = settings != nullptr && settings->defaultIsFullScreen;
    windowed = PlayerPrefsStore::GetInt(kDialogFullScreenKey, defaultFullScreen ? 1 : 0) == 0;
    const dynamic_array<Resolution>& resolutions = DialogState().resolutions;
    const int32_t closest = ScreenManager::FindClosestResolution(resolutions, width, height);
    if (closest < 0)
        return;
    width = resolutions[static_cast<size_t>(closest)].width;
    height = resolutions[static_cast<size_t>(closest)].height;
}

void SetSelectedResolution(int32_t width, int32_t height, bool windowed)
{
    PlayerPrefsStore::SetInt(kDialogWidthKey, width);
    PlayerPrefsStore::SetInt(kDialogHeightKey, height);
    PlayerPrefsStore::SetInt(kDialogFullScreenKey, windowed ? 0 : 1);
}

const DialogStringList* GetQualityNames()
{
    DialogStringList& names = DialogState().qualityNames;
    FreeStrings(names);
    if (const QualitySettings* quality = QualitySettingsInstance())
    {
        for (int32_t level = 0; level < quality->GetLevelCount(); ++level)
            AppendCopy(names, quality->GetLevel(level).name.c_str());
    }
    return &names;
}

int32_t GetQualityLevel()
{
    const QualitySettings* quality = QualitySettingsInstance();
    return PlayerPrefsStore::GetInt(kDialogQualityKey, quality != nullptr ? quality->GetCurrentIndex() : 0);
}

void SetQualityLevel(int32_t level)
{
    PlayerPrefsStore::SetInt(kDialogQualityKey, level);
    FreeStrings(DialogState().qualityNames);
}

const DialogStringList* GetDisplayNames()
{
    DialogStringList& names = DialogState().displayNames;
    FreeStrings(names);
    for (int32_t display = 0; display < GetDisplayCount(); ++display)
    {
        const DisplayInfo* info = GetDisplayInfo(display);
        if (info != nullptr)
            AppendCopy(names, info->name);
    }
    return &names;
}

int32_t GetSelectedDisplay()
{
    return PlayerPrefsStore::GetInt(kDialogMonitorKey, 0);
}

void SetSelectedDisplay(int32_t display)
{
    PlayerPrefsStore::SetInt(kDialogMonitorKey, display);
    FreeStrings(DialogState().displayNames);
}

int32_t GetResolutionListCount()
{
    return static_cast<int32_t>(DialogState().resolutionLists.size());
}

void ResetState()
{
    StartupDialogState& state = DialogState();
    state.resolutionLists.clear();
    state.resolutions.clear();
    FreeStrings(state.qualityNames);
    FreeStrings(state.displayNames);
}
} // namespace StartupDialog
