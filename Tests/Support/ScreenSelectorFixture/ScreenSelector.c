/* A stand-in for the configuration dialog library delivered with a game: it
 * keeps the callbacks it is given and, when its window is "shown", walks
 * them the way a dialog does (reads every row, list and choice, then picks
 * the first resolution, the other window mode, the last quality level and
 * the last display), recording what it saw. A test may add its own step,
 * run inside the window call with the callbacks. A player process shows
 * what it was given in the file SCREEN_SELECTOR_FIXTURE_REPORT names. */
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ScreenSelectorFixture.h"

typedef void (*GetInputRowFunction)(int32_t, char*, char*, char*);
typedef const ScreenSelectorFixtureSequence* (*GetListFunction)(int32_t);
typedef void (*GetSelectedResolutionFunction)(int32_t*, int32_t*, bool*);
typedef void (*SetSelectedResolutionFunction)(int32_t, int32_t, bool);
typedef const ScreenSelectorFixtureSequence* (*GetNamesFunction)(void);
typedef int32_t (*GetIntFunction)(void);
typedef void (*SetIntFunction)(int32_t);

static ScreenSelectorFixtureRecord g_Record;
static ScreenSelectorFixtureStep g_Step;
static char g_RowText[3][8192];

static void CopyText(char* target, size_t capacity, const char* text)
{
    size_t length = strlen(text);
    if (length > capacity - 1)
        length = capacity - 1;
    memcpy(target, text, length);
    target[length] = '\0';
}

void SetupOrvixCallbacks(void* c0, void* c1, void* c2, void* c3, void* c4, void* c5, void* c6, void* c7, void* c8,
                         void* c9, void* c10)
{
    void* callbacks[SCREEN_SELECTOR_FIXTURE_CALLBACKS] = {c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10};
    memcpy(g_Record.callbacks, callbacks, sizeof callbacks);
    ++g_Record.setupCalls;
}

static void WalkInputRows(void)
{
    GetInputRowFunction getRow = (GetInputRowFunction)g_Record.callbacks[0];
    g_Record.rowCount = 0;
    for (int32_t row = 0; row < SCREEN_SELECTOR_FIXTURE_ROWS; ++row)
    {
        getRow(row, g_RowText[0], g_RowText[1], g_RowText[2]);
        if (g_RowText[0][0] == '\0')
            break;
        CopyText(g_Record.rows[row].name, sizeof g_Record.rows[row].name, g_RowText[0]);
        CopyText(g_Record.rows[row].primary, sizeof g_Record.rows[row].primary, g_RowText[1]);
        CopyText(g_Record.rows[row].secondary, sizeof g_Record.rows[row].secondary, g_RowText[2]);
        ++g_Record.rowCount;
    }
}

static int32_t CountOf(const ScreenSelectorFixtureSequence* sequence, size_t elementSize)
{
    return (int32_t)(((const char*)sequence->last - (const char*)sequence->first) / (ptrdiff_t)elementSize);
}

static void WalkScreenChoices(void)
{
    const ScreenSelectorFixtureSequence* sizes = ((GetListFunction)g_Record.callbacks[2])(0);
    g_Record.resolutionCount = CountOf(sizes, sizeof(ScreenSelectorFixtureSize));
    if (g_Record.resolutionCount > 0)
        g_Record.firstResolution = *(const ScreenSelectorFixtureSize*)sizes->first;
    ((GetSelectedResolutionFunction)g_Record.callbacks[3])(&g_Record.selectedWidth, &g_Record.selectedHeight,
                                                            &g_Record.selectedWindowed);
    if (g_Record.resolutionCount > 0)
        ((SetSelectedResolutionFunction)g_Record.callbacks[4])(g_Record.firstResolution.width,
                                                                g_Record.firstResolution.height,
                                                                !g_Record.selectedWindowed);
}

static int32_t WalkNames(int names, char* first, size_t capacity)
{
    const ScreenSelectorFixtureSequence* list = ((GetNamesFunction)g_Record.callbacks[names])();
    const int32_t count = CountOf(list, sizeof(char*));
    if (count > 0)
        CopyText(first, capacity, *(char* const*)list->first);
    return count;
}

static void WalkQualityAndDisplays(void)
{
    g_Record.qualityCount = WalkNames(5, g_Record.firstQualityName, sizeof g_Record.firstQualityName);
    g_Record.qualityLevel = ((GetIntFunction)g_Record.callbacks[6])();
    if (g_Record.qualityCount > 0)
        ((SetIntFunction)g_Record.callbacks[7])(g_Record.qualityCount - 1);
    g_Record.displayCount = WalkNames(8, g_Record.firstDisplayName, sizeof g_Record.firstDisplayName);
    g_Record.selectedDisplay = ((GetIntFunction)g_Record.callbacks[9])();
    if (g_Record.displayCount > 0)
        ((SetIntFunction)g_Record.callbacks[10])(g_Record.displayCount - 1);
}

static void WriteReport(void)
{
    const char* path = getenv("SCREEN_SELECTOR_FIXTURE_REPORT");
    if (path == NULL)
        return;
    FILE* file = fopen(path, "a");
    if (file == NULL)
        return;
    int callbacks = 0;
    for (int i = 0; i < SCREEN_SELECTOR_FIXTURE_CALLBACKS; ++i)
        callbacks += g_Record.callbacks[i] != NULL;
    fprintf(file, "callbacks %d\ntitle %s\nicon %s\nbanner %s\nrows %d\nqualities %d\n", callbacks, g_Record.title,
            g_Record.iconPath, g_Record.bannerPath, g_Record.rowCount, g_Record.qualityCount);
    fclose(file);
}

void LoadScreenSelectorWindow(void* library, const char* title, const char* iconPath, const char* bannerPath)
{
    ++g_Record.windowCalls;
    g_Record.library = library;
    CopyText(g_Record.title, sizeof g_Record.title, title);
    CopyText(g_Record.iconPath, sizeof g_Record.iconPath, iconPath);
    CopyText(g_Record.bannerPath, sizeof g_Record.bannerPath, bannerPath);
    WalkInputRows();
    WalkScreenChoices();
    WalkQualityAndDisplays();
    if (g_Step != NULL)
        g_Step(g_Record.callbacks);
    WriteReport();
}

ScreenSelectorFixtureRecord* ScreenSelectorFixtureGetRecord(void)
{
    return &g_Record;
}

void ScreenSelectorFixtureReset(ScreenSelectorFixtureStep step)
{
    memset(&g_Record, 0, sizeof g_Record);
    g_Step = step;
}
