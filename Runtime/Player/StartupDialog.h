#pragma once
// The start-up configuration dialog: a library delivered with the game that
// the player loads before its window opens and gives eleven callbacks, with
// which the dialog reads and changes the screen, quality, monitor and input
// choices. Every choice lands in the player preferences; input bindings are
// also applied to the input manager at once. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Objects/GameManagerAllocator.h"

// The sequences handed to the library: three machine pointers (first, one
// past the last, end of storage), as the library reads them.
struct DialogSize
{
    int32_t width;
    int32_t height;
};
using DialogSizeList = std::vector<DialogSize, GameManagerAllocator<DialogSize, kMemSTL>>;
using DialogStringList = std::vector<char*, GameManagerAllocator<char*, kMemSTL>>;
static_assert(sizeof(DialogSizeList) == 3 * sizeof(void*) && sizeof(DialogStringList) == 3 * sizeof(void*));

inline constexpr int32_t kDialogTextCapacity = 8192;

// The program entry's call: looks in the player's data folder. Always true;
// failures are logged and leave the player on its saved settings.
bool ShowStartupDialog();
bool ShowStartupDialogIn(const EngineString& dataFolder);

// The bindings saved by earlier remaps, over the input manager's axes.
void ApplySavedInputBindings();

// The callbacks, in the order "SetupOrvixCallbacks" takes them.
namespace StartupDialog
{
// Texts of at most 8191 characters; empty for a row that does not exist.
void GetInputRow(int32_t row, char* name, char* primary, char* secondary);
// Blocks in a capture window; false for a row that does not exist or a
// closed window, leaving the binding as it was.
bool RemapInputRow(int32_t row, bool alternative);
// An empty list for a display the lists were not built for.
const DialogSizeList* GetResolutionList(int32_t display);
void GetSelectedResolution(int32_t& width, int32_t& height, bool& windowed);
void SetSelectedResolution(int32_t width, int32_t height, bool windowed);
const DialogStringList* GetQualityNames();
int32_t GetQualityLevel();
void SetQualityLevel(int32_t level);
const DialogStringList* GetDisplayNames();
int32_t GetSelectedDisplay();
void SetSelectedDisplay(int32_t display);

// The state the dialog leaves behind, for tests of a run.
int32_t GetResolutionListCount();
// Drops the lists, the string copies and the snapping list.
void ResetState();
} // namespace StartupDialog
