// The product-wide automation feature flags: which module types expose their inner shapes,
// graphs and ranges as automatable parameters, and how many modulators and macro controls an
// inner "ModularEx" engine gets. The product reads them from its description; every instance
// hosted inside it reads the root's record.
#pragma once

#include <cstdint>

class YDataTreeNode;

struct YFeatureFlags
{
    uint8_t OscAutomateStepSequencer = 0;
    uint8_t OscAutomateCustomShape = 0;
    uint8_t OscAutomateTransform = 0;
    uint8_t OscAutomateShapeHarmonics = 0;
    uint8_t OscAutomateHarmonics = 0;
    uint8_t ModulatorAutomateShape = 0;
    int32_t ModularExMods = 1;
    int32_t ModularExMPs = 0;
    uint8_t FreeformEqAutomateShape = 0;
    uint8_t DynamicsAutomateCustomShape = 0;
    uint8_t DynamicsAutomateEq = 0;
    uint8_t HalvernAutomateTaps = 0;
    uint8_t HalvernAutomateMPRanges = 0;
    uint8_t OstrelAutomateMPRanges = 0;
    uint8_t OstrelAutomateFollowerEq = 0;
    uint8_t OstrelAutomateFollowerTransform = 0;
    int32_t OstrelModulators = 0;
    int32_t HalvernModulators = 0;
    uint8_t SpectralDynamicsAutomateShapes = 0;
    uint8_t TransientAutomateShapes = 0;
    uint8_t TransformerAutomateShapes = 0;

    // Every key from the description root, in the record's order: a present attribute is read
    // as an integer (a flag keeps its low byte), a missing one gives the default above.
    void Read(YDataTreeNode& root);
};
