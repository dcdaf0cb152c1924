#include "PresetTestSupport.h"

#include "io/YStoreContext.h"
#include "support/TempUserFolders.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace preset_test
{
const std::string& TestRoot() { return TempUserRoot(); }
std::string UserDataFolder() { return TestRoot() + "/data/Brackenfold"; }
std::string DocumentsFolder() { return TestRoot() + "/home/Documents"; }

void ClearUserFolders()
{
    std::error_code ignored;
    fs::remove_all(UserDataFolder(), ignored);
    fs::remove_all(DocumentsFolder(), ignored);
    fs::remove_all(TestRoot() + "/shared/Brackenfold", ignored);
}

std::string FreshName(const char* stem)
{
    static std::atomic<int> counter{0};
    return std::string(stem) + std::to_string(++counter);
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Attribute(YDataTreeNode& node, const char* key)
{
    const YHashedKey k = YHashedKey::FromLiteral(key);
    if (!node.HasAttribute(k)) return "<none>";
    YString text;
    node.GetCachedAttribute().ToString(text);
    return S(text);
}

void SetAttribute(YDataTreeNode& node, const char* key, const std::string& text)
{
    YVariant value;
    value.SetText(Y(text));
    node.SetAttribute(YHashedKey::FromLiteral(key), value);
}

bool RecordingTarget::CreatePreset(YDataTreeNode& preset, int32_t number, YControl*, bool silent, const YString&)
{
    lastNumber = number;
    if (onCreate) onCreate();
    if (!silent)
    {
        if (typedName.empty()) return false;
        SetAttribute(preset, "name", typedName);
    }
    SetAttribute(preset, "Setting", setting);
    preset.GetOrAddSubItem(YString("Detail"))->m_Value.SetText(Y(detail));
    return true;
}

bool RecordingTarget::LoadPreset(YDataTreeNode& preset, YControl*)
{
    YDataTreeNode* top = &preset;
    while (top->m_Parent) top = top->m_Parent;
    lastMarked = (top->m_Flags & YStoreContext::kPresetTreeFlag) != 0;
    lastShared.clear();
    for (const char* key : {"SharedAttribute0", "SharedAttribute1", "SharedAttribute2", "SharedAttribute3"})
        lastShared.push_back(Attribute(preset, key));
    loaded.push_back(Attribute(preset, "Setting"));
    if (refuseLoad) return false;
    setting = Attribute(preset, "Setting");
    if (YDataTreeNode* d = preset.FindSubItem(YString("Detail")))
    {
        YString text;
        d->m_Value.ToString(text);
        detail = S(text);
    }
    return true;
}
}  // namespace preset_test
