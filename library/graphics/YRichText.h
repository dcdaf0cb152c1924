// The rich-text document: the framework's small tag markup of help texts, hints, menu entries
// and message texts, for example "<p singleline=1><cred>{0}</cred>". SetText feeds the markup
// through the XML reader; every tag and piece of text updates the style stacks and the current
// insertion points and grows a tree of elements (YRichTextElements.h), which is then laid out
// and painted through a drawer.
//
// The markup is lenient: tags need not be closed, values may be bare, unknown tags and
// attributes are ignored, names compare without regard to case. Tag sets are its macros:
// '<tagset name=x>...</tagset>' records tags that '<x>' replays.
//
// Hostile markup is bounded: rows nest at most kMaxRowNesting deep (deeper ones are ignored
// with their closing tags), a tag set is never replayed inside itself, replays nest at most
// kMaxReplayDepth deep and one SetText replays at most kReplayBudget recorded tags. The markup
// reader itself loops without recursion.
//
// Threads: the GUI thread; a document is not shared.
#pragma once

#include "graphics/YRichTextElements.h"
#include "io/YXMLParser.h"

#include <array>

class YBitmap;
class YDataTreeAttributeList;

// A recorded tag set: name and the tags it replays.
struct YRichTextTagSet
{
    struct Tag
    {
        YString name;
        std::unique_ptr<YDataTreeAttributeList> attributes;
        bool closing = false;
    };
    YString name;
    std::vector<Tag> tags;
    bool replaying = false;  // set while its own replay runs
};

class YRichText : public YRichTextGroup, public YXMLHandler
{
public:
    static constexpr int32_t kImageSlots = 64;
    static constexpr int32_t kMaxRowNesting = 64;
    static constexpr int32_t kMaxReplayDepth = 16;
    static constexpr int64_t kReplayBudget = 1 << 20;

    struct ImageSlot
    {
        int32_t key = -1;
        const YBitmap* image = nullptr;   // drawn stretched
        const YBitmap* second = nullptr;  // drawn fitted and tinted
    };

    YRichText();
    ~YRichText() override;
    // A document with the other's elements cloned, its image map and single-line default; the
    // build state starts empty and tag sets are not carried.
    YRichText(const YRichText& other);
    YRichText& operator=(const YRichText&) = delete;

    // Resets the build state and reads the markup. Errors of the XML reader are thrown as its
    // YException; what was built up to them stays. A "</li>" with no open row throws
    // "Index out of range.".
    void SetText(const YString& markup);

    // The markup events.
    bool OnElement(const YString& name, YDataTreeAttributeList& attributes, bool closing) override;
    bool OnText(const YString& text) override;

    // The image map slot holding code, or null.
    const ImageSlot* FindImage(int32_t code) const;
    // Registers an image (and a second, tinted one) under code; false when the map is full.
    bool SetImage(int32_t code, const YBitmap* image, const YBitmap* second);

    // The narrowest width at which the document fits height (binary search between the widest
    // minimum width and the widest measured width of the top-level elements).
    int32_t GetWidthForHeight(YDrawer& drawer, int32_t height, int32_t fontIndex);
    // The paint context of this document for a drawer: font -1 becomes 0; a colour of alpha 0
    // becomes the style's text colour.
    YRichTextPaintContext MakeContext(YDrawer& drawer, int32_t fontIndex, YColor color) const;

    bool singleLineDefault = false;

    // ---- build state (meaningful while SetText runs; read by tests) ----
    const std::vector<std::unique_ptr<YRichTextTagSet>>& GetTagSets() const { return m_TagSets; }

private:
    void ResetBuildState();
    void NewLine();
    void ApplyStyle();
    // A line started by a paragraph-like tag, with its line attributes.
    void StartLine(const YDataTreeAttributeList& attributes);
    void EndLine() { m_Line = nullptr; }
    void AddInlineElement(std::unique_ptr<YRichTextElement> element);
    void AddBlockElement(std::unique_ptr<YRichTextElement> element);
    void PushFont(int32_t font);
    void PushColor(int32_t index, YColor color);
    void PushAlpha(uint8_t alpha);
    template <class T>
    void Pop(std::vector<T>& stack);
    void PopColor();
    void OpenRow(std::unique_ptr<YRichTextRow> row);
    void CloseRow(bool listItem);
    // Tag sets: recording and replay. True when the name matched a set.
    bool ReplayTagSets(const YString& name, bool closing);
    bool Dispatch(const YString& name, const YDataTreeAttributeList& attributes, bool closing);

    std::array<ImageSlot, kImageSlots> m_Images;
    std::vector<int32_t> m_Fonts;
    std::vector<int32_t> m_ColorIndexes;
    std::vector<YColor> m_Colors;
    std::vector<uint8_t> m_Alphas;
    int32_t m_Invert = 0;
    YRichTextGroup* m_Group = nullptr;
    YRichTextLine* m_Line = nullptr;
    std::vector<YRichTextRow*> m_Rows;
    int32_t m_RefusedRows = 0;  // row openings refused for their depth, whose closings are skipped
    uint8_t m_Alignment = 0;
    std::vector<std::unique_ptr<YRichTextTagSet>> m_TagSets;
    YRichTextTagSet* m_Recording = nullptr;
    int32_t m_ReplayDepth = 0;
    int64_t m_ReplayedTags = 0;
};

// Paints a whole document into rect: lays it out for rect's size, paints its own background and
// then its elements from the top (font -1 becomes 0, a colour of alpha 0 the style's text colour).
void PaintRichText(YRichText& document, YDrawer& drawer, YRect rect, int32_t fontIndex, YColor color,
                   bool highlighted);

// The standard tag sets of help texts: "name", "shortcut", "shortcutnop", "control", "value",
// "reference", "symbol", "example", "range", "module", as one definition text.
extern const char* const kRichTextHelpTagSets;
