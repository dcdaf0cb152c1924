// Hands the factories of the module classes built in this area to the engine's process-wide
// table, so that engines made afterwards create these types instead of their stand-ins. The
// product calls it while the library loads.
#pragma once

void YRegisterBuiltModules();
