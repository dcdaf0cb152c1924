#include "parameters/YParameterFile.h"

#include "parameters/YStoreAttributes.h"

#include "core/YHashedKey.h"
#include "core/YRounding.h"
#include "io/YDataTreeNode.h"
#include "core/YVariant.h"
#include "io/YFile.h"
#include "io/YStoreContext.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr char kEmptyFolderText[] = "Undefined";
constexpr char kCustomPathSuffix[] = "CustomPath";
}  // namespace

YParameterFile::YParameterFile() = default;

YParameterFile::~YParameterFile() = default;

void YParameterFile::Register(YParameterOwner* owner, const YString& id, const YString& displayName,
                              const YString& helpText, const YString& initialPath, int32_t kind,
                              YFileFilterList* filter)
{
    YParameter::Register(owner, id, displayName, helpText);
    SetOption(kOptionAppliedAtOnce, true);
    YLock lock(m_ListLock);
    m_Path = initialPath;
    m_KindBits = kind == kKindPathEdit || kind == kKindChooser ? uint8_t(kind) : uint8_t(0);
    m_CustomPath = false;
    m_Filter = filter;
    m_CurrentIndex = -1;
    m_SelectorOption = kSelectorOption;
    m_Pending.store(-1.0, std::memory_order_relaxed);
    // Only the chooser's value is a position a host can automate.
    SetOption(kOptionAutomatable, IsChooser());
    RefreshLocked();
}

void YParameterFile::SetCaptioned(bool on)
{
    m_KindBits = uint8_t(on ? m_KindBits | kKindCaptioned : m_KindBits & ~kKindCaptioned);
}

// ---- path, base folder, custom path -------------------------------------------------------------

YString YParameterFile::GetPath() const
{
    YLock lock(m_ListLock);
    return m_Path;
}

void YParameterFile::SetPath(const YString& path)
{
    YLock lock(m_ListLock);
    m_Pending.store(-1.0, std::memory_order_relaxed);
    m_Path = path;
    RefreshLocked();
}

void YParameterFile::SetBaseFolder(const YString& folder)
{
    YLock lock(m_ListLock);
    m_BaseFolder = folder;
    RefreshLocked();
}

void YParameterFile::SetCustomPath(bool on)
{
    YLock lock(m_ListLock);
    m_CustomPath = on;
    RefreshLocked();
}

YString YParameterFile::FullPathLocked() const
{
    return YFile::MakeAbsolutePath(YFile::JoinPath(m_CustomPath ? YString() : m_BaseFolder, m_Path));
}

YString YParameterFile::GetFullPath()
{
    YLock lock(m_ListLock);
    TakePendingLocked();
    return FullPathLocked();
}

void YParameterFile::TakePendingSelection()
{
    YLock lock(m_ListLock);
    TakePendingLocked();
}

// ---- the folder's list ----------------------------------------------------------------------------

void YParameterFile::RefreshFileList()
{
    YLock lock(m_ListLock);
    RefreshLocked();
}

void YParameterFile::RefreshLocked()
{
    if (!IsChooser()) return;
    const YString full = FullPathLocked();
    if (full.CompareNoCase(m_ListedPath) != 0)
    {
        m_ListedPath = full;
        m_Files.Clear();
        const YString folder = YFile::GetDirectory(full);
        // A folder that does not exist lists nothing.
        if (!folder.IsEmpty())
            YFile::GetFileList(false, true, folder, folder, false, m_Files, m_Filter, nullptr);
    }
    // The list is in natural order ("file9" before "file10"), which no-case halving cannot
    // search: the name is looked for one by one.
    const YString name = YFile::GetFileName(full);
    m_CurrentIndex = 0;
    for (int32_t i = 0; i < m_Files.GetCount(); ++i)
        if (m_Files[i].CompareNoCase(name) == 0)
        {
            m_CurrentIndex = i;
            break;
        }
    const int32_t n = m_Files.GetCount();
    m_Count.store(n, std::memory_order_relaxed);
    m_Normalized.store(n < 2 ? 0.0 : double(m_CurrentIndex) / double(n - 1), std::memory_order_relaxed);
}

int32_t YParameterFile::IndexOf(double x, int32_t count) const
{
    const double position = std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
    return int32_t(YRoundHalfEven(double(count - 1) * position));
}

int32_t YParameterFile::GetCurrentIndex() const
{
    YLock lock(m_ListLock);
    return m_CurrentIndex;
}

int32_t YParameterFile::GetFileCount() const
{
    YLock lock(m_ListLock);
    return m_Files.GetCount();
}

// ---- normalized value -----------------------------------------------------------------------------

bool YParameterFile::SetNormalized(double x)
{
    if (!IsChooser()) return false;
    bool changed = false;
    {
        YLock lock(m_ListLock);
        m_Pending.store(-1.0, std::memory_order_relaxed);
        RefreshLocked();
        const int32_t n = m_Files.GetCount();
        if (n >= 1)
        {
            const int32_t i = IndexOf(x, n);
            if (i != m_CurrentIndex)
            {
                m_Path = YFile::JoinPath(YFile::GetDirectory(m_Path), m_Files[i]);
                // The list is still the folder's: only its key and position move.
                m_ListedPath = FullPathLocked();
                m_CurrentIndex = i;
                m_Normalized.store(n < 2 ? 0.0 : double(i) / double(n - 1), std::memory_order_relaxed);
                changed = true;
            }
        }
    }
    PostGUIUpdate(x);
    return changed;
}

double YParameterFile::GetNormalized() const
{
    if (!IsChooser()) return 0.0;
    return GetTargetNormalized();
}

YString YParameterFile::NormalizedToText(double x) const
{
    if (!IsChooser()) return YString();
    YLock lock(m_ListLock);
    const int32_t n = m_Files.GetCount();
    if (n == 0) return YString(kEmptyFolderText);
    return YFile::GetNameWithoutExtension(m_Files[IndexOf(x, n)]);
}

YString YParameterFile::GetValueText() const
{
    YLock lock(m_ListLock);
    const double pending = m_Pending.load(std::memory_order_relaxed);
    if (pending >= 0.0 && m_Files.GetCount() > 0)
        return YFile::GetNameWithoutExtension(m_Files[IndexOf(pending, m_Files.GetCount())]);
    return YFile::GetNameWithoutExtension(YFile::GetFileName(m_Path));
}

// ---- automation -----------------------------------------------------------------------------------

void YParameterFile::SetTargetNormalized(double x)
{
    if (!IsChooser() || std::isnan(x)) return;
    m_Pending.store(std::clamp(x, 0.0, 1.0), std::memory_order_relaxed);
    NotifyChanged();
    PostGUIUpdate(x);
}

double YParameterFile::GetTargetNormalized() const
{
    if (!IsChooser()) return 0.0;
    const double pending = m_Pending.load(std::memory_order_relaxed);
    if (pending < 0.0) return m_Normalized.load(std::memory_order_relaxed);
    const int32_t n = m_Count.load(std::memory_order_relaxed);
    return n < 2 ? 0.0 : double(IndexOf(pending, n)) / double(n - 1);
}

void YParameterFile::TakePendingLocked()
{
    const double pending = m_Pending.exchange(-1.0, std::memory_order_relaxed);
    if (pending < 0.0 || !IsChooser()) return;
    RefreshLocked();
    const int32_t n = m_Files.GetCount();
    if (n < 1) return;
    const int32_t i = IndexOf(pending, n);
    if (i == m_CurrentIndex) return;
    m_Path = YFile::JoinPath(YFile::GetDirectory(m_Path), m_Files[i]);
    RefreshLocked();
}

// ---- storage --------------------------------------------------------------------------------------

void YParameterFile::Store(const YStoreContext& context, bool)
{
    if (!MayStore(context)) return;
    YDataTreeNode& node = *context.m_Node;
    YLock lock(m_ListLock);
    if (context.IsStoring())
    {
        TakePendingLocked();
        const YString key = GetReferenceText(true, false);
        YStoreAttributes::WriteText(node, YHashedKey::FromText(key), m_Path);
        if (IsChooser() && m_CustomPath)
        {
            YString custom = key;
            custom.Append(YString(kCustomPathSuffix));
            YVariant on;
            on.SetBool(true);
            node.SetAttribute(YHashedKey::FromText(custom), on);
        }
        return;
    }
    m_Pending.store(-1.0, std::memory_order_relaxed);
    const YString key = GetReferenceText(context.IsCurrentFormat(), false);
    const YHashedKey pathKey = YHashedKey::FromText(key);
    if (node.HasAttribute(pathKey))
        node.GetCachedAttribute().ToString(m_Path);
    else
        m_Path.Clear();
    if (IsChooser())
    {
        YString custom = key;
        custom.Append(YString(kCustomPathSuffix));
        const YHashedKey customKey = YHashedKey::FromText(custom);
        m_CustomPath = node.HasAttribute(customKey) && node.GetCachedAttribute().AsBool();
    }
    RefreshLocked();
}
