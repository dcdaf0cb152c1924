#include "io/YAudioFileDetail.h"

#include "core/YException.h"
#include "core/YStream.h"

namespace YAudioFileDetail
{
void ThrowInvalidContents(const char* message)
{
    YString text("Invalid file contents. ");
    text.Append(YString::FromCString(message));
    throw YException(text, YException::kIOError);
}

int64_t AvailableBytes(YStream& stream) { return stream.GetBytesLeft(); }

bool ReadExactly(YStream& stream, void* buffer, int64_t n)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < n)
    {
        const int64_t got = stream.Read(out + done, n - done);
        if (got <= 0) return false;
        done += got;
    }
    return true;
}
}  // namespace YAudioFileDetail
