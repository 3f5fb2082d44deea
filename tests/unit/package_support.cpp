/*
 * Builds the inputs for the package tests. MakeJpeg drives libjpeg's compressor into a memory
 * buffer in one of six colour layouts, taking every pixel from the plan's callback. MakePackage
 * lays a header, the directory entries and the payloads end to end, and PatchEntry can then
 * overwrite one entry's offset and size to make a package inconsistent. kShareCases pairs two
 * opens of one file with whether the second should be let through, and OpenAs turns each OpenKind
 * into the matching FileAccess call.
 */
#include "tests/unit/package_support.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace pavonix::test {
namespace {

// Installed as libjpeg's error_exit, which must not return to the library: it formats the pending
// message, prints it and aborts the process instead of unwinding.
[[noreturn]] void ThrowOnError(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  // Only test fixtures go through here, so a failure is a fault of the test.
  std::fprintf(stderr, "test JPEG writer: %s\n", text);
  std::abort();
}

}  // namespace

Bytes MakeJpeg(const JpegPlan& plan) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr error{};
  cinfo.err = jpeg_std_error(&error);
  // Set after jpeg_std_error, which fills in the default handlers that this one replaces.
  error.error_exit = ThrowOnError;
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // libjpeg allocates and grows out itself and sets outSize when compression finishes; the buffer
  // is copied and released with free at the end.
  jpeg_mem_dest(&cinfo, &out, &outSize);

  cinfo.image_width = static_cast<JDIMENSION>(plan.width);
  cinfo.image_height = static_cast<JDIMENSION>(plan.height);
  // The CMYK kinds take four components; AdobeCmyk and Ycck also store each ink inverted.
  const bool cmyk = plan.kind == JpegKind::Cmyk || plan.kind == JpegKind::AdobeCmyk || plan.kind == JpegKind::Ycck;
  const bool inverted = plan.kind == JpegKind::AdobeCmyk || plan.kind == JpegKind::Ycck;
  cinfo.input_components = plan.kind == JpegKind::Grey ? 1 : cmyk ? 4 : 3;
  cinfo.in_color_space = plan.kind == JpegKind::Grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  // Must follow in_color_space, because the defaults pick the stored colour space from it: RGB
  // input becomes YCbCr, CMYK stays CMYK with an Adobe marker, grey stays grey. The switch then
  // overrides only Rgb, Cmyk and Ycck; Grey, YCbCr and AdobeCmyk keep these defaults.
  jpeg_set_defaults(&cinfo);
  switch (plan.kind) {
    case JpegKind::Rgb: jpeg_set_colorspace(&cinfo, JCS_RGB); break;
    case JpegKind::Cmyk: cinfo.write_Adobe_marker = FALSE; break;
    case JpegKind::Ycck: jpeg_set_colorspace(&cinfo, JCS_YCCK); break;
    default: break;
  }
  // TRUE keeps the quantisation tables within baseline's 8-bit range.
  jpeg_set_quality(&cinfo, plan.quality, TRUE);
  if (plan.progressive) jpeg_simple_progression(&cinfo);
  if (plan.arithmetic) cinfo.arith_code = TRUE;
  jpeg_start_compress(&cinfo, TRUE);

  std::vector<JSAMPLE> row(static_cast<size_t>(plan.width) * cinfo.input_components);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < plan.width; ++x) {
      // Only the first input_components values are used: p[0] for Grey, three for the RGB kinds,
      // all four for CMYK.
      const std::array<uint8_t, 4> p = plan.pixel(x, y);
      for (int c = 0; c < cinfo.input_components; ++c) {
        // Inverted kinds store 255 minus the ink, so an ink of 200 is written as 55.
        row[static_cast<size_t>(x) * cinfo.input_components + c] = inverted ? 255 - p[c] : p[c];
      }
    }
    JSAMPROW rows[1] = {row.data()};
    // One row per call; next_scanline advances, which ends the loop after image_height rows.
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  // Copied out before destroy and free, which release the compressor and the buffer.
  Bytes result(out, out + outSize);
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return result;
}

// The plan is taken by value, so setting the header's counts changes only this copy.
Bytes MakePackage(PackagePlan plan) {
  plan.header.SetSoundCount(static_cast<uint16_t>(plan.sounds.size()));
  plan.header.SetImageCount(static_cast<uint16_t>(plan.slides.size()));
  Bytes out(plan.header.bytes.begin(), plan.header.bytes.end());
  // Payloads start after the header and every entry; for one sound and two slides that is
  // kHeaderSize + 3 * kEntrySize.
  size_t payloadAt = kHeaderSize + kEntrySize * (plan.sounds.size() + plan.slides.size());
  // Each entry records the running payload offset, then moves it past its payload, so offsets
  // follow directory order.
  auto addEntry = [&](uint16_t kind, const Bytes& payload) {
    DirectoryEntry e;
    e.SetKind(kind);
    e.SetOffset(static_cast<int32_t>(payloadAt));
    e.SetSize(static_cast<int32_t>(payload.size()));
    out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    payloadAt += payload.size();
  };
  for (const auto& [kind, payload] : plan.sounds) addEntry(kind, payload);
  for (const Bytes& payload : plan.slides) addEntry(0, payload);
  // Payloads go in the same order as the entries, sounds then slides, so each lands at the offset
  // its entry recorded.
  for (const auto& sound : plan.sounds) out.insert(out.end(), sound.second.begin(), sound.second.end());
  for (const Bytes& payload : plan.slides) out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

void PatchEntry(Bytes& package, size_t position, int32_t offset, int32_t size) {
  // position is the entry's byte offset in the package; an entry that would run past the end
  // throws logic_error instead of writing.
  if (position + kEntrySize > package.size()) throw std::logic_error("PatchEntry: entry outside the package");
  WriteI32(&package[position + entry_offset::Offset], offset);
  WriteI32(&package[position + entry_offset::Size], size);
}

// Each row gives a label, the open held first, the open tried while it is held, and whether that
// second open is expected to succeed.
const std::vector<ShareCase> kShareCases = {
    {"two package reads", OpenKind::Read, OpenKind::Read, true},
    {"settings writer while a read runs", OpenKind::Read, OpenKind::ReadWriteShareReadWrite, false},
    {"read while the settings writer runs", OpenKind::ReadWriteShareReadWrite, OpenKind::Read, false},
    {"read sharing all while the settings writer runs", OpenKind::ReadWriteShareReadWrite,
     OpenKind::ReadShareReadWrite, true},
    {"two settings writers", OpenKind::ReadWriteShareReadWrite, OpenKind::ReadWriteShareReadWrite, true},
    {"exclusive read, then a read", OpenKind::ReadShareNone, OpenKind::Read, false},
    {"read, then an exclusive read", OpenKind::Read, OpenKind::ReadShareNone, false},
    {"writer sharing only reads, then a read", OpenKind::ReadWriteShareRead, OpenKind::Read, false},
    {"read sharing all, then the settings writer", OpenKind::ReadShareReadWrite, OpenKind::ReadWriteShareReadWrite,
     true},
    {"read, then a writer sharing only reads", OpenKind::Read, OpenKind::ReadWriteShareRead, false},
    {"create while a read runs", OpenKind::Read, OpenKind::Create, false},
    {"read while a created file is open", OpenKind::Create, OpenKind::ReadShareReadWrite, false},
    {"create while a created file is open", OpenKind::Create, OpenKind::Create, false},
};

std::unique_ptr<FileHandle> OpenAs(FileAccess& files, const std::string& path, OpenKind kind) {
  switch (kind) {
    // Read and ReadShareNone differ only in the sharing granted to later opens.
    case OpenKind::Read: return files.OpenRead(path, FileShare::Read);
    case OpenKind::ReadShareNone: return files.OpenRead(path, FileShare::None);
    case OpenKind::ReadShareReadWrite: return files.OpenRead(path, FileShare::ReadWrite);
    case OpenKind::ReadWriteShareReadWrite: return files.OpenReadWrite(path, FileShare::ReadWrite);
    case OpenKind::ReadWriteShareRead: return files.OpenReadWrite(path, FileShare::Read);
    // Create passes no sharing mode.
    case OpenKind::Create: return files.Create(path);
  }
  // Reached only for a value outside the enumerators.
  return nullptr;
}

}  // namespace pavonix::test
