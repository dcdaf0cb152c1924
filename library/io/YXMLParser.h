// The framework's XML parser: reads a small dialect of XML through a YXMLScanner and reports
// elements and text to a handler.
//
// The dialect: blanks are the codes 0 to 32; names are runs of ordinary characters (anything but
// blanks and ! " / < = >); attribute values are double-quoted (taken as written, lines joined
// directly) or one unquoted name; element text has its blank runs collapsed; the six entities of
// YXMLEntityTable are decoded in text and values; CDATA sections give their content as text;
// comments and other declarations are skipped; an element whose name begins with '?' is a
// processing instruction whose "encoding" attribute switches the text codec.
#pragma once

#include "core/YString.h"

class YDataTreeAttributeList;
class YXMLScanner;

class YXMLHandler
{
public:
    virtual ~YXMLHandler() = default;
    // A start tag (end false) with its attributes in order, which the handler may take over (the
    // parser frees what is left), or an end tag (end true, no attributes). True ends the parse
    // with success.
    virtual bool OnElement(const YString& name, YDataTreeAttributeList& attributes, bool end) = 0;
    // A piece of text; true ends the parse.
    virtual bool OnText(const YString& text) = 0;
    // Called before each attribute of a tag is made, with the number the tag has so far, so that
    // a handler that bounds what a document may build can refuse it (by throwing) before the
    // tag's attributes pile up.
    virtual void OnAttribute(int32_t made) { (void)made; }
};

// Parses the scanner's input (set up by the caller: a line source, or the whole input as its
// line). True when at least one markup item was seen or a handler ended the parse. Malformed
// markup throws "Invalid file contents. ..." (256).
bool ParseXML(YXMLHandler& handler, YXMLScanner& scanner);
