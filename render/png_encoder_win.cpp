#include "render/png_encoder.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstddef>
#include <cstring>

#include "engine/colors.h"
#include "files/png_text.h"

namespace {

// Owns one reference to a COM object; copying is deleted so it is released once.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (p_ != nullptr) p_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  T** Put() { return &p_; }

 private:
  T* p_ = nullptr;
};

class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  // Another apartment on this thread serves as well.
  bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

// Rows of blue, green, red, the order of 24-bit WIC pixels.
std::vector<BYTE> BgrRows(const Picture& picture, UINT stride) {
  std::vector<BYTE> bgr(static_cast<std::size_t>(stride) *
                        static_cast<std::size_t>(picture.Height()));
  for (int y = 0; y < picture.Height(); ++y) {
    const Colorref* row = picture.Row(y);
    BYTE* to = bgr.data() + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y);
    for (int x = 0; x < picture.Width(); ++x) {
      to[3 * x] = static_cast<BYTE>(BlueOf(row[x]));
      to[3 * x + 1] = static_cast<BYTE>(GreenOf(row[x]));
      to[3 * x + 2] = static_cast<BYTE>(RedOf(row[x]));
    }
  }
  return bgr;
}

// Rows written unfiltered, as the other build writes them: our pictures' flat
// areas compress as well without the adaptive filters, in far less time. An
// encoder that does not know the option keeps its own choice.
void AskForUnfilteredRows(IPropertyBag2* options) {
  wchar_t name[] = L"FilterOption";
  PROPBAG2 option{};
  option.pstrName = name;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_UI1;
  value.bVal = WICPngFilterNone;
  (void)options->Write(1, &option, &value);
}

bool WriteFrame(IWICImagingFactory* factory, IStream* stream, const Picture& picture) {
  ComRef<IWICBitmapEncoder> encoder;
  ComRef<IWICBitmapFrameEncode> frame;
  ComRef<IPropertyBag2> options;
  if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put())) ||
      FAILED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.Put(), options.Put()))) {
    return false;
  }
  if (options.get() != nullptr) AskForUnfilteredRows(options.get());
  if (FAILED(frame->Initialize(options.get()))) return false;
  const auto width = static_cast<UINT>(picture.Width());
  const auto height = static_cast<UINT>(picture.Height());
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  // The encoder may answer with another format; we hand over only this one.
  if (FAILED(frame->SetSize(width, height)) || FAILED(frame->SetPixelFormat(&format)) ||
      !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
    return false;
  }
  const UINT stride = (width * 3 + 3) & ~3u;
  std::vector<BYTE> bgr = BgrRows(picture, stride);
  return SUCCEEDED(frame->WritePixels(height, stride, static_cast<UINT>(bgr.size()), bgr.data())) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

bool CopyStream(IStream* stream, std::vector<unsigned char>* out) {
  HGLOBAL memory = nullptr;
  STATSTG status{};
  if (FAILED(GetHGlobalFromStream(stream, &memory)) ||
      FAILED(stream->Stat(&status, STATFLAG_NONAME))) {
    return false;
  }
  const auto size = static_cast<std::size_t>(status.cbSize.QuadPart);
  const void* bytes = GlobalLock(memory);
  if (bytes == nullptr) return false;
  out->resize(size);
  if (size > 0) std::memcpy(out->data(), bytes, size);
  GlobalUnlock(memory);
  return true;
}

}  // namespace

// WIC takes no chunks of ours and compresses on its own thread: the text
// chunks go in after its IHDR.
bool EncodePng(const Picture& picture, const std::vector<unsigned char>& chunks, int /*threads*/,
               std::vector<unsigned char>* out) {
  if (!picture.IsValid()) return false;
  ComApartment apartment;
  if (!apartment.Usable()) return false;
  ComRef<IWICImagingFactory> factory;
  ComRef<IStream> stream;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Put()))) ||
      FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()))) {
    return false;
  }
  return WriteFrame(factory.get(), stream.get(), picture) && CopyStream(stream.get(), out) &&
         InsertAfterHeader(out, chunks);
}
