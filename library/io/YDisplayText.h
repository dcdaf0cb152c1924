// Texts shown to users: names typed for presets and help texts written with HTML-like markup.
#pragma once

#include "core/YString.h"

// The text trimmed of blanks at both ends, with a first letter a..z turned to upper case (other
// characters, accented letters among them, stay as they are).
YString CapitalizedText(const YString& text);

// Turns a markup text into plain text, in place, in this order: each "<br />", "<br/>" and "<br>"
// becomes a line feed; every span from a '<' to the next '>' is removed (a '<' without a later
// '>' stays); any remaining '>' is removed; the XML entities are decoded; each "&nbsp;" becomes a
// space.
void MarkupToPlainText(YString& text);
