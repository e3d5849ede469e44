// PNG files read back on Windows: the header and sBIT chunks as stored, the samples through the
// Windows Imaging Component, rearranged to the order the PNG file holds them in.
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "com/com.h"
#include "com/com_ptr.h"
#include "png_reader.h"
#include "thread_com.h"
// After the Windows headers, which it builds on.
#include <wincodec.h>

namespace tvnhost::test {
namespace {

using tvn::com::ComPtr;

// Widening each byte first keeps the shifts unsigned; a promoted int would overflow for a top byte
// of 0x80 or more. The bytes 00 00 01 00 give 256.
uint32_t BigEndian32(const uint8_t* at) {
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

// The header's fields and the sBIT chunk's first depth, from the chunks as stored.
bool ReadChunks(const std::vector<uint8_t>& bytes, PngPicture* picture) {
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return false;
    bool header = false;
    // A chunk is length, type, data and checksum: 12 bytes around the data. The first starts after
    // the 8-byte signature, and with a 13-byte IHDR the next starts at 8 + 12 + 13 = 33.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = BigEndian32(&bytes[at]);
        // The loop condition guarantees at + 12 <= size, so this subtraction cannot wrap, whereas
        // adding an arbitrary length could pass the end.
        if (length > bytes.size() - at - 12) return false;
        const uint8_t* type = &bytes[at + 4];
        const uint8_t* data = &bytes[at + 8];
        if (std::memcmp(type, "IHDR", 4) == 0 && length == 13) {
            picture->width = BigEndian32(data);
            picture->height = BigEndian32(data + 4);
            picture->bit_depth = data[8];
            picture->colour_type = data[9];
            header = true;
        } else if (std::memcmp(type, "sBIT", 4) == 0 && length >= 1) {
            picture->significant_bits = data[0];
        }
        at += 12 + length;
    }
    // Without an IHDR chunk of the right length the picture's fields are not usable.
    return header;
}

}  // namespace

// Takes the description from the chunks, the samples from WIC, and finally undoes WIC's byte
// order, so that results match rows stored in the PNG.
std::optional<PngPicture> DecodePng(const std::vector<uint8_t>& bytes) {
    PngPicture picture;
    if (!ReadChunks(bytes, &picture)) return std::nullopt;
    const bool wide = picture.bit_depth == 16;
    const size_t channels = picture.colour_type == 2 ? 3 : 1;
    // Accepts grey (0) and RGB (2) at 8 or 16 bits. A palette image (3) gets channels = 1 above
    // and is turned away here by its colour type.
    if ((picture.bit_depth != 8 && !wide) || (picture.colour_type != 0 && channels != 3)) {
        return std::nullopt;
    }
    // The format WIC should deliver for this header. Another one would mean converted samples, so
    // the comparison below refuses it.
    WICPixelFormatGUID expected = wide ? GUID_WICPixelFormat16bppGray : GUID_WICPixelFormat8bppGray;
    if (channels == 3) expected = wide ? GUID_WICPixelFormat48bppRGB : GUID_WICPixelFormat24bppBGR;

    // Declared before the COM pointers and thus destroyed after them, so they release their
    // objects first.
    const ThreadCom com;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    WICPixelFormatGUID format{};
    // The chain stops at its first failure, so no later step uses a pointer that was not filled.
    // The Seek is needed because Write leaves the position at the end, where the decoder would
    // find no data.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.Receive()))) ||
        FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive())) ||
        FAILED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr)) ||
        FAILED(stream->Seek({}, STREAM_SEEK_SET, nullptr)) ||
        FAILED(factory->CreateDecoderFromStream(
            stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Receive())) ||
        FAILED(decoder->GetFrame(0, frame.Receive())) || FAILED(frame->GetPixelFormat(&format)) ||
        std::memcmp(&format, &expected, sizeof(format)) != 0) {
        return std::nullopt;
    }
    const size_t sample_bytes = wide ? 2 : 1;
    // Rows are packed without padding: two 16-bit RGB pixels take 2 * 3 * 2 = 12 bytes.
    const size_t stride = picture.width * channels * sample_bytes;
    picture.rows.resize(stride * picture.height);
    if (FAILED(frame->CopyPixels(nullptr, static_cast<UINT>(stride),
                                 static_cast<UINT>(picture.rows.size()), picture.rows.data()))) {
        return std::nullopt;
    }
    // WIC hands 8-bit colour blue first and 16-bit samples low byte first.
    if (wide) {
        // C0 AB becomes AB C0. The 48-bit format is already red first, so its channels stay in
        // place.
        for (size_t i = 0; i + 1 < picture.rows.size(); i += 2) {
            std::swap(picture.rows[i], picture.rows[i + 1]);
        }
    } else if (channels == 3) {
        // Swaps blue and red and leaves green: 3 2 1 becomes 1 2 3.
        for (size_t i = 0; i + 2 < picture.rows.size(); i += 3) {
            std::swap(picture.rows[i], picture.rows[i + 2]);
        }
    }
    return picture;
}

std::optional<PngPicture> ReadPngFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    return DecodePng(bytes);
}

}  // namespace tvnhost::test
