// Named images: the registry that maps image names to entries whose pixels are decoded on first
// use (from an embedded YIMG block, a file, or another entry with a colour adjustment), and the
// variant list that gathers an image with its numbered siblings and picks one for a width.
//
// The global registry holds the product's embedded images for the life of the program; callers
// such as the style loader keep local registries for their own files and adjusted copies.
// GUI thread only, no locks: the global registry is filled at start-up and read afterwards.
#pragma once

#include "core/YObjectMap.h"
#include "graphics/YBitmap.h"
#include "graphics/YImageAdjustments.h"

#include <memory>
#include <vector>

class YImageEntry
{
public:
    // Prepares the entry for an image file: a file with an extension other than "yimg" is decoded
    // at once (adjustment applied); a "yimg" file, or a name without extension (".yimg" added),
    // only has its header read when it exists, and otherwise the ".png" file is decoded at once.
    // Throws the decoder's YException.
    void OpenFile(const YString& path, const YImageAdjustments& adjustment);
    // The decoded bitmap, decoding it on first use. A failed decode throws "Error loading image
    // from a copy.", "Error loading image from a data storage." or "Error loading image {0}." once;
    // the entry stays loaded, so later calls return what was decoded without retrying.
    YBitmap* GetBitmap();

    bool m_Loaded = false;              // set before decoding starts
    YImageEntry* m_Source = nullptr;    // not owned: this entry is the source with m_Adjustment applied
    YString m_Path;                     // file to decode when there is neither source nor data
    const uint8_t* m_Data = nullptr;    // borrowed embedded YIMG block
    int64_t m_Size = 0;
    YImageAdjustments m_Adjustment;
    YBitmap m_Bitmap;                   // before decoding: the header's size without pixels
};

// Name to entry, names compared without regard to case and accents; owns its entries.
using YImageMap = YObjectMapT<YImageEntry>;

// The entries found for a name and its siblings, front first, plus the half-size copies the list
// made itself (owned).
class YResourceImage
{
public:
    static constexpr int32_t kMinWidth = 8;   // narrower variants are chosen only as the last entry
    static constexpr int32_t kWidthSlack = 2;

    // Inserts at index (clamped to 0..count); with owned the list also keeps the entry.
    void Insert(int32_t index, YImageEntry* entry, bool owned);
    void Insert(int32_t index, std::unique_ptr<YImageEntry> entry);
    // The first entry at least width - 2 wide (skipping those under 8 pixels), else the last; with
    // allowHalving, a first entry whose even size halves to at least width - 2 gives a new half-size
    // copy in front. The list must not be empty.
    YBitmap* GetBitmapForSize(int32_t width, bool allowHalving);

    int32_t GetCount() const { return int32_t(m_Entries.size()); }
    YImageEntry* GetEntry(int32_t i) const { return m_Entries[size_t(i)]; }

private:
    std::vector<YImageEntry*> m_Entries;
    std::vector<std::unique_ptr<YImageEntry>> m_Owned;
};

class YImageRegistry
{
public:
    static constexpr int32_t kLastSibling = 63;

    // The registry of embedded images.
    static YImageMap& Global();
    // Registers an embedded YIMG block (borrowed, never copied) under the name; reads only its
    // header. A corrupt header throws "YIMG file is corrupt." and nothing is registered.
    static void AddEmbeddedImage(const YString& name, const uint8_t* data, int64_t size);
    // Finds the name in the local registry, then the global one; failing that, with a local
    // registry and a folder, opens folder/name as a file into the local registry. An active
    // adjustment gives (and caches in the local registry) the adjusted entry "name#key". The
    // entry goes to the front of the list. False when the name is found nowhere; never throws.
    static bool FindImage(YResourceImage& list, const YString& name, YImageMap* local,
                          const YImageAdjustments& adjustment, const YString& folder);
    // The named image and its numbered siblings ("knob 1" then "knob 2", "knob 3", ... up to 63;
    // "knob" then "knob2", ...), stopping at the first missing one; the highest ends up in front.
    static void GetImageSequence(YResourceImage& list, const YString& name, YImageMap* local,
                                 const YImageAdjustments& adjustment, const YString& folder);
};
