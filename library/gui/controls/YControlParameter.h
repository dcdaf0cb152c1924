// The parameter a control shows and edits, hung on the control in its extension slots under the
// tag "PARA". The control borrows the parameter: the instance that registered it owns it and
// outlives its editor's use of it. Hosts reach it through the editor (a VST 3 host asks which
// parameter lies under the pointer).
//
// GUI thread only.
#pragma once

class YControl;
class YParameter;

// Binds parameter to control (null unbinds); a control carries at most one.
void SetControlParameter(YControl& control, YParameter* parameter);
// The control's parameter, or null.
YParameter* GetControlParameter(const YControl& control);
