// The dynamics module's own keys in its settings node, after the parameters: the drawn shape,
// the options, the graph's zoom, the core's keys, the detector curve kinds and their custom
// curves.
#include "modules/YDynamics.h"

#include "io/YDataTreeNode.h"
#include "parameters/YStoreAttributes.h"

#include <cmath>

namespace
{
// The detector curve kinds by index, as stored.
const char* const kCurveKinds[YLevelDetectorModes::kShapeCount] = {
    "Slowest", "Slow", "Medium", "Fast", "Fastest", "Extreme", "Custom", "Custom (logarithmic)"};
// What a node without "ReleaseMode" loads (older states), while a new module starts at "Fast".
constexpr int32_t kStoredReleaseDefault = YLevelDetectorModes::kSlow;
constexpr int32_t kStoredAttackDefault = YLevelDetectorModes::kFast;

bool IsCustomKind(int32_t kind) { return kind >= YLevelDetectorModes::kCustom; }

// A curve kind's name looked up in any letter case; an empty or unknown text gives "Fast".
int32_t CurveKindOf(const YString& text)
{
    for (int32_t i = 0; i < YLevelDetectorModes::kShapeCount; ++i)
        if (text.CompareNoCase(YString::FromCString(kCurveKinds[i])) == 0) return i;
    return YLevelDetectorModes::kFast;
}

void StoreCurveKind(const YStoreContext& context, const char* key, int32_t& kind, int32_t loadDefault)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (kind != loadDefault)
            YStoreAttributes::WriteText(node, key, YString::FromCString(kCurveKinds[std::clamp(kind, 0, YLevelDetectorModes::kShapeCount - 1)]));
        return;
    }
    if (!node.HasAttribute(YStoreAttributes::Key(key)))
    {
        kind = loadDefault;
        return;
    }
    YString text;
    node.GetCachedAttribute().ToString(text);
    kind = CurveKindOf(text);
}

// A zoom edge: written when it differs from its default; a stored value that is no finite
// number loads the default.
void StoreZoomEdge(const YStoreContext& context, const char* key, double& value, double fallback)
{
    YStoreAttributes::Double(context, key, value, fallback);
    if (!context.IsStoring() && !std::isfinite(value)) value = fallback;
}
}  // namespace

void YDynamics::Store(const YStoreContext& context)
{
    if (!context.m_Node) return;
    YAudioPlugin::Store(context);
    StoreDynamics(context);
}

void YDynamics::StoreDynamics(const YStoreContext& context)
{
    YDataTreeNode& node = *context.m_Node;
    // 1. The drawn shape; a load that leaves fewer than two points restores the line, one that
    // brings more than the shape keeps is cut to its first points.
    if (YDataTreeNode* graph = node.GetOrAddSubItem(YString("graph")))
    {
        m_Shape.Store(context.On(graph), true);
        if (!context.IsStoring())
        {
            while (m_Shape.GetPointCount() > kMaxShapePoints)
                m_Shape.RemovePoint(m_Shape.GetPointCount() - 1, false, false);
            for (int32_t i = 0; i < m_Shape.GetPointCount(); ++i)
            {
                YEnvelopePoint& p = m_Shape.GetPoint(i);
                if (!std::isfinite(p.m_X)) p.m_X = 0.0;
                if (!std::isfinite(p.m_Y)) p.m_Y = 0.0;
                p.m_X = std::clamp(p.m_X, 0.0, 1.0);
                p.m_Y = std::clamp(p.m_Y, 0.0, 1.0);
            }
            m_Shape.SortPoints();
            m_Shape.Update();
            if (m_Shape.GetPointCount() <= 1) ResetShape();
        }
    }
    // 2.
    YStoreAttributes::Bool(context, "DoNotLimitAbove0dB", DoNotLimitAbove0dB, false, DoNotLimitAbove0dB);
    YStoreAttributes::Bool(context, "TrueHold", TrueHold, false, TrueHold);
    // 3.
    if (YDataTreeNode* zoom = node.GetOrAddSubItem(YString("Zoom")))
    {
        const YStoreContext z = context.On(zoom);
        StoreZoomEdge(z, "MinX", ZoomMinX, 0.0);
        StoreZoomEdge(z, "MaxX", ZoomMaxX, 1.0);
        StoreZoomEdge(z, "MinY", ZoomMinY, 0.0);
        StoreZoomEdge(z, "MaxY", ZoomMaxY, 1.0);
    }
    // 4.
    m_Core.Store(context, true);
    // 5.
    YStoreAttributes::Bool(context, "EnabledCustomShape", EnabledCustomShape, false, EnabledCustomShape);
    YStoreAttributes::Bool(context, "Expander1", Expander1, false, Expander1);
    YStoreAttributes::Bool(context, "Expander2", Expander2, false, Expander2);
    // 6.
    StoreCurveKind(context, "AttackMode", m_AttackMode, kStoredAttackDefault);
    StoreCurveKind(context, "ReleaseMode", m_ReleaseMode, kStoredReleaseDefault);
    // 7. The custom detector curves, while their kind is a custom one.
    if (YDataTreeNode* shapes = node.GetOrAddSubItem(YString("CustomShapes")))
    {
        if (IsCustomKind(m_AttackMode))
            if (YDataTreeNode* attack = shapes->GetOrAddSubItem(YString("CustomAttackShape")))
                m_CustomAttack.Store(context.On(attack), true);
        if (IsCustomKind(m_ReleaseMode))
            if (YDataTreeNode* release = shapes->GetOrAddSubItem(YString("CustomReleaseShape")))
                m_CustomRelease.Store(context.On(release), true);
    }
    if (!context.IsStoring()) RequestParameterUpdate();
}
