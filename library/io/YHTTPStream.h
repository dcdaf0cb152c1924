// The framework's minimal HTTP/1.0 client.
//
// One stream serves one request: Open connects and prepares a POST of form fields (set m_Method
// to kGet for a GET), SendRequest sends the request, reads the reply's status line and header and
// follows redirections; then Read gives the body and GetSize its Content-Length. Requests carry
// "Connection: Close" and their lines end in a single line feed.
//
// Replies are outside data: every malformed reply ends in a YException (code 513), and a reply
// header of more than kMaxReplyHeaderBytes is cut there, which ends it the same way.
#pragma once

#include "core/YNamedValueList.h"
#include "core/YString.h"
#include "core/YMemoryStream.h"
#include "io/YSizeStream.h"
#include "io/YSocketStream.h"
#include "io/YTextReader.h"
#include "io/YTextWriter.h"

#include <cstdint>

class YHTTPStream : public YTCPClientStream
{
public:
    enum Method : int32_t { kGet = 0, kPost = 1 };
    // The most bytes one reply's status line and header may take.
    static constexpr int64_t kMaxReplyHeaderBytes = 256 * 1024;

    YHTTPStream() = default;
    ~YHTTPStream() override;

    // The reply's Content-Length (0 when it gave none).
    int64_t GetSize() override { return m_ContentLength; }
    // Appends a field to the reply headers.
    virtual void AddReplyHeader(const YString& name, const YString& value);

    // Appends a line "name: value" to the request, sent in the order added.
    void AddRequestHeader(const YString& name, const YString& value);

    // Prepares a POST: the host without a leading scheme, the path, the port (0 keeps the stored
    // one); connects, and writes the form fields (or none when null) into the body.
    void Open(const YString& host, const YString& path, const YNamedValueList* fields, uint16_t port);
    // Sends the request and reads the reply's status and header; while redirections are left, a
    // 3xx reply is followed to its Location with the same method and body. True when the final
    // status is 200 to 299.
    bool SendRequest(int32_t redirectionsLeft);
    // The value of the reply header with that name (no case, no accents); when several replies
    // or lines gave it, the last. Throws "Requested HTTP header not found." (513).
    YString GetHeader(const YString& name) const;

    int32_t GetStatus() const { return m_Status; }
    const YString& GetStatusLine() const { return m_StatusLine; }

    YTextWriter m_RequestWriter;
    YTextReader m_ReplyReader;
    YNamedValueList m_RequestHeaders;
    YNamedValueList m_ReplyHeaders;
    YString m_Host;                 // without a leading scheme
    YString m_Path;
    YString m_Query;                // appended to a GET's path after "?"; emptied by a redirection
    YMemoryStream m_Body;           // the form data of a POST
    int64_t m_ContentLength = 0;
    int32_t m_Status = -1;
    YString m_StatusLine;
    int32_t m_Method = kGet;

private:
    // Resolves the host text, connects to the port and makes the socket blocking.
    void ConnectToHost(uint16_t port);
    // The request line, header lines and body to the socket.
    bool WriteRequest();
    // The status line and header of one reply; true for a status of 200 to 299.
    bool ReadReplyHeader();

    // The window through which the reply reader takes the header, so that no header, however
    // long, is read without end.
    YSizeStream m_HeaderWindow;
};

// Host, path and port of a URL: the scheme up to "://" is dropped, the path starts at the first
// '/' ("/" when there is none), and a port follows the host after ':' (80 when absent or 0).
void ParseURL(const YString& url, YString& host, YString& path, uint16_t& port);
// Every character other than A-Z, a-z and 0-9 as '%' and two upper-case hexadecimal digits: of
// its code up to 255 (a blank is %20, e with acute accent %E9), of each UTF-8 byte above that.
YString EncodeFormValue(const YString& text);
// Characters 0 to 32 and 128 to 255 as '%' and two hexadecimal digits of their code, characters
// above 255 as those of their UTF-8 bytes; all others stay.
YString EscapeURLPath(const YString& text);
