// JPEG decoding through libjpeg(-turbo). The library reports errors through error_exit, which must
// not return: it long-jumps back to the one function that calls setjmp, which holds only plain
// values. Stream exceptions are caught in the source manager and reported as library errors.
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YStream.h"
#include "graphics/YBitmap.h"

#include <cstddef>
#include <cstdio>
#include <csetjmp>
#include <jpeglib.h>
#include <jerror.h>

namespace
{
constexpr size_t kInputBufferSize = 4096;
const JOCTET kFakeEndOfImage[2] = {0xFF, JPEG_EOI};

struct ErrorManager
{
    jpeg_error_mgr base;
    jmp_buf trap;
    char message[JMSG_LENGTH_MAX];
};

struct SourceManager
{
    jpeg_source_mgr base;
    YStream* stream;
    JOCTET* buffer;
    bool startOfFile;
};

void ErrorExit(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    longjmp(errors->trap, 1);
}

// A plug-in has no console: warnings (a truncated stream among them) are dropped.
void QuietOutput(j_common_ptr) {}

void InitSource(j_decompress_ptr info) { reinterpret_cast<SourceManager*>(info->src)->startOfFile = true; }

boolean FillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<SourceManager*>(info->src);
    int64_t got = 0;
    try
    {
        got = source->stream->Read(source->buffer, int64_t(kInputBufferSize));
    }
    catch (...)
    {
        got = 0;
    }
    if (got <= 0)
    {
        if (source->startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        source->base.next_input_byte = kFakeEndOfImage;
        source->base.bytes_in_buffer = sizeof kFakeEndOfImage;
    }
    else
    {
        source->base.next_input_byte = source->buffer;
        source->base.bytes_in_buffer = size_t(got);
    }
    source->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<SourceManager*>(info->src);
    if (count <= 0) return;
    while (count > long(source->base.bytes_in_buffer))
    {
        count -= long(source->base.bytes_in_buffer);
        FillInputBuffer(info);
    }
    source->base.next_input_byte += count;
    source->base.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

// What the decoder hands back to the C++ side between its two halves.
struct JpegState
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    SourceManager* source = nullptr;
    bool created = false;
};

bool StartDecoding(JpegState& s, YStream* stream)
{
    if (setjmp(s.errors.trap)) return false;
    jpeg_create_decompress(&s.info);
    s.created = true;
    s.source = static_cast<SourceManager*>(
        (*s.info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&s.info), JPOOL_PERMANENT, sizeof(SourceManager)));
    s.source->buffer = static_cast<JOCTET*>(
        (*s.info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&s.info), JPOOL_PERMANENT, kInputBufferSize));
    s.source->stream = stream;
    s.source->startOfFile = true;
    s.source->base.init_source = InitSource;
    s.source->base.fill_input_buffer = FillInputBuffer;
    s.source->base.skip_input_data = SkipInputData;
    s.source->base.resync_to_restart = jpeg_resync_to_restart;
    s.source->base.term_source = TermSource;
    s.source->base.bytes_in_buffer = 0;
    s.source->base.next_input_byte = nullptr;
    s.info.src = &s.source->base;
    jpeg_read_header(&s.info, TRUE);
    // Grey and CMYK images come out as RGB too, three bytes a pixel.
    s.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&s.info);
    return true;
}

// Decodes every scan line into the bitmap (already sized to the output).
bool DecodeLines(JpegState& s, YBitmap& bitmap)
{
    if (setjmp(s.errors.trap)) return false;
    const JDIMENSION width = s.info.output_width;
    JSAMPARRAY line = (*s.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.info), JPOOL_IMAGE,
                                                   width * JDIMENSION(s.info.output_components), 1);
    while (s.info.output_scanline < s.info.output_height)
    {
        const JDIMENSION y = s.info.output_scanline;
        if (jpeg_read_scanlines(&s.info, line, 1) != 1) continue;
        uint32_t* row = bitmap.Row(int32_t(y));
        const JSAMPLE* rgb = line[0];
        for (JDIMENSION x = 0; x < width; ++x, rgb += 3)
            row[x] = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
    }
    jpeg_finish_decompress(&s.info);
    return true;
}

struct JpegCleanup
{
    JpegState& s;
    ~JpegCleanup()
    {
        if (s.created) jpeg_destroy_decompress(&s.info);
    }
};

[[noreturn]] void ThrowJpegError(const JpegState& s)
{
    throw YException(YFormat(YString("Error loading JPEG file - {0}")).AddString(YString::FromCString(s.errors.message)));
}
}  // namespace

void YBitmap::LoadJPEG(YStream& stream)
{
    JpegState s;
    s.info.err = jpeg_std_error(&s.errors.base);
    s.errors.base.error_exit = ErrorExit;
    s.errors.base.output_message = QuietOutput;
    s.errors.message[0] = 0;
    JpegCleanup cleanup{s};
    if (!StartDecoding(s, &stream)) ThrowJpegError(s);
    // JPEG sides reach 65500; the pixel cap is checked before allocating.
    SetSize(int32_t(s.info.output_width), int32_t(s.info.output_height));
    if (!DecodeLines(s, *this)) ThrowJpegError(s);
    MarkChanged();
}
