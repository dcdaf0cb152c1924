// A menu value whose items are shared caption labels instead of plain texts, so that an item may
// carry rich text or a picture as well as its text (the multiparameter's steps and banks shown
// as a menu). Only the operations that read items differ from the menu value's; index, default,
// clamping, stepping and storing are the menu value's.
#pragma once

#include "parameters/YValue.h"

#include <cstdint>

// The item list: pointers to labels, owned by whoever built the value (not by it).
struct YLabelArray
{
    YImageRef** items = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
};

class YValueItemMenu : public YValueMenu
{
public:
    YValueItemMenu() = default;
    // The value's items are the array's (count included); null: none.
    void SetLabels(const YLabelArray* labels);
    const YLabelArray* GetLabels() const { return m_Labels; }

    // The current item's text; empty without items.
    YString FormatValue() const override;
    // A new reference to the current item, or to a new empty caption without items.
    YImageRef GetTextLabel() const override;
    // Selects the first item whose text equals text (case ignored); the changed flag is set
    // when one is found, and the result tells whether the index moved.
    bool ParseText(const YString& text) override;
    YString NormalizedToText(double x) const override;
    // The item that SetNormalized(x) chooses (an empty caption without items).
    YImageRef NormalizedToLabel(double x) const override;
    // Index / (count - 1) of the first matching item; 0 without a match, and for the only item
    // of a one-item menu.
    double TextToNormalized(const YString& text) const override;
    // Item i, or an empty caption outside the list.
    YImageRef StepLabel(int32_t i) const override;

    // The text of item i (its text callback's when it has one); empty outside the list.
    YString GetLabelText(int32_t i) const;
    int32_t FindLabel(const YString& text) const;

private:
    const YImageRef* Label(int32_t i) const;

    const YLabelArray* m_Labels = nullptr;
};

// A menu item's label from a text: a text beginning with "~" is markup whose rest becomes a rich
// text, an empty text an empty caption, anything else a plain single-line caption.
YImageRef MakeMenuLabel(const YString& text);
