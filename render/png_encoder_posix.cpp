#include "render/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "engine/colors.h"
#include "files/png_text.h"
#include "render/adler32.h"

// The rows go through zlib in bands of fixed height, each band a raw deflate
// stream of its own ended by a sync flush (the last by the end of the data):
// the streams laid end to end are one zlib stream, so the bands compress on
// any threads, and their checksums join with adler32_combine. Each band's
// stream becomes one IDAT chunk.
namespace {

// About this many bytes of filtered rows a band: a band and zlib's tables
// stay in the processor's cache (256 KB bands took 1.6 times as long, 32 KB
// ones gave 5 % larger files). Set by the width alone, so that the bands, and
// with them the bytes, are the same for every thread count.
constexpr std::size_t kBandBytes = std::size_t{64} * 1024;
constexpr int kWindowBits = 15;
// zlib's smaller tables: 1.3 times as fast as its default 8, files 2 % larger.
constexpr int kMemLevel = 5;
constexpr unsigned char kZlibHeader[] = {0x78, 0x01};
constexpr std::size_t kChunkFrame = 12;   // length, type and CRC around a chunk's data
constexpr std::size_t kFlushMarker = 16;  // more than a sync flush adds past deflate's bound
constexpr int kIhdrBytes = 13;

// The fastest level, and rows unfiltered: on our pictures' flat areas the
// filters and the higher levels gained little size for their time.
constexpr int kLevel = 1;
constexpr unsigned char kFilterNone = 0;

struct Band {
  std::vector<unsigned char> data;  // the band's deflate stream
  std::size_t rawBytes = 0;
  std::uint32_t adler = 0;
};

void StoreRgb(Colorref c, unsigned char* to) {
  to[0] = static_cast<unsigned char>(RedOf(c));
  to[1] = static_cast<unsigned char>(GreenOf(c));
  to[2] = static_cast<unsigned char>(BlueOf(c));
}

// The rows [first, end) as PNG stores them: each its filter byte, then its
// pixels' red, green and blue.
void FilterRows(const Picture& picture, int first, int end, unsigned char* to) {
  const int width = picture.Width();
  for (int y = first; y < end; ++y) {
    const Colorref* row = picture.Row(y);
    *to++ = kFilterNone;
    for (int x = 0; x < width; ++x, to += 3) StoreRgb(row[x], to);
  }
}

// One worker's zlib state and row buffer, reused from band to band.
class BandCompressor {
 public:
  explicit BandCompressor(std::size_t rawCapacity) : raw_(new unsigned char[rawCapacity]) {
    ok_ =
        deflateInit2(&z_, kLevel, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
    // Room for the stream as deflate bounds it, and a sync flush's marker.
    if (ok_) outCapacity_ = deflateBound(&z_, rawCapacity) + kFlushMarker;
    out_.reset(new unsigned char[outCapacity_]);
  }
  ~BandCompressor() {
    if (ok_) deflateEnd(&z_);
  }
  BandCompressor(const BandCompressor&) = delete;
  BandCompressor& operator=(const BandCompressor&) = delete;

  bool Compress(const Picture& picture, int first, int end, bool last, Band* band) {
    if (!ok_ || deflateReset(&z_) != Z_OK) return false;
    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(picture.Width());
    band->rawBytes = rowBytes * static_cast<std::size_t>(end - first);
    FilterRows(picture, first, end, raw_.get());
    band->adler = Adler32(1, raw_.get(), band->rawBytes);
    z_.next_in = raw_.get();
    z_.avail_in = static_cast<uInt>(band->rawBytes);
    z_.next_out = out_.get();
    z_.avail_out = static_cast<uInt>(outCapacity_);
    const int result = deflate(&z_, last ? Z_FINISH : Z_SYNC_FLUSH);
    const std::size_t size = outCapacity_ - z_.avail_out;
    // Kept at its own size: a band's bound is near its raw size, and fresh
    // room for that each band cost more in page faults than the copy.
    band->data.assign(out_.get(), out_.get() + size);
    return z_.avail_in == 0 && (last ? result == Z_STREAM_END : result == Z_OK);
  }

 private:
  z_stream z_{};
  std::unique_ptr<unsigned char[]> raw_;
  std::unique_ptr<unsigned char[]> out_;
  std::size_t outCapacity_ = 0;
  bool ok_ = false;
};

struct BandPlan {
  int rowsPerBand = 1;
  int count = 0;
};

BandPlan PlanBands(const Picture& picture) {
  const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(picture.Width());
  BandPlan plan;
  plan.rowsPerBand = static_cast<int>(std::clamp<std::size_t>(
      kBandBytes / rowBytes, 1, static_cast<std::size_t>(picture.Height())));
  plan.count = (picture.Height() + plan.rowsPerBand - 1) / plan.rowsPerBand;
  return plan;
}

// Every band compressed, taken in turn by up to `threads` workers.
bool CompressBands(const Picture& picture, const BandPlan& plan, int threads,
                   std::vector<Band>* bands) {
  bands->resize(static_cast<std::size_t>(plan.count));
  const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(picture.Width());
  std::atomic<int> next{0};
  std::atomic<bool> ok{true};
  const auto work = [&] {
    BandCompressor compressor(rowBytes * static_cast<std::size_t>(plan.rowsPerBand));
    for (int k = next++; k < plan.count && ok; k = next++) {
      const int first = k * plan.rowsPerBand;
      const int end = std::min(first + plan.rowsPerBand, picture.Height());
      if (!compressor.Compress(picture, first, end, k + 1 == plan.count, &(*bands)[k])) ok = false;
    }
  };
  std::vector<std::thread> helpers;
  const int workers = std::clamp(threads, 1, plan.count);
  for (int i = 1; i < workers; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no thread to be had: the others share its bands
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  return ok;
}

// Four bytes, most significant first, as PNG stores numbers.
std::string Big32(std::uint32_t value) {
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<char>((value >> shift) & 0xFFu));
  return bytes;
}

// A chunk from its type and data given in pieces.
void PutChunk(std::string_view type, std::initializer_list<std::string_view> pieces,
              std::vector<unsigned char>* out) {
  std::size_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  const std::string size = Big32(static_cast<std::uint32_t>(length));
  out->insert(out->end(), size.begin(), size.end());
  const std::size_t start = out->size();
  out->insert(out->end(), type.begin(), type.end());
  for (std::string_view piece : pieces) out->insert(out->end(), piece.begin(), piece.end());
  const std::string crc =
      Big32(static_cast<std::uint32_t>(crc32_z(0, out->data() + start, out->size() - start)));
  out->insert(out->end(), crc.begin(), crc.end());
}

std::string_view View(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

std::string Header(const Picture& picture) {
  std::string ihdr = Big32(static_cast<std::uint32_t>(picture.Width())) +
                     Big32(static_cast<std::uint32_t>(picture.Height()));
  // 8 bits a sample, RGB, deflate, adaptive filters, no interlace.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  return ihdr;
}

}  // namespace

bool EncodePng(const Picture& picture, const std::vector<unsigned char>& chunks, int threads,
               std::vector<unsigned char>* out) {
  if (!picture.IsValid()) return false;
  const BandPlan plan = PlanBands(picture);
  std::vector<Band> bands;
  if (!CompressBands(picture, plan, threads, &bands)) return false;

  uLong adler = bands[0].adler;
  std::size_t total = kPngSignature.size() + kChunkFrame + kIhdrBytes + chunks.size() +
                      sizeof kZlibHeader + 4 + kChunkFrame;
  for (std::size_t k = 0; k < bands.size(); ++k) {
    if (k > 0)
      adler = adler32_combine(adler, bands[k].adler, static_cast<z_off_t>(bands[k].rawBytes));
    total += bands[k].data.size() + kChunkFrame;
  }
  out->clear();
  out->reserve(total);
  out->insert(out->end(), kPngSignature.begin(), kPngSignature.end());
  PutChunk("IHDR", {Header(picture)}, out);
  out->insert(out->end(), chunks.begin(), chunks.end());
  const std::string trailer = Big32(static_cast<std::uint32_t>(adler));
  for (std::size_t k = 0; k < bands.size(); ++k) {
    const std::string_view data = View(bands[k].data.data(), bands[k].data.size());
    const bool first = k == 0;
    const bool last = k + 1 == bands.size();
    PutChunk("IDAT",
             {first ? View(kZlibHeader, sizeof kZlibHeader) : std::string_view{}, data,
              last ? std::string_view{trailer} : std::string_view{}},
             out);
    bands[k].data = {};
  }
  PutChunk("IEND", {}, out);
  return true;
}
