// The AAX editor view: bound to the instance's adapter, it has the instance make its editor,
// embeds the editor's window in the host's native view, reports the editor's size and detaches the
// editor when the host closes the view. Reference-counted (the count starts at 1 for the host).
// Host GUI thread for every call.
#pragma once

#include "platform/aax/AaxInterfaces.h"

#include <atomic>
#include <cstdint>

class YAudioPluginAAXAdapter;

class YAAXGUI final : public Aax::IEffectGUI
{
public:
    YAAXGUI() = default;
    YAAXGUI(const YAAXGUI&) = delete;
    YAAXGUI& operator=(const YAAXGUI&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    // Stores what the host gives; the adapter is bound by CreateViewContents.
    Aax::Result Initialize(Aax::IEffectParameters* parameters, Aax::IViewContainer* container) override;
    // Null object without a bound adapter; else the editor's displayed size.
    Aax::Result GetViewSize(Aax::ViewSize* size) override;
    // Binds, makes the editor, and for a native view of type 3 embeds and shows it.
    Aax::Result CreateViewContainer(int32_t type, void* nativeView) override;
    // Marks the editor detached (hidden, off the host's view, kept).
    Aax::Result DeleteViewContainer() override;
    // The host's GUI timer: the instance's editor update, then our windows' waiting events,
    // briefly (no host loop on this system pumps them for us).
    Aax::Result TimerWakeup() override;

    // Binds the adapter and has the instance make its editor, once.
    void CreateViewContents();
    YAudioPluginAAXAdapter* GetAdapter() const { return m_Adapter; }

private:
    // Unbinds and destroys the instance's editor window.
    ~YAAXGUI();

    Aax::IEffectParameters* m_Parameters = nullptr;
    Aax::IViewContainer* m_Container = nullptr;
    YAudioPluginAAXAdapter* m_Adapter = nullptr;
    std::atomic<int32_t> m_RefCount{1};
};
