// HEIF (HEIC, with H.265) and AVIF (with AV1) behind the decoder interface,
// through libheif: the primary image of the file, grids of tiles put together,
// rotation, mirroring and crop applied, deeper samples (10 and 12 bits)
// brought to 8, transparency put on black.
#include <algorithm>
#include <libheif/heif.h>

#include <cstring>
#include <mutex>

#include "pictures/heif_coded_size.h"
#include "pictures/picture_formats.h"

namespace pavonix::pictures::formats {
namespace {

void InitLibheif() {
  // Reference counted by libheif; kept for the life of the program.
  static std::once_flag once;
  std::call_once(once, [] { heif_init(nullptr); });
}

template <typename T, void (*Free)(T*)>
struct Owned {
  T* p = nullptr;
  ~Owned() {
    if (p) Free(p);
  }
};
void FreeContext(heif_context* c) { heif_context_free(c); }
void FreeHandle(heif_image_handle* h) { heif_image_handle_release(h); }
void FreeImage(heif_image* i) { heif_image_release(i); }
void FreeOptions(heif_decoding_options* o) { heif_decoding_options_free(o); }
void FreeNclx(heif_color_profile_nclx* n) { heif_nclx_color_profile_free(n); }

class HeifPicture : public PictureDecoder {
 public:
  HeifPicture(const uint8_t* data, size_t size, const std::string& name, PictureFormat format)
      : name_(name) {
    InitLibheif();
    info_.format = format;
    context_.p = heif_context_alloc();
    if (context_.p == nullptr) throw std::bad_alloc();
    // Reading the boxes allocates nothing by the declared size: the grid is
    // put together only by Decode, after the caller checked the budget.
    Check(heif_context_read_from_memory_without_copy(context_.p, data, size, nullptr));
    Check(heif_context_get_primary_image_handle(context_.p, &handle_.p));
    info_.size = {heif_image_handle_get_width(handle_.p), heif_image_handle_get_height(handle_.p)};
    // A grid's canvas is made at the size its grid data declares, and a coded
    // image at the size its stream declares, neither of which need be the size
    // checked against the budget.  No side may pass the primary image's larger
    // side by more than the padding a coder adds (whole coding blocks of up to
    // 64 pixels, twice over for the chroma), so a small file cannot make the
    // decoder ask for more.
    constexpr int32_t kCodingPadding = 128;
    heif_context_set_maximum_image_size_limit(
        context_.p, std::max(info_.size.width, info_.size.height) + kCodingPadding + 1);
    CheckCodedSizes(data, size, kCodingPadding);
    ReadExif();
    ReadColour();
  }

  void Decode(Bitmap& bitmap) override {
    Owned<heif_decoding_options, FreeOptions> options{heif_decoding_options_alloc()};
    if (options.p == nullptr) throw std::bad_alloc();
    const bool alpha = heif_image_handle_has_alpha_channel(handle_.p);
    const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle_.p) > 8;
    const heif_chroma chroma = deep    ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                               : alpha ? heif_chroma_interleaved_RGBA
                                       : heif_chroma_interleaved_RGB;
    Owned<heif_image, FreeImage> image;
    Check(heif_decode_image(handle_.p, &image.p, heif_colorspace_RGB, chroma, options.p));
    const int width = heif_image_get_width(image.p, heif_channel_interleaved);
    const int height = heif_image_get_height(image.p, heif_channel_interleaved);
    const int bits = heif_image_get_bits_per_pixel_range(image.p, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.p, heif_channel_interleaved, &stride);
    if (plane == nullptr || width <= 0 || height <= 0 || bits < 8 || bits > 16) {
      throw PictureError(name_, std::string("broken ") + FormatName(info_.format) + " picture (no pixels)");
    }
    // The budget was checked on the size the boxes declare; coded data of
    // another size is taken no further.
    if (width != info_.size.width || height != info_.size.height) {
      throw PictureError(name_, std::string("broken ") + FormatName(info_.format) + " picture (its image is " +
                                    std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels, its header says " + std::to_string(info_.size.width) + " x " +
                                    std::to_string(info_.size.height) + ")");
    }
    bitmap.SetSize(width, height);
    const int channels = alpha ? 4 : 3;
    const unsigned max = (1u << bits) - 1;
    for (int y = 0; y < height; ++y) {
      const uint8_t* in = plane + static_cast<size_t>(y) * stride;
      uint8_t* out = bitmap.Row(y);
      if (!deep && !alpha) {  // the common case: R, G, B to B, G, R
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
        }
        continue;
      }
      for (int x = 0; x < width; ++x, out += 3) {
        unsigned s[4] = {0, 0, 0, 255};
        for (int c = 0; c < channels; ++c) {
          if (deep) {
            const size_t at = (size_t(x) * channels + c) * 2;
            s[c] = ((in[at] | unsigned{in[at + 1]} << 8) * 255 + max / 2) / max;
          } else {
            s[c] = in[size_t(x) * channels + c];
          }
        }
        out[0] = static_cast<uint8_t>((s[2] * s[3] + 127) / 255);
        out[1] = static_cast<uint8_t>((s[1] * s[3] + 127) / 255);
        out[2] = static_cast<uint8_t>((s[0] * s[3] + 127) / 255);
      }
    }
  }

 private:
  void Check(heif_error e) const {
    if (e.code == heif_error_Ok) return;
    const char* kind = FormatName(info_.format);
    std::string message = e.message != nullptr ? e.message : "";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    // libheif's own bound on a side (32768) is met before ours, on the same header.
    if (e.subcode == heif_suberror_Security_limit_exceeded) {
      throw PictureError(name_, std::string("the ") + kind + " picture is too large (" + message + ")");
    }
    if (e.code == heif_error_Memory_allocation_error) throw std::bad_alloc();
    if (e.code == heif_error_Unsupported_feature || e.code == heif_error_Unsupported_filetype) {
      throw PictureError(name_, std::string("cannot read this kind of ") + kind + " picture (" + message + ")");
    }
    throw PictureError(name_, std::string("broken ") + kind + " picture (" + message + ")");
  }

  // The decoders allocate for the size their streams declare before any
  // check of theirs, so those sizes are held to the same bound as the boxes'
  // before a decoder sees them: no side past the primary image's larger side
  // and no area past its own, each with the padding.
  void CheckCodedSizes(const uint8_t* data, size_t size, int64_t padding) const {
    const CodedSizes coded = HeifCodedSizes(data, size);
    const std::string kind = FormatName(info_.format);
    if (coded.unchecked) {
      throw PictureError(name_, "broken " + kind + " picture (its images point at the same coded data over and over)");
    }
    if (coded.emptyImage) throw PictureError(name_, "broken " + kind + " picture (an image of it has no coded data)");
    const int64_t width = info_.size.width, height = info_.size.height;
    const int64_t side = std::max(width, height) + padding, area = (width + padding) * (height + padding);
    for (const CodedSize& c : coded.sizes) {
      if (c.width > side || c.height > side || c.width * c.height > area) {
        throw PictureError(name_, "broken " + kind + " picture (its coded image is " + std::to_string(c.width) +
                                      " x " + std::to_string(c.height) + " pixels, its header says " +
                                      std::to_string(width) + " x " + std::to_string(height) + ")");
      }
    }
  }

  // The Exif block starts with the offset of the TIFF header behind it.
  void ReadExif() {
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle_.p, "Exif", &id, 1) != 1) return;
    const size_t size = heif_image_handle_get_metadata_size(handle_.p, id);
    if (size < 4 || size > (size_t{64} << 20)) return;
    std::vector<uint8_t> block(size);
    if (heif_image_handle_get_metadata(handle_.p, id, block.data()).code != heif_error_Ok) return;
    const size_t offset = (size_t{block[0]} << 24) | (size_t{block[1]} << 16) | (size_t{block[2]} << 8) | block[3];
    if (offset > size - 4) return;
    info_.exif = ExifTiffBlock(block.data() + 4 + offset, size - 4 - offset);
    // The orientation stays 1: the image's own properties turn it, and a tag
    // that says otherwise is overridden by them.
  }

  void ReadColour() {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle_.p);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
      const size_t size = heif_image_handle_get_raw_color_profile_size(handle_.p);
      if (size == 0 || size > (size_t{16} << 20)) return;
      info_.colour.icc.resize(size);
      if (heif_image_handle_get_raw_color_profile(handle_.p, info_.colour.icc.data()).code != heif_error_Ok) {
        info_.colour.icc.clear();
      }
    } else if (type == heif_color_profile_type_nclx) {
      Owned<heif_color_profile_nclx, FreeNclx> nclx;
      if (heif_image_handle_get_nclx_color_profile(handle_.p, &nclx.p).code != heif_error_Ok || !nclx.p) return;
      const heif_color_profile_nclx& n = *nclx.p;
      info_.colour.nclx = ColourTag::Primaries{n.color_primary_red_x,   n.color_primary_red_y,
                                               n.color_primary_green_x, n.color_primary_green_y,
                                               n.color_primary_blue_x,  n.color_primary_blue_y,
                                               n.color_primary_white_x, n.color_primary_white_y,
                                               static_cast<int>(n.color_primaries),
                                               static_cast<int>(n.transfer_characteristics)};
    }
  }

  std::string name_;
  Owned<heif_context, FreeContext> context_;
  Owned<heif_image_handle, FreeHandle> handle_;
};

}  // namespace

std::unique_ptr<PictureDecoder> OpenHeif(const uint8_t* data, size_t size, const std::string& name,
                                         PictureFormat format) {
  return std::make_unique<HeifPicture>(data, size, name, format);
}

}  // namespace pavonix::pictures::formats
