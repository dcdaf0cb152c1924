// Help markup (the rich-text tags of control help) rewritten as HTML for the documentation pages,
// by plain text replacement: semantic tags become spans of the same class, paragraph tags line
// breaks, level tags headings. Nothing else is touched or escaped.
#pragma once

#include "core/YString.h"

#include <functional>

// The text with each tag of the help vocabulary replaced, tag by tag in a fixed order; tags are
// found without regard to the case of A..Z.
YString ConvertHelpMarkupToHTML(const YString& text);

// Removes every icon reference ("<img icon" up to the next ">") and puts "This" in its place
// unless the next character that is not a blank or control character is a capital A..Z or a digit.
// An "<img icon" with no ">" after it ends the work: it and the rest of the text stay as they are.
void ReplaceIconReferences(YString& text);

// Replaces every icon reference of a title by what `replacement` makes for it (the search goes on
// behind the inserted text); stops at an "<img icon" with no ">" after it, leaving the rest.
// Returns whether anything was replaced.
bool ReplaceTitleIcons(YString& title, const std::function<YString()>& replacement);
