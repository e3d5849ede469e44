// PNG through the Windows Imaging Component, the system's own encoder, so that the Windows build
// needs no image library of its own.
#include <cstdint>
#include <cstring>
#include <string>

#include "com/com.h"
#include "com/com_ptr.h"
#include "host_error.h"
#include "hresult_text.h"
#include "png_encoder.h"
#include "thread_com.h"
// After the Windows headers, which it builds on.
#include <wincodec.h>

namespace tvnhost {
namespace {

using tvn::com::ComPtr;

void Check(HRESULT result, const char* step) {
    if (FAILED(result)) {
        throw HostError(ExitCode::kFailure, std::string("cannot encode PNG: ") + step + " (" +
                                                HresultText(result) + ")");
    }
}

// The encoder's pixel format for the layout: 8-bit colour is blue first, 16-bit colour red
// first.
WICPixelFormatGUID PixelFormat(const PngLayout& layout) {
    const bool wide = layout.sample_bits == 16;
    if (layout.channels == 1)
        return wide ? GUID_WICPixelFormat16bppGray : GUID_WICPixelFormat8bppGray;
    return wide ? GUID_WICPixelFormat48bppRGB : GUID_WICPixelFormat24bppBGR;
}

std::vector<uint8_t> StreamBytes(IStream* stream) {
    ULARGE_INTEGER end{};
    Check(stream->Seek({}, STREAM_SEEK_END, &end), "sizing the output");
    Check(stream->Seek({}, STREAM_SEEK_SET, nullptr), "rewinding the output");
    std::vector<uint8_t> bytes(static_cast<size_t>(end.QuadPart));
    ULONG read = 0;
    if (!bytes.empty()) {
        Check(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read),
              "reading the output");
    }
    bytes.resize(read);
    return bytes;
}

// The PNG file of `height` rows of `stride` bytes from `first`, in the pixel format given.
std::vector<uint8_t> Encode(IWICImagingFactory* factory, UINT width, UINT height,
                            const WICPixelFormatGUID& wanted, size_t stride, const uint8_t* first) {
    ComPtr<IStream> stream;
    Check(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()), "no memory stream");
    ComPtr<IWICBitmapEncoder> encoder;
    Check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Receive()),
          "no PNG encoder");
    Check(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), "starting the encoder");
    ComPtr<IWICBitmapFrameEncode> frame;
    Check(encoder->CreateNewFrame(frame.Receive(), nullptr), "starting the image");
    Check(frame->Initialize(nullptr), "starting the image");
    Check(frame->SetSize(width, height), "setting the size");
    WICPixelFormatGUID offered = wanted;
    Check(frame->SetPixelFormat(&offered), "setting the pixel format");
    // The encoder names another format when it cannot take the one asked for.
    if (std::memcmp(&offered, &wanted, sizeof(wanted)) != 0) {
        throw HostError(ExitCode::kFailure, "cannot encode PNG: the encoder refuses the format");
    }
    // The encoder only reads the rows, though its argument is not const.
    Check(frame->WritePixels(height, static_cast<UINT>(stride), static_cast<UINT>(stride * height),
                             const_cast<BYTE*>(first)),
          "writing the rows");
    Check(frame->Commit(), "ending the image");
    Check(encoder->Commit(), "ending the file");
    return StreamBytes(stream.Get());
}

// Whether the encoder takes 16-bit samples low byte first, as the system's pixel formats hold
// them. Some versions of Wine's encoder store them unswapped instead; its decoder swaps them
// either way, so one pixel encoded and decoded again tells the two apart.
bool EncoderTakesLittleEndianSamples(IWICImagingFactory* factory) {
    static constexpr uint8_t kSample[2] = {0x02, 0x01};
    try {
        const auto png = Encode(factory, 1, 1, GUID_WICPixelFormat16bppGray, 2, kSample);
        ComPtr<IStream> stream;
        ComPtr<IWICBitmapDecoder> decoder;
        ComPtr<IWICBitmapFrameDecode> frame;
        uint8_t decoded[2] = {};
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive())) ||
            FAILED(stream->Write(png.data(), static_cast<ULONG>(png.size()), nullptr)) ||
            FAILED(stream->Seek({}, STREAM_SEEK_SET, nullptr)) ||
            FAILED(factory->CreateDecoderFromStream(
                stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Receive())) ||
            FAILED(decoder->GetFrame(0, frame.Receive())) ||
            FAILED(frame->CopyPixels(nullptr, 2, 2, decoded))) {
            return true;
        }
        return std::memcmp(decoded, kSample, 2) == 0;
    } catch (const HostError&) {
        return true;  // the encoding itself will report what fails
    }
}

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu) {
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

void AppendBigEndian(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// The encoder writes no sBIT chunk: it goes in after the header chunk, where libpng puts it, so
// that a reader learns the camera's bit depth on both systems.
void InsertSignificantBits(std::vector<uint8_t>& png, const PngLayout& layout) {
    constexpr size_t kHeaderEnd = 8 + 4 + 4 + 13 + 4;  // signature, then IHDR's chunk
    if (png.size() < kHeaderEnd || std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
        throw HostError(ExitCode::kFailure, "cannot encode PNG: the encoder wrote no header");
    }
    std::vector<uint8_t> chunk;
    AppendBigEndian(chunk, static_cast<uint32_t>(layout.channels));
    for (const char c : {'s', 'B', 'I', 'T'}) chunk.push_back(static_cast<uint8_t>(c));
    for (int i = 0; i < layout.channels; ++i) {
        chunk.push_back(static_cast<uint8_t>(layout.significant_bits));
    }
    AppendBigEndian(chunk, ~Crc32(chunk.data() + 4, chunk.size() - 4));
    png.insert(png.begin() + kHeaderEnd, chunk.begin(), chunk.end());
}

}  // namespace

std::vector<uint8_t> EncodePng(const ImageFormat& format, const PngLayout& layout,
                               const ImagePlanes& image, int /*level*/) {
    const ThreadCom com;
    ComPtr<IWICImagingFactory> factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Receive())),
          "no imaging component");
    static const bool little_endian = EncoderTakesLittleEndianSamples(factory.Get());
    const bool wide = layout.sample_bits == 16;
    const PngSampleOrder order{
        layout.channels == 3 && !wide ? ChannelOrder::kBgr : ChannelOrder::kRgb, little_endian};
    const PngRows rows = PreparePngRows(format, layout, image, order);
    std::vector<uint8_t> png =
        Encode(factory.Get(), static_cast<UINT>(format.width), static_cast<UINT>(format.height),
               PixelFormat(layout), rows.stride, rows.first);
    if (layout.significant_bits < layout.sample_bits) InsertSignificantBits(png, layout);
    return png;
}

}  // namespace tvnhost
