#include "graphics/YImageRef.h"

#include "core/YVariant.h"
#include "graphics/YRichText.h"

YImageRef::YImageRef(const YString& text, uint8_t textAlignment) : m_Block(new Block)
{
    m_Block->item.SetText(text);
    m_Block->item.textAlignment = textAlignment;
}

YImageRef::YImageRef(const YImageRef& other) : m_Block(other.m_Block)
{
    if (m_Block) m_Block->count.fetch_add(1);
}

YImageRef& YImageRef::operator=(const YImageRef& other)
{
    if (other.m_Block == m_Block) return *this;
    if (other.m_Block) other.m_Block->count.fetch_add(1);
    Release();
    m_Block = other.m_Block;
    return *this;
}

YImageRef& YImageRef::operator=(YImageRef&& other) noexcept
{
    if (&other == this) return *this;
    Release();
    m_Block = other.m_Block;
    other.m_Block = nullptr;
    return *this;
}

void YImageRef::Release()
{
    if (!m_Block) return;
    if (m_Block->count.fetch_sub(1) <= 1) delete m_Block;
    m_Block = nullptr;
}

YTextItem& YImageRef::Edit()
{
    if (!m_Block)
        m_Block = new Block;
    else if (m_Block->count.load() > 1)
    {
        Block* copy = new Block(m_Block->item);
        // Another holder may have dropped its reference meanwhile: the last one frees the block.
        Release();
        m_Block = copy;
    }
    return m_Block->item;
}

YImageRef MakeImageRef(const char* text, uint8_t textAlignment)
{
    return YImageRef(YString::FromCString(text ? text : ""), textAlignment);
}

YImageRef MakeImageRefFromValue(const YVariant& value, uint8_t textAlignment)
{
    YString text;
    value.ToString(text);
    return YImageRef(text, textAlignment);
}

YImageRef MakeStdIconRef(int32_t icon, uint8_t imageAlignment)
{
    YImageRef ref;
    YTextItem& item = ref.Edit();
    item.SetStdIcon(icon);
    item.imageAlignment = imageAlignment;
    return ref;
}

YImageRef MakeImageRefSized(const char* text, int32_t icon, int32_t imagePosition)
{
    YImageRef ref;
    YTextItem& item = ref.Edit();
    item.SetText(YString::FromCString(text ? text : ""));
    item.SetStdIcon(icon);
    item.imagePosition = imagePosition;
    return ref;
}

YImageRef MakeRichTextRef(std::unique_ptr<YRichText> document)
{
    YImageRef ref;
    ref.Edit().SetRichText(std::move(document));
    return ref;
}

YString GetItemText(const YImageRef& holder)
{
    const YTextItem* item = holder.Get();
    return item ? item->GetRawText(holder) : YString();
}

void SetSharedItemText(YImageRef& holder, const YString& text)
{
    YTextItem& item = holder.Edit();
    item.text = text;
    item.flags |= YTextItem::kShowsText;
}
