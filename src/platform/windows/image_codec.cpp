// Reading encoded images (PNG, JPEG, ICO, BMP, GIF and what else the system
// reads) through the Windows Imaging Component, for the page's image operations.
#include <wincodec.h>

#include "src/platform/windows/app.h"
#include "src/platform/windows/com_ptr.h"
#include "src/platform/windows/hresult.h"

namespace platform {
namespace {

using windows::ComPtr;

Result<RgbaImage> decode(std::span<const std::uint8_t> bytes) {
  const auto failed = [](HRESULT code) {
    return fail(Error::Code::Internal, "the image cannot be read: " + windows::hresult_text(code));
  };
  ComPtr<IWICImagingFactory> factory;
  HRESULT done = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put()));
  if (FAILED(done)) return failed(done);
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICBitmapSource> pixels;
  done = factory->CreateStream(stream.put());
  if (SUCCEEDED(done))
    done = stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                        static_cast<DWORD>(bytes.size()));
  if (SUCCEEDED(done))
    done = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                            decoder.put());
  if (FAILED(done))
    return fail(Error::Code::InvalidInput, "the image cannot be read: no image in the bytes");
  done = decoder->GetFrame(0, frame.put());
  if (SUCCEEDED(done))
    done = WICConvertBitmapSource(GUID_WICPixelFormat32bppRGBA, frame.get(), pixels.put());
  UINT width = 0;
  UINT height = 0;
  if (SUCCEEDED(done)) done = pixels->GetSize(&width, &height);
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(std::size_t(width) * height * 4);
  if (SUCCEEDED(done))
    done = pixels->CopyPixels(nullptr, width * 4, static_cast<UINT>(image.rgba.size()),
                              image.rgba.data());
  if (FAILED(done)) return failed(done);
  return image;
}

}  // namespace

Result<RgbaImage> WindowsApp::decode_image(std::span<const std::uint8_t> bytes) const {
  Result<RgbaImage> decoded = fail(Error::Code::Internal, "the image was not read");
  // COM is the main thread's.
  const_cast<WindowsApp*>(this)->run_on_main_and_wait([&] { decoded = decode(bytes); });
  return decoded;
}

}  // namespace platform
