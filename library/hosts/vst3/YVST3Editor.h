// The view a VST 3 host gets from createView: it shows the instance's editor inside the host's X
// window ("X11EmbedWindowID"), reports and takes its size, hands the host's keys to it, and while
// attached has the host's run loop (from the frame) serve our windows' event descriptor and timer.
// Reference-counted (the count starts at 1 for the host); it holds a reference to its adapter.
// Host GUI thread for every call.
#pragma once

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "platform/vst3/Vst3View.h"

#include <atomic>

class YAudioPluginVST3Adapter::YEditor final : public Steinberg::IPlugView,
                                               public Steinberg::Vst::IParameterFinder,
                                               public Steinberg::IPlugViewContentScaleSupport,
                                               public Steinberg::Linux::IEventHandler,
                                               public Steinberg::Linux::ITimerHandler
{
public:
    static constexpr const char* kPlatformType = "X11EmbedWindowID";
    // How often the host's timer pumps our windows (their own timers are on the descriptor too).
    static constexpr Steinberg::Linux::TimerInterval kPumpIntervalMs = 15;

    explicit YEditor(YAudioPluginVST3Adapter* adapter);
    YEditor(const YEditor&) = delete;
    YEditor& operator=(const YEditor&) = delete;

    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 addRef() override;
    Steinberg::uint32 release() override;

    Steinberg::tresult isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult removed() override;
    Steinberg::tresult onWheel(float distance) override;
    Steinberg::tresult onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    Steinberg::tresult onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    Steinberg::tresult getSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult onFocus(Steinberg::TBool state) override;
    Steinberg::tresult setFrame(Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult canResize() override;
    Steinberg::tresult checkSizeConstraint(Steinberg::ViewRect* rect) override;

    Steinberg::tresult findParameter(Steinberg::int32 xPos, Steinberg::int32 yPos, Steinberg::uint32& resultTag) override;
    Steinberg::tresult setContentScaleFactor(ScaleFactor factor) override;

    // The host's run loop calls: our descriptor is readable, or the pump timer is due.
    void onFDIsSet(Steinberg::Linux::FileDescriptor fd) override;
    void onTimer() override;

private:
    ~YEditor();
    void JoinRunLoop();
    void LeaveRunLoop();
    Steinberg::tresult Key(Steinberg::char16 key, Steinberg::int16 keyCode, bool down, const char* label);

    YAudioPluginVST3Adapter* m_Adapter;  // referenced
    Steinberg::IPlugFrame* m_Frame = nullptr;
    Steinberg::Linux::IRunLoop* m_RunLoop = nullptr;  // referenced while joined
    std::atomic<Steinberg::uint32> m_RefCount{1};
};
