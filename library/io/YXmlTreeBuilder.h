// The XML handler that turns a document into a data tree: each element a node, its attributes
// the node's attributes, its text the node's text value.
#pragma once

#include "io/YXMLParser.h"

class YDataTreeLoadBudget;
class YDataTreeNode;

class YXmlTreeBuilder : public YXMLHandler
{
public:
    // The root receives the document; the caller has emptied it. With a budget every element and
    // its attributes count against its node limit (those of processing instructions, which the
    // tree never holds, only while they are made).
    explicit YXmlTreeBuilder(YDataTreeNode& root, YDataTreeLoadBudget* budget = nullptr)
        : m_Root(&root), m_Budget(budget)
    {
    }

    // Start: the root (first element) or a new last sub-item of the current element becomes
    // current and takes the attributes over. End: the name must equal the current element's
    // (without regard to case and accents), else "Invalid file contents. Invalid closing element
    // name." (256); true when the root has closed.
    bool OnElement(const YString& name, YDataTreeAttributeList& attributes, bool end) override;
    // Trimmed text is appended to the current element's value, joined to earlier pieces by one
    // blank. Text outside every element throws "Text outside of any element. '{0}'".
    bool OnText(const YString& text) override;
    void OnAttribute(int32_t made) override;

    YDataTreeNode* m_Root;
    YDataTreeLoadBudget* m_Budget;
    YDataTreeNode* m_Current = nullptr;
    int32_t m_Depth = 0;
};
