/* What the stand-in dialog library records, shared by the library (C) and
 * the tests (C++) that open it. */
#pragma once
#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum
{
    SCREEN_SELECTOR_FIXTURE_CALLBACKS = 11,
    SCREEN_SELECTOR_FIXTURE_ROWS = 32
};

typedef struct
{
    const void* first;
    const void* last;
    const void* end;
} ScreenSelectorFixtureSequence;

typedef struct
{
    int32_t width;
    int32_t height;
} ScreenSelectorFixtureSize;

typedef struct
{
    char name[128];
    char primary[128];
    char secondary[128];
} ScreenSelectorFixtureRow;

typedef struct
{
    int setupCalls;
    int windowCalls;
    void* callbacks[SCREEN_SELECTOR_FIXTURE_CALLBACKS];
    void* library;
    char title[256];
    char iconPath[4096];
    char bannerPath[4096];
    int32_t rowCount;
    ScreenSelectorFixtureRow rows[SCREEN_SELECTOR_FIXTURE_ROWS];
    int32_t resolutionCount;
    ScreenSelectorFixtureSize firstResolution;
    int32_t selectedWidth;
    int32_t selectedHeight;
    bool selectedWindowed;
    int32_t qualityCount;
    char firstQualityName[128];
    int32_t qualityLevel;
    int32_t displayCount;
    char firstDisplayName[128];
    int32_t selectedDisplay;
} ScreenSelectorFixtureRecord;

/* Run last inside the window call, with the eleven callbacks. */
typedef void (*ScreenSelectorFixtureStep)(void* const* callbacks);

ScreenSelectorFixtureRecord* ScreenSelectorFixtureGetRecord(void);
void ScreenSelectorFixtureReset(ScreenSelectorFixtureStep step);

#ifdef __cplusplus
}
#endif
