#include "Runtime/Player/PlayerStartupOptions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/NumberText.h"
#include "Runtime/Player/PlayerPrefsStore.h"

namespace
{
constexpr const char* kQualityNames[] = {"fastest", "fast", "simple", "good", "beautiful", "fantastic"};

// Numbers beyond 32 bits saturate instead of wrapping into a plausible size.
int32_t Saturated(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
}

int32_t ToInt32(const EngineString& text)
{
    return Saturated(StringToInt(text.c_str()));
}

// An empty value is an option not given.
bool OptionValue(const char* name, EngineString& value)
{
    if (!HasCommandLineOption(EngineString(name)))
        return false;
    value = GetCommandLineOptionValue(EngineString(name));
    return !value.empty();
}
} // namespace

int32_t ParseScreenQualityOption(const EngineString& text)
{
    const EngineString lower = ToLower(text);
    for (int32_t level = 0; level < static_cast<int32_t>(std::size(kQualityNames)); ++level)
        if (std::strcmp(lower.c_str(), kQualityNames[level]) == 0)
            return level;
    const int32_t level = ToInt32(lower);
    return level >= 0 ? level : -1;
}

void ReadBatchModeOption(PlayerStartupState& state)
{
    if (IsBatchMode())
        state.batchMode = true;
}

void ReadScreenOptions(PlayerStartupState& state)
{
    EngineString value;
    if (OptionValue("screen-fullscreen", value))
    {
        state.fullScreenOverride = ToInt32(value);
        PlayerPrefsStore::SetInt("Screenmanager Is Fullscreen mode", state.fullScreenOverride);
    }
    if (OptionValue("screen-width", value) && ToInt32(value) > 299)
        state.widthOverride = ToInt32(value);
    if (OptionValue("screen-height", value) && ToInt32(value) > 199)
        state.heightOverride = ToInt32(value);
    if (OptionValue("screen-quality", value))
        state.qualityOverride = ParseScreenQualityOption(value);
    if (OptionValue("monitor", value))
        state.monitorOverride = Saturated(int64_t(ToInt32(value)) - 1);
}

void ReadNoGraphicsOption(PlayerStartupState& state)
{
    if (HasCommandLineOption(EngineString("nographics")))
    {
        state.noGraphics = true;
        state.batchMode = true;
    }
}

void ReadSingleInstanceOption(PlayerStartupState& state)
{
    if (HasCommandLineOption(EngineString("single-instance")))
        state.singleInstance = true;
}

void ReadNoLogOption(PlayerStartupState& state)
{
    if (HasCommandLineOption(EngineString("nolog")))
        state.noLog = true;
}

void ReadWindowOptions(PlayerStartupState& state)
{
    if (HasCommandLineOption(EngineString("popupwindow")))
        state.popupWindow = true;
    if (HasCommandLineOption(EngineString("force-wayland")))
        setenv("SDL_VIDEODRIVER", "wayland", 1);
}

void ReadAutomationOptions()
{
    EngineString value;
    if (OptionValue("automation-web", value))
        PlayerPrefsStore::SetString("automation.fake-web-address", value.c_str());
}
