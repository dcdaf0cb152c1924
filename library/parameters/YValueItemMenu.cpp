#include "parameters/YValueItemMenu.h"

#include "graphics/YImageRef.h"
#include "graphics/YRichText.h"

#include <algorithm>

void YValueItemMenu::SetLabels(const YLabelArray* labels)
{
    m_Labels = labels;
    m_Count = labels ? std::max(labels->count, 0) : 0;
}

const YImageRef* YValueItemMenu::Label(int32_t i) const
{
    if (!m_Labels || !m_Labels->items || i < 0 || i >= std::min(m_Count, m_Labels->count)) return nullptr;
    return m_Labels->items[i];
}

YString YValueItemMenu::GetLabelText(int32_t i) const
{
    const YImageRef* label = Label(i);
    return label ? ::GetItemText(*label) : YString();
}

int32_t YValueItemMenu::FindLabel(const YString& text) const
{
    for (int32_t i = 0; i < m_Count; ++i)
        if (Label(i) && text.CompareNoCase(GetLabelText(i)) == 0) return i;
    return -1;
}

YString YValueItemMenu::FormatValue() const
{
    return m_Count <= 0 ? YString() : GetLabelText(std::clamp(Get(), 0, m_Count - 1));
}

YImageRef YValueItemMenu::GetTextLabel() const
{
    const YImageRef* label = m_Count > 0 ? Label(std::clamp(Get(), 0, m_Count - 1)) : nullptr;
    if (label) return *label;
    YImageRef empty;
    empty.Edit();
    return empty;
}

bool YValueItemMenu::ParseText(const YString& text)
{
    const int32_t i = FindLabel(text);
    if (i < 0) return false;
    m_Changed = 1;
    if (i == Get()) return false;
    Set(i);
    return true;
}

YString YValueItemMenu::NormalizedToText(double x) const { return GetLabelText(IndexOf(x)); }

YImageRef YValueItemMenu::NormalizedToLabel(double x) const { return StepLabel(IndexOf(x)); }

double YValueItemMenu::TextToNormalized(const YString& text) const
{
    const int32_t i = FindLabel(text);
    if (i < 0 || m_Count < 2) return 0.0;
    return double(i) / double(m_Count - 1);
}

YImageRef YValueItemMenu::StepLabel(int32_t i) const
{
    if (const YImageRef* label = Label(i)) return *label;
    YImageRef empty;
    empty.Edit();
    return empty;
}

YImageRef MakeMenuLabel(const YString& text)
{
    if (text.IsEmpty())
    {
        YImageRef empty;
        empty.Edit();
        return empty;
    }
    if (text[0] == u'~')
    {
        auto document = std::make_unique<YRichText>();
        document->SetText(text.Mid(1, text.GetLength() - 1));
        return MakeRichTextRef(std::move(document));
    }
    return YImageRef(text, YImageRef::kSingleLineCentred);
}
