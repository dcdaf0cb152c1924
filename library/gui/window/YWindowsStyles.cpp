// Styles of the GUI modules: the process's style registry (sharing a style between modules
// whose settings match, splitting it off before a change, applying a change to the windows),
// the modules' style creation from the style settings file and the shrinking of a style until a
// window fits the screen.
#include "gui/window/YWindows.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "graphics/YStyle.h"
#include "gui/controls/YControl.h"
#include "gui/window/YGUIServices.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindowsModule.h"
#include "io/YDataTreeNode.h"
#include "io/YFile.h"

#include <algorithm>
#include <cmath>

namespace
{
YWindows::StyleFactory g_StyleFactory = nullptr;
const YHashedKey kResizeKey = YHashedKey::FromLiteral("Resize");
const YHashedKey kStyleKey = YHashedKey::FromLiteral("Style");
const YHashedKey kDefaultColorsKey = YHashedKey::FromLiteral("SetDefaultColors");
constexpr char kStyleSettingsFile[] = "StyleSettingsV13.cfg";
constexpr double kResizeStep = 0.2;
constexpr int32_t kStepsPerUnit = 5;
// Below this system scale the style never shrinks under 1.0, from it on down to 0.6.
constexpr double kLargeSystemScale = 1.5;
constexpr int32_t kFloorSteps = 5;
constexpr int32_t kFloorStepsLargeScale = 3;

bool Fits(YControl* window, const YRect& area, int32_t extraWidth, int32_t extraHeight)
{
    window->ComputeSizes();
    return int64_t(window->minimumSize.x) + extraWidth <= int64_t(area.right) - area.left + 1 &&
           int64_t(window->minimumSize.y) + extraHeight <= int64_t(area.bottom) - area.top + 1;
}
}  // namespace

YWindows::StyleFactory YWindows::SetStyleFactory(StyleFactory factory)
{
    const StyleFactory previous = g_StyleFactory;
    g_StyleFactory = factory;
    return previous;
}

std::unique_ptr<YStyle> YWindows::MakeStyle()
{
    if (!g_StyleFactory) throw YException(YString("No style is available."));
    std::unique_ptr<YStyle> style = g_StyleFactory();
    if (!style) throw YException(YString("No style is available."));
    return style;
}

void YWindows::AddStyle(YStyle* style)
{
    YLock lock(GetLock());
    style->AddReference();
    m_Styles.push_back(style);
}

void YWindows::ReleaseStyle(YStyle* style)
{
    YLock lock(GetLock());
    if (style->ReleaseReference() > 0) return;
    auto it = std::find(m_Styles.begin(), m_Styles.end(), style);
    if (it != m_Styles.end()) m_Styles.erase(it);
    delete style;
}

YStyle* YWindows::FindOrCreateStyle(YWindowsModule* module, const YDataTreeNode& settings)
{
    YLock lock(GetLock());
    for (YStyle* style : m_Styles)
        if (style->MatchesSettings(settings))
        {
            style->AddReference();
            return style;
        }
    YStyle* made = MakeStyle().release();
    AddStyle(made);
    try
    {
        made->LoadSettings(settings);
        made->Initialize(module);
    }
    catch (...)
    {
        ReleaseStyle(made);
        throw;
    }
    return made;
}

YStyle* YWindows::MakeStyleUnique(YStyle* style)
{
    for (YControl* window : m_Windows)
        if (window->GetStyle() == style) window->StyleChanged();
    YLock lock(GetLock());
    if (style->GetReferenceCount() <= 1) return style;
    std::unique_ptr<YStyle> made = style->Clone();
    YStyle* copy = made.release();
    AddStyle(copy);
    style->ReleaseReference();
    try
    {
        YDataTreeNode settings;
        style->StoreSettings(settings);
        copy->LoadSettings(settings);
        copy->Initialize(style->GetModule());
    }
    catch (...)
    {
        // The caller keeps the style it had.
        style->AddReference();
        ReleaseStyle(copy);
        throw;
    }
    return copy;
}

void YWindows::UpdateStyle(YStyle* style)
{
    if (m_WindowSystem) m_WindowSystem->LowerPendingGate();
    try
    {
        for (size_t i = 0; i < m_Windows.size(); ++i)
        {
            YControl* window = m_Windows[i];
            if (window->GetStyle() == style)
                window->RefreshStyle();
            else
                window->Relayout();
        }
    }
    catch (const YException&)
    {
    }
    catch (...)
    {
        YLogForeignException("YWindows::UpdateStyle");
    }
    if (m_WindowSystem) m_WindowSystem->RaisePendingGate();
}

// ---- the module's style ----

YString YWindowsModule::GetStyleSettingsPath(bool perProduct) const
{
    return perProduct ? GetDataPath_File_User(this, YString(kStyleSettingsFile), false)
                      : GetDataPath_File_User(YString(kStyleSettingsFile), false);
}

bool YWindowsModule::LoadStyleSettings(YDataTreeNode& tree)
{
    if (m_PerProductStyleSettings)
    {
        const YString own = GetStyleSettingsPath(true);
        if (YFile::Exists(own))
        {
            tree.LoadFile(own);
            m_StyleSettingsOrigin = 1;
            return false;
        }
        tree.LoadFile(GetStyleSettingsPath(false));
        m_StyleSettingsOrigin = 0;
        return true;
    }
    tree.LoadFile(GetStyleSettingsPath(false));
    m_StyleSettingsOrigin = 0;
    return false;
}

void YWindowsModule::StoreStyleConfiguration(YDataTreeNode& tree)
{
    tree.m_Name = YString("StyleConfiguration");
    if (m_Style) m_Style->StoreSettings(tree);
}

void YWindowsModule::SaveStyleSettings()
{
    YDataTreeNode tree;
    StoreStyleConfiguration(tree);
    tree.SaveXMLFile(GetStyleSettingsPath(m_PerProductStyleSettings), false);
}

void YWindowsModule::CreateStyle(YDataTreeNode* settings)
{
    YWindows* windows = YWindows::Get();
    if (!windows) throw YException(YString("No style couldn't be created. Ensure you have any fonts installed in your "
                                           "operating system. Consider reinstalling the software and/or operating system."));
    if (m_Style) m_Style = windows->MakeStyleUnique(m_Style);
    // The built-in style package is not part of this build: styles come from the settings file.
    auto apply = [&](const YDataTreeNode& tree) {
        if (m_Style)
        {
            m_Style->LoadSettings(tree);
            m_Style->Initialize(this);
        }
        else
        {
            m_Style = windows->FindOrCreateStyle(this, tree);
        }
    };
    YDataTreeNode tree;
    try
    {
        const bool fellBack = LoadStyleSettings(tree);
        if (settings && fellBack) tree.MergeAttributes(*settings);
        apply(tree);
    }
    catch (const YException&)
    {
        m_StyleSettingsOrigin = -1;
        apply(settings ? *settings : tree);
    }
    if (!m_Style)
        throw YException(YString("No style couldn't be created. Ensure you have any fonts installed in your operating "
                                 "system. Consider reinstalling the software and/or operating system."));
}

bool YWindowsModule::EnsureWindowFitsTheScreen(YControl* window, bool save, int32_t extraWidth, int32_t extraHeight)
{
    YWindows* windows = YWindows::Get();
    YWin32WindowSystem* system = windows ? windows->GetWindowSystem() : nullptr;
    if (!system || !window) return false;
    const YRect area = system->GetWorkAreaAt(nullptr);
    if (Fits(window, area, extraWidth, extraHeight)) return true;
    if (!m_Style) return false;
    m_Style = windows->MakeStyleUnique(m_Style);
    window->SetStyle(m_Style);
    YDataTreeNode tree;
    m_Style->StoreSettings(tree);
    const double factor = tree.HasAttribute(kResizeKey) ? tree.GetAttribute(kResizeKey).AsDouble() : 1.0;
    const int32_t floor = system->GetSystemScale() < kLargeSystemScale ? kFloorSteps : kFloorStepsLargeScale;
    int32_t steps = factor < 0.1 ? kStepsPerUnit : int32_t(std::nearbyint(factor * kStepsPerUnit));
    auto applyAndFits = [&]() {
        m_Style->LoadSettings(tree);
        m_Style->Initialize(this);
        windows->UpdateStyle(m_Style);
        window->RefreshStyle();
        return Fits(window, area, extraWidth, extraHeight);
    };
    auto finish = [&]() {
        if (save) SaveStyleSettings();
        return true;
    };
    while (steps > floor)
    {
        --steps;
        YVariant v;
        v.SetDouble(kResizeStep * steps);
        tree.SetAttribute(kResizeKey, v);
        if (applyAndFits()) return finish();
    }
    YVariant name, colors;
    name.SetText(YString("Duvu"));
    colors.SetInt8(1);
    tree.SetAttribute(kStyleKey, name);
    tree.SetAttribute(kDefaultColorsKey, colors);
    if (applyAndFits()) return finish();
    return false;
}

// ---- the registry as the GUI services ----

namespace
{
void AdoptWithRegistry(YWindowsModule* module, YStyle* style)
{
    if (YWindows* windows = YWindows::Get()) windows->AddStyle(style);
    style->Initialize(module);
}
void CreateWithRegistry(YWindowsModule* module, YDataTreeNode* settings) { module->CreateStyle(settings); }
void ReleaseWithRegistry(YStyle* style)
{
    if (YWindows* windows = YWindows::Get()) windows->ReleaseStyle(style);
}
}  // namespace

void YWindowsModule::UseStyleRegistry()
{
    YGUIServices services = GetGUIServices();
    services.AdoptStyle = &AdoptWithRegistry;
    services.CreateStyle = &CreateWithRegistry;
    services.ReleaseStyle = &ReleaseWithRegistry;
    SetGUIServices(services);
}
