#include "io/YHTTPStream.h"

#include "core/YException.h"
#include "io/YFile.h"
#include "core/YFormat.h"
#include "io/YTextCodec.h"

namespace
{
[[noreturn]] void ThrowHTTP(const char* message)
{
    throw YException(YString::FromCString(message), YException::kHTTP);
}

// An optional '-' and the decimal digits that follow, from start to the first other character;
// 0 when there are none. Wraps in 64 bits.
int64_t LeadingInteger(const YString& text, int32_t start, int32_t end)
{
    if (end > text.GetLength()) end = text.GetLength();
    int32_t i = start;
    bool negative = false;
    if (i < end && text[i] == u'-') negative = true, ++i;
    uint64_t value = 0;
    for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + uint64_t(text[i] - u'0');
    return int64_t(negative ? 0 - value : value);
}

void AppendPercent(YString& out, uint32_t byte)
{
    static const char kHex[] = "0123456789ABCDEF";
    const char16_t escaped[3] = {u'%', char16_t(kHex[(byte >> 4) & 15]), char16_t(kHex[byte & 15])};
    out.AppendUTF16(escaped, 3);
}

// Percent-encodes every character for which escape(c) holds: codes up to 255 by their code,
// higher characters by the bytes of their UTF-8 form. A surrogate without its partner is left out.
template <class Escape>
YString PercentEncode(const YString& text, Escape escape)
{
    YString out;
    const int32_t n = text.GetLength();
    out.Reserve(n);
    for (int32_t i = 0; i < n; ++i)
    {
        const char16_t c = text[i];
        if (c <= 255)
        {
            if (escape(c))
                AppendPercent(out, c);
            else
                out.Append(c);
            continue;
        }
        uint32_t code = c;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            code = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(text[++i]) - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        if (code < 0x800)
        {
            AppendPercent(out, 0xC0 | (code >> 6));
        }
        else if (code < 0x10000)
        {
            AppendPercent(out, 0xE0 | (code >> 12));
            AppendPercent(out, 0x80 | ((code >> 6) & 63));
        }
        else
        {
            AppendPercent(out, 0xF0 | (code >> 18));
            AppendPercent(out, 0x80 | ((code >> 12) & 63));
            AppendPercent(out, 0x80 | ((code >> 6) & 63));
        }
        AppendPercent(out, 0x80 | (code & 63));
    }
    return out;
}

YString Trimmed(YString text)
{
    text.TrimLeft();
    text.TrimRight();
    return text;
}
}  // namespace

// ---- URL texts ----

void ParseURL(const YString& url, YString& host, YString& path, uint16_t& port)
{
    YString rest = url;
    const int32_t scheme = rest.FindNoCase(YString("://"));
    if (scheme >= 0) rest.Delete(0, scheme + 3);
    const int32_t slash = rest.FindChar(u'/');
    if (slash >= 0)
    {
        host = rest.Left(slash);
        path = rest.Mid(slash, rest.GetLength() - slash);
    }
    else
    {
        host = rest;
        path = YString("/");
    }
    const int32_t colon = host.FindChar(u':');
    if (colon >= 0)
    {
        port = uint16_t(LeadingInteger(host, colon + 1, host.GetLength()));
        if (port == 0) port = 80;
        host = host.Left(colon);
    }
    else
    {
        port = 80;
    }
}

YString EncodeFormValue(const YString& text)
{
    return PercentEncode(text, [](char16_t c) {
        return !((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'));
    });
}

YString EscapeURLPath(const YString& text)
{
    return PercentEncode(text, [](char16_t c) { return c <= 32 || c >= 128; });
}

// ---- YHTTPStream ----

YHTTPStream::~YHTTPStream() = default;

void YHTTPStream::AddReplyHeader(const YString& name, const YString& value) { m_ReplyHeaders.Add(name, value); }

void YHTTPStream::AddRequestHeader(const YString& name, const YString& value) { m_RequestHeaders.Add(name, value); }

void YHTTPStream::ConnectToHost(uint16_t port)
{
    Create();
    uint32_t address = 0;
    if (YHostAddress::ParseNumeric(address, m_Host))
        m_RemoteHost.ResolveName(m_Host);
    else
        m_RemoteHost.ResolveAddress(address, 0);
    Connect(port);
    uint32_t blocking = 0;
    Win32::ioctlsocket(m_Socket, FIONBIO, &blocking);
}

void YHTTPStream::Open(const YString& host, const YString& path, const YNamedValueList* fields, uint16_t port)
{
    m_Status = -1;
    m_Method = kPost;
    m_Host = host;
    const int32_t slashes = m_Host.FindNoCase(YString("//"));
    if (slashes > 0) m_Host.Delete(0, slashes + 2);
    m_Path = path;
    ConnectToHost(port);

    m_Body.Clear();
    if (!fields) return;
    YTextWriter writer;
    writer.Attach(m_Body, YString("utf-8"), 1024);
    for (int32_t i = 0; i < fields->GetCount(); ++i)
    {
        const YNamedValueList::Node& field = (*fields)[i];
        YString text;
        if (i > 0) text.Append(u'&');
        text.Append(field.m_Name);
        text.Append(u'=');
        text.Append(EncodeFormValue(YString(field.m_Value.GetTextValue())));
        writer.m_Codec->Write(writer, text);
    }
    writer.Close();
}

bool YHTTPStream::WriteRequest()
{
    YTextWriter& w = m_RequestWriter;
    const YString path = EscapeURLPath(m_Path);
    if (m_Method == kPost)
    {
        w.m_Codec->Write(w, YFormat(YString("POST {0} HTTP/1.0\n")).AddString(path).GetText());
        w.m_Codec->Write(w, YString("Content-Type: application/x-www-form-urlencoded\n"));
        w.m_Codec->Write(w, YFormat(YString("Content-Length: {0}\n")).AddInteger(m_Body.GetSize()).GetText());
    }
    else if (m_Method == kGet)
    {
        YString target = path;
        if (!m_Query.IsEmpty())
        {
            target.Append(u'?');
            target.Append(m_Query);
        }
        w.m_Codec->Write(w, YFormat(YString("GET {0} HTTP/1.0\n")).AddString(target).GetText());
    }
    else
    {
        w.Close();
        return false;
    }
    w.m_Codec->Write(w, YFormat(YString("Host: {0}:{1}\n")).AddString(m_Host).AddInteger(m_Port).GetText());
    w.m_Codec->Write(w, YString("Connection: Close\n"));
    for (int32_t i = 0; i < m_RequestHeaders.GetCount(); ++i)
    {
        const YNamedValueList::Node& header = m_RequestHeaders[i];
        w.m_Codec->Write(w, YFormat(YString("{0}: {1}\n")).AddString(header.m_Name).AddString(YString(header.m_Value.GetTextValue())).GetText());
    }
    w.m_Codec->Write(w, YString("\n"));
    w.Close();

    if (m_Body.GetSize() > 0)
    {
        m_Body.Seek(0, kFromStart);
        YStream::CopyTo(m_Body, *this, m_Body.GetSize());
    }
    return true;
}

bool YHTTPStream::ReadReplyHeader()
{
    const YTextCodec* codec = m_ReplyReader.m_Codec;
    YString line;
    if (!codec->ReadLine(m_ReplyReader, line)) ThrowHTTP("Invalid HTTP reply header.");
    const int32_t blank = line.FindChar(u' ');
    if (blank < 0) ThrowHTTP("Invalid HTTP reply header line.");
    m_Status = int32_t(LeadingInteger(line, blank + 1, blank + 4));
    m_StatusLine = Trimmed(line);
    m_ContentLength = 0;

    for (;;)
    {
        line.Clear();
        if (!codec->ReadLine(m_ReplyReader, line)) ThrowHTTP("YHTTPStream reading HTTP reply header.");
        if (line.IsEmpty()) break;
        const int32_t colon = line.FindChar(u':');
        if (colon < 0) ThrowHTTP("YHTTPStream invalid HTTP reply header line.");
        const YString name = Trimmed(line.Left(colon));
        const YString value = Trimmed(line.Mid(colon + 1, line.GetLength() - colon - 1));
        AddReplyHeader(name, value);
        if (name.CompareNoCase(YString("Content-length")) == 0) m_ContentLength = LeadingInteger(value, 0, value.GetLength());
    }
    m_ReplyHeaders.Sort();
    return m_Status >= 200 && m_Status <= 299;
}

bool YHTTPStream::SendRequest(int32_t redirectionsLeft)
{
    m_RequestWriter.Attach(*this, YString("utf-8"), 1024);
    m_HeaderWindow.Attach(this, kMaxReplyHeaderBytes, false, false);
    m_ReplyReader.Attach(m_HeaderWindow, YString("utf-8"), 1);
    if (!WriteRequest()) return false;
    const bool success = ReadReplyHeader();
    if (redirectionsLeft <= 0 || m_Status < 300 || m_Status > 399) return success;

    const YString location = GetHeader(YString("Location"));
    if (location.FindNoCase(YString("://")) >= 0)
        ParseURL(location, m_Host, m_Path, m_Port);
    else if (location.GetLength() > 0 && location[0] == u'/')
        m_Path = location;  // an absolute path on the same server
    else
        m_Path = YFile::ResolveRelativePath(m_Path, location);
    m_Query.Clear();
    ConnectToHost(m_Port);
    return SendRequest(redirectionsLeft - 1);
}

YString YHTTPStream::GetHeader(const YString& name) const
{
    const int32_t last = m_ReplyHeaders.GetCount() - 1;
    int32_t found = m_ReplyHeaders.FindByName(0, last, name);
    if (found < 0) ThrowHTTP("Requested HTTP header not found.");
    // Equal names keep the order they came in: the last is the latest reply's.
    while (found < last && m_ReplyHeaders[found + 1].m_Name.CompareNoCase(name) == 0) ++found;
    return YString(m_ReplyHeaders[found].m_Value.GetTextValue());
}
