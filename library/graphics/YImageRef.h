// The shared caption: a small handle to a reference-counted YTextItem. Handles share one item
// and copy it only when a holder is about to change it (copy on write): Edit gives the handle
// an item of its own first whenever others share it. Copying and dropping handles is atomic
// and may happen on any thread; only a handle whose item nobody else shares changes it.
#pragma once

#include "core/YString.h"
#include "graphics/YTextItem.h"

#include <atomic>
#include <cstdint>
#include <memory>

class YRichText;
class YVariant;

class YImageRef
{
public:
    // Text alignment of message-box and button captions: one line, centred vertically.
    static constexpr uint8_t kSingleLineCentred = 0x18;

    YImageRef() = default;
    // A new item showing text with the text alignment.
    YImageRef(const YString& text, uint8_t textAlignment);
    YImageRef(const YImageRef& other);
    YImageRef(YImageRef&& other) noexcept : m_Block(other.m_Block) { other.m_Block = nullptr; }
    YImageRef& operator=(const YImageRef& other);
    YImageRef& operator=(YImageRef&& other) noexcept;
    virtual ~YImageRef() { Release(); }

    // The shown item, or null.
    const YTextItem* Get() const { return m_Block ? &m_Block->item : nullptr; }
    bool IsEmpty() const { return m_Block == nullptr; }
    // The item for a change: a new empty one without an item, a private copy while shared.
    YTextItem& Edit();
    // Handles sharing the item (0 without one).
    int32_t GetShareCount() const { return m_Block ? m_Block->count.load() : 0; }

    // Drops this handle's reference; the last one destroys the item.
    void Release();

private:
    struct Block
    {
        Block() = default;
        explicit Block(const YTextItem& source) : item(source) {}
        std::atomic<int32_t> count{1};
        YTextItem item;
    };
    Block* m_Block = nullptr;
};

// New single-owner captions. The text is copied (callers need not keep it alive).
YImageRef MakeImageRef(const char* text, uint8_t textAlignment);
YImageRef MakeImageRefFromValue(const YVariant& value, uint8_t textAlignment);
YImageRef MakeStdIconRef(int32_t icon, uint8_t imageAlignment);
// Text with a standard icon at a position (YTextItem::ImagePosition).
YImageRef MakeImageRefSized(const char* text, int32_t icon, int32_t imagePosition);
// The item shows and owns the document.
YImageRef MakeRichTextRef(std::unique_ptr<YRichText> document);

// The text a holder shows before " # " is replaced (empty without an item).
YString GetItemText(const YImageRef& holder);
// Sets the text through the holder (copy on write); an item's text callback keeps supplying the
// shown text.
void SetSharedItemText(YImageRef& holder, const YString& text);
