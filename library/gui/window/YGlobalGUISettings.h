// The global GUI settings: a few process-wide switches about the editor (GPU acceleration,
// high-DPI handling, frame rate, keyboard handling in hosts, tablet use), some about the engine
// (sleep on silence, saturation anti-aliasing, the data-tree file form) and some kept for other
// products (sample loading). They live as attributes of the root node of "GPU.xml" in the user's
// application-data folder; the GUI-system object reads them when it is made and writes them when
// the settings menu changed one (YWindows::SaveGPUSettings).
//
// Each setting is one global read directly by the code it steers, also from other threads (the
// audio thread reads the sleep switch): the number and switch settings are atomics, read and
// written relaxed. The sample root is text and belongs to the GUI thread.
#pragma once

#include "core/YString.h"

#include <atomic>
#include <cstdint>

struct YStoreContext;

// Values before any file was read.
extern std::atomic<int32_t> g_GPUAcceleration;             // "Enable": 0 software, 1 OpenGL, 2 OpenGL without framebuffers
extern std::atomic<bool> g_HighDPI;                        // "HDPI"
extern std::atomic<int32_t> g_GUIFramesPerSecond;          // "FPS"
extern std::atomic<bool> g_EnablePluginKeyboardInput;      // "EnablePluginKeyboardInput"
extern std::atomic<bool> g_ForwardPluginKeyboardInput;     // "ForwardPluginKeyboardInput"
extern std::atomic<bool> g_PluginSleepOnSilence;           // "PluginSleepOnSilence"
extern std::atomic<bool> g_CheckForUpdates;                // "CheckForUpdates"
extern std::atomic<bool> g_SaturationAntialiasing;         // "SaturationAntialiasing"
extern std::atomic<int32_t> g_SamplePreloadingLength;      // "SamplePreloadingLength"
extern std::atomic<int32_t> g_SampleMaxMemory;             // "SampleMaxMemory"
extern std::atomic<bool> g_SampleMinimizeSize;             // "SampleMinimizeSize"
extern std::atomic<bool> g_DisableYBX;                     // "DisableYBX"
extern std::atomic<int32_t> g_ParallelLoadingThreads;      // "ParallelLoadingThreads"
extern std::atomic<bool> g_TabletMode;                     // "TabletMode"

// "SampleRoot" (GUI thread only); starts as the default sample root.
YString& GetSampleRoot();
// The program-files system folder joined with "Samples", made once.
const YString& GetDefaultSampleRoot();

// Stores the settings into the context's node (a setting equal to its default is removed from
// the node, everything else in the node stays) or loads them from it (a missing key gives the
// default). Then, both ways, the sample root is made absolute; loading falls back to the
// default root when it names no existing folder. Loading also hands "DisableYBX" to the data
// tree.
void SerializeGlobalGUISettings(YStoreContext& context);

// The GUI timer's period: 1000 / FPS milliseconds (integer division). An FPS below 1 counts as
// 1 rather than dividing by zero; the setting itself keeps its value.
uint32_t GetGUITimerPeriod();

// The path of "GPU.xml": directly in the user's application-data folder.
YString GetGlobalGUISettingsPath();
