// The unison module around its frame process: the harmonizer's MIDI control, the editor hooks
// and the stored state beyond the parameters.
#include "modules/unison/YS_UnisonPlugin.h"

#include "core/YException.h"
#include "dsp/YMIDIProcessorBase.h"
#include "io/YStoreContext.h"

void YS_UnisonPlugin::ProcessNote(YMIDINoteEvent& event)
{
    if (m_Harmonizer.ProcessNote(event)) return;
    YAudioPlugin::ProcessNote(event);
}

void YS_UnisonPlugin::SetupGUI()
{
    YAudioPlugin::SetupGUI();
    m_Harmonizer.UpdateEntryControls();
    m_Harmonizer.UpdateCustomScaleControl();
}

void YS_UnisonPlugin::ProcessUpdate()
{
    YCatchConvention("YS_UnisonPlugin::ProcessUpdate", [&] {
        YAudioPlugin::ProcessUpdate();
        // A MIDI edit of the scale shows in the editor's custom-scale control.
        if (m_Harmonizer.IsScaleChanged())
        {
            m_Harmonizer.ClearScaleChanged();
            RequestEditorRefresh();
        }
    });
}

void YS_UnisonPlugin::Store(const YStoreContext& context)
{
    YAudioPlugin::Store(context);
    m_Harmonizer.Store(context);
}
