#include "gui/window/YWin32WindowSystem.h"

#include "platform/win32/Win32Sync.h"

YWin32WindowSystem::YWin32WindowSystem() = default;
YWin32WindowSystem::~YWin32WindowSystem() = default;

void YWin32WindowSystem::Initialize(YWindows* owner)
{
    m_Owner = owner;
    m_GUIThread = Win32::GetCurrentThreadId();
}

bool YWin32WindowSystem::IsWindowShown(YControl*) { return false; }

YControl* YWin32WindowSystem::GetForegroundControl() { return nullptr; }

YRect YWin32WindowSystem::GetMonitorWorkArea(YControl*) { return {0, 0, 1919, 1079}; }
double YWin32WindowSystem::GetScaleFactor(YControl*) { return 1.0; }
void YWin32WindowSystem::MoveWindow(YControl*, YPoint) {}
void YWin32WindowSystem::SetWindowRect(YControl*, const YRect&) {}
void YWin32WindowSystem::SetWindowTitle(YControl*) {}
void YWin32WindowSystem::HideWindow(YControl*) {}
void YWin32WindowSystem::ActivateWindow(YControl*) {}
void YWin32WindowSystem::DestroyWindow(YControl*) {}
void YWin32WindowSystem::EndModalLoop(YControl*, int32_t) {}
void YWin32WindowSystem::QuitMessageLoop() {}
void YWin32WindowSystem::RenderWindow(YControl*, YBitmap&) {}
void YWin32WindowSystem::BeginBusyPointer() {}
void YWin32WindowSystem::EndBusyPointer() {}
