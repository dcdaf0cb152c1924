#include "graphics/YImageRegistry.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YMemoryStream.h"
#include "io/YFile.h"
#include "io/YFileStream.h"

#include <algorithm>

namespace
{
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

void YImageEntry::OpenFile(const YString& path, const YImageAdjustments& adjustment)
{
    const YString extension = YFile::GetExtension(path);
    if (extension.GetLength() > 0 && extension.CompareNoCase(YString("yimg")) != 0)
    {
        m_Bitmap.LoadImageFile(path);
        m_Bitmap.ApplyAdjustments(adjustment);
        m_Loaded = true;
        return;
    }
    m_Adjustment = adjustment;
    m_Path = path;
    if (extension.GetLength() == 0) m_Path.Append(YString(".yimg"));
    if (YFile::Exists(m_Path))
    {
        YFileStream file(m_Path, YFileStream::kRead);
        m_Bitmap.ReadYIMGSize(file);
        return;
    }
    m_Path = YFile::ChangeExtension(m_Path, YString("png"));
    m_Bitmap.LoadImageFile(m_Path);
    m_Bitmap.ApplyAdjustments(adjustment);
    m_Loaded = true;
}

YBitmap* YImageEntry::GetBitmap()
{
    if (m_Loaded) return &m_Bitmap;
    m_Loaded = true;
    m_Bitmap.Free();
    try
    {
        if (m_Source)
        {
            m_Bitmap.CopyFrom(*m_Source->GetBitmap());
        }
        else if (m_Data)
        {
            YMemoryStream stream;
            stream.Attach(const_cast<uint8_t*>(m_Data), m_Size);
            m_Bitmap.LoadYIMG(stream);
        }
        else
        {
            YFileStream file(m_Path, YFileStream::kRead);
            m_Bitmap.LoadYIMG(file);
        }
    }
    catch (const YException&)
    {
        if (m_Source) throw YException(YString("Error loading image from a copy."));
        if (m_Data) throw YException(YString("Error loading image from a data storage."));
        throw YException(YFormat(YString("Error loading image {0}.")).AddString(m_Path));
    }
    m_Bitmap.ApplyAdjustments(m_Adjustment);
    return &m_Bitmap;
}

void YResourceImage::Insert(int32_t index, YImageEntry* entry, bool owned)
{
    const auto at = size_t(std::clamp(index, 0, GetCount()));
    m_Entries.insert(m_Entries.begin() + std::ptrdiff_t(at), entry);
    if (owned) m_Owned.emplace_back(entry);
}

void YResourceImage::Insert(int32_t index, std::unique_ptr<YImageEntry> entry) { Insert(index, entry.release(), true); }

YBitmap* YResourceImage::GetBitmapForSize(int32_t width, bool allowHalving)
{
    const int32_t count = GetCount();
    int32_t chosen = count - 1;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t w = m_Entries[size_t(i)]->m_Bitmap.GetWidth();
        if (w < kMinWidth) continue;
        if (w + kWidthSlack < width && i != count - 1) continue;
        chosen = i;
        break;
    }
    YImageEntry* entry = m_Entries[size_t(chosen)];
    const YBitmap& size = entry->m_Bitmap;
    if (allowHalving && chosen == 0 && size.GetWidth() % 2 == 0 && size.GetHeight() % 2 == 0 &&
        size.GetWidth() / 2 + kWidthSlack >= width)
    {
        auto half = std::make_unique<YImageEntry>();
        half->m_Loaded = true;
        half->m_Bitmap.HalveFrom(*entry->GetBitmap());
        YBitmap* result = &half->m_Bitmap;
        Insert(0, std::move(half));
        return result;
    }
    return entry->GetBitmap();
}

YImageMap& YImageRegistry::Global()
{
    static YImageMap map;
    return map;
}

void YImageRegistry::AddEmbeddedImage(const YString& name, const uint8_t* data, int64_t size)
{
    auto entry = std::make_unique<YImageEntry>();
    entry->m_Data = data;
    entry->m_Size = size;
    YMemoryStream stream;
    stream.Attach(const_cast<uint8_t*>(data), size);
    entry->m_Bitmap.ReadYIMGSize(stream);
    Global().Insert(name, entry.release());
}

bool YImageRegistry::FindImage(YResourceImage& list, const YString& name, YImageMap* local,
                               const YImageAdjustments& adjustment, const YString& folder)
{
    YImageEntry* entry = local ? local->Find(name) : nullptr;
    if (!entry) entry = Global().Find(name);
    if (!entry)
    {
        if (!local || folder.GetLength() == 0) return false;
        auto fresh = std::make_unique<YImageEntry>();
        try
        {
            fresh->OpenFile(YFile::JoinPath(folder, name), YImageAdjustments());
        }
        catch (const YException&)
        {
            return false;
        }
        entry = fresh.get();
        local->Insert(name, fresh.release());
    }
    if (adjustment.IsActive() && local)
    {
        YString key = name;
        key.Append(YString("#"));
        key.Append(adjustment.GetKeyText());
        YImageEntry* adjusted = local->Find(key);
        if (!adjusted) adjusted = Global().Find(key);
        if (!adjusted)
        {
            auto fresh = std::make_unique<YImageEntry>();
            fresh->m_Source = entry;
            fresh->m_Adjustment = adjustment;
            fresh->m_Bitmap.SetDeclaredSize(entry->m_Bitmap.GetWidth(), entry->m_Bitmap.GetHeight());
            adjusted = fresh.get();
            local->Insert(key, fresh.release());
        }
        entry = adjusted;
    }
    list.Insert(0, entry, false);
    return true;
}

void YImageRegistry::GetImageSequence(YResourceImage& list, const YString& name, YImageMap* local,
                                      const YImageAdjustments& adjustment, const YString& folder)
{
    if (name.GetLength() == 0) return;
    if (!FindImage(list, name, local, adjustment, folder)) return;
    int32_t digitsStart = name.GetLength();
    while (digitsStart > 1 && IsDigit(name[digitsStart - 1])) --digitsStart;
    int64_t first = 2;
    YString base = name;
    if (digitsStart < name.GetLength())
    {
        int64_t number = 0;
        for (int32_t i = digitsStart; i < name.GetLength() && number <= kLastSibling; ++i)
            number = number * 10 + (name[i] - u'0');
        first = number + 1;
        base = name.Left(digitsStart);
    }
    for (int64_t n = first; n <= kLastSibling; ++n)
    {
        YString sibling = base;
        sibling.Append(YString::FromInteger(n));
        if (!FindImage(list, sibling, local, adjustment, folder)) break;
    }
}
