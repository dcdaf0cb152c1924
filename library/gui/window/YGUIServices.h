// What the GUI module needs of the layers built on top of it (the control layer, the style
// registry, the OpenGL drawer): each registers its entries here when it is linked in. An entry
// that is not set does nothing (and makes nothing).
#pragma once

class YControl;
class YDataTreeNode;
class YStyle;
class YWindowsModule;

struct YGUIServices
{
    // A root control for the module: no parent, no name, the module set, the root mark set.
    YControl* (*CreateRootControl)(YWindowsModule* module) = nullptr;
    void (*DeleteControl)(YControl* control) = nullptr;
    // Takes a ready style for the module: registers it (one more reference), sets its module and
    // prepares it; the module's style field is set by the caller.
    void (*AdoptStyle)(YWindowsModule* module, YStyle* style) = nullptr;
    // Creates the module's style from the settings tree (or null) and sets it on the module.
    void (*CreateStyle)(YWindowsModule* module, YDataTreeNode* settings) = nullptr;
    // Gives back one reference to a style of the registry.
    void (*ReleaseStyle)(YStyle* style) = nullptr;
    // Refreshes the pointer shape over the control.
    void (*UpdateCursor)(YControl* control) = nullptr;
    // Whether the control carries the control base's registered-window mark.
    bool (*IsRealizedWindow)(YControl* control) = nullptr;
    // Releases the OpenGL drawer's shared resources (textures, shared context, set-up window).
    void (*ShutdownOpenGL)() = nullptr;
};

// Replaces the registered entries; returns the previous set.
YGUIServices SetGUIServices(const YGUIServices& services);
const YGUIServices& GetGUIServices();
