// The style interface's default answers and the attachment slots that images and styles keep.
#include "graphics/GraphicsTestUtil.h"

#include "TestText.h"
#include "core/YException.h"
#include "support/TempUserFolders.h"
#include "support/TestStyle.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace style_test
{
namespace
{
// Counts its deletions.
class Probe : public YAttachedObject
{
public:
    explicit Probe(int& deleted) : m_Deleted(deleted) {}
    ~Probe() override { ++m_Deleted; }

private:
    int& m_Deleted;
};

TEST(Style, DefaultAnswers)
{
    TestStyle style;
    EXPECT_EQ(style.AdjustColor(YColor(1, 2, 3, 4), nullptr, 9), YColor(1, 2, 3, 4));
    EXPECT_EQ(style.GetControlTypeValue(nullptr), 255);
    EXPECT_EQ(style.GetControlColorA(nullptr), YColor());
    EXPECT_EQ(style.GetInactiveOverlayColor(), YColor());
    try
    {
        style.Clone();
        ADD_FAILURE() << "Clone answered";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), "Service \"Clone style\" is not implemented.");
    }
    style.zoom = 1.25;
    EXPECT_EQ(style.ScaleX(10), 13);  // 12.5 rounded to nearest
    EXPECT_EQ(style.ScaleY(-10), -13);
}

TEST(Style, StylesFolder)
{
    TestStyle style;
    const std::string shared = Utf8(style.GetStylesFolder());
    EXPECT_EQ(std::filesystem::path(shared).filename(), "YStyles");
    EXPECT_EQ(shared.rfind(TempUserRoot(), 0), 0u) << shared;  // in the common data folder
    EXPECT_TRUE(std::filesystem::is_directory(shared));
    style.SetStylesFolder(YString("/somewhere/else"));
    EXPECT_EQ(Utf8(style.GetStylesFolder()), "/somewhere/else");
}

TEST(AttachmentSlots, OnlyOwnedObjectsAreDeleted)
{
    int deleted = 0;
    Probe borrowed(deleted);
    {
        YStyleAttachments attachments;
        attachments.m_Slots.Attach(0, 7, std::make_unique<Probe>(deleted));
        attachments.m_Slots.AttachBorrowed(1, 8, &borrowed);
        // The caption-button panels hang through an owning holder.
        attachments.m_Slots.Attach(2, YStyle::kCaptionButtonsTag,
                                   std::make_unique<YOwnedObjectHolder>(std::make_unique<Probe>(deleted)));
        EXPECT_EQ(attachments.m_Slots.GetTag(1), 8);
    }
    EXPECT_EQ(deleted, 2);  // the owned probe and the held one, not the borrowed
}

TEST(AttachmentSlots, ImageSlotsSurviveFreeAndGoWithTheImage)
{
    int deleted = 0;
    {
        YBitmap b;
        b.SetSize(2, 2);
        b.Attachments().Attach(3, 42, std::make_unique<Probe>(deleted));
        b.Free();
        EXPECT_EQ(b.Attachments().GetTag(3), 42);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);
}
}  // namespace
}  // namespace style_test
