// The process-wide option "ACM": when on, every generator and envelope keeps its on-demand
// parameters (step values, harmonics, point parameters) whether or not it is marked assignable.
// Off until the plug-in configuration ("YPluginConfiguration.xml") has been read.
#pragma once

namespace YAssignAllOption
{
// Any thread.
bool IsOn();
// The thread that loads the global options.
void Set(bool on);
}  // namespace YAssignAllOption
