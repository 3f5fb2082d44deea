// mpftool info: the header fields and the directory, as a table or as JSON.
#include <cstdio>
#include <string>

#include "authoring/package_report.h"
#include "engine/package/package_options.h"
#include "engine/package/std_file_access.h"
#include "tools/common/cli.h"
#include "tools/mpftool/commands.h"
#include "tools/common/text_escape.h"

namespace pavonix::mpftool {
namespace {

using authoring::EntryReport;
using authoring::InspectPackage;
using authoring::PackageReport;

constexpr const char* kHelp =
    "Usage: mpftool info PKG [--json]\n"
    "Shows the header fields and the directory of the package PKG: for each sound\n"
    "and slide the entry's position, the payload's offset and size, and what is\n"
    "wrong with it, if anything; and the engine's options (Monitors, Continue,\n"
    "Motion) as the engine takes them, with what their mark in the header says.  --json\n"
    "prints the same as one JSON object.\n";

// "1-3, 5, 9-126": the enabled effects, short enough to read.
std::string EffectRanges(const std::vector<int32_t>& effects) {
  // Walks runs of values that each step up by one. For example, {1, 2, 3, 5, 9, 10} gives "1-3" (i
  // 0, j 2), then "5" (i 3, j 3), then "9-10" (i 4, j 5), joined by commas. A run only forms where
  // the vector's order already steps by one.
  if (effects.empty()) return "none";
  std::string out;
  for (size_t i = 0; i < effects.size();) {
    size_t j = i;
    while (j + 1 < effects.size() && effects[j + 1] == effects[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(effects[i]);
    if (j > i) {
      out += '-';
      out += std::to_string(effects[j]);
    }
    i = j + 1;
  }
  return out;
}

// None, and any value outside the four cases, falls through the switch to "none".
std::string_view MarkName(OptionsMark mark) {
  switch (mark) {
    case OptionsMark::Valid: return "valid";
    case OptionsMark::BadCheck: return "bad check";
    case OptionsMark::UnknownVersion: return "unknown version";
    case OptionsMark::None: break;
  }
  return "none";
}

// The options as the engine takes them, and what their mark says.
std::string PlainOptions(const PackageHeader& h) {
  // The values from ReadPackageOptions appear in every case. Where the mark is not valid they
  // stand in parentheses after "ignored" or "none".
  const PackageOptions o = ReadPackageOptions(h);
  const std::string values = "Monitors " + std::string(MonitorsName(o.monitors)) + ", Continue " +
                             (o.continueShow ? "on" : "off") + ", Motion " + std::string(MotionName(o.motion));
  switch (ReadOptionsMark(h)) {
    case OptionsMark::Valid:
      return "version " + std::to_string(OptionsVersionOf(h)) + ": " + values;
    case OptionsMark::UnknownVersion:
      return "version " + std::to_string(OptionsVersionOf(h)) + ", unknown to this mpftool: ignored (" + values + ")";
    case OptionsMark::BadCheck:
      return "marked, but the check does not match: ignored (" + values + ")";
    case OptionsMark::None:
      break;
  }
  return "none (" + values + ")";
}

std::string JsonOptions(const PackageHeader& h) {
  const PackageOptions o = ReadPackageOptions(h);
  const OptionsMark mark = ReadOptionsMark(h);
  std::string out = "{\"mark\": \"" + std::string(MarkName(mark)) + "\", \"version\": ";
  // The version is null only for an unmarked header. A bad check or an unknown version still shows
  // the number stored.
  out += mark == OptionsMark::None ? std::string("null") : std::to_string(OptionsVersionOf(h));
  out += ", \"Monitors\": \"" + std::string(MonitorsName(o.monitors)) + "\", \"Continue\": \"" +
         (o.continueShow ? "on" : "off") + "\", \"Motion\": \"" + std::string(MotionName(o.motion)) + "\"}";
  return out;
}

// Kind goes only into sound entries. Problem is null when empty; otherwise it is free text,
// escaped by JsonString.
std::string JsonEntry(const EntryReport& e, bool withKind) {
  std::string out = "{\"index\": " + std::to_string(e.index) + ", \"entry_offset\": " + std::to_string(e.entryOffset);
  if (withKind) out += ", \"kind\": " + std::to_string(e.entry.Kind());
  out += ", \"offset\": " + std::to_string(e.entry.Offset()) + ", \"size\": " + std::to_string(e.entry.Size());
  out += ", \"problem\": " + (e.problem.empty() ? std::string("null") : JsonString(e.problem)) + "}";
  return out;
}

std::string JsonEntries(const std::vector<EntryReport>& entries, bool withKind) {
  // An empty list stays "[]" on the field's line. Otherwise each entry sits on its own line
  // indented by four, with commas between, and the closing bracket is indented by two to line up
  // with the field names.
  if (entries.empty()) return "[]";
  std::string out = "[\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    out += "    " + JsonEntry(entries[i], withKind) + (i + 1 < entries.size() ? ",\n" : "\n");
  }
  return out + "  ]";
}

std::string Json(const PackageReport& r) {
  const PackageHeader& h = r.header;
  std::string enabled;
  // Unlike Plain, the JSON lists every enabled effect number rather than ranges.
  for (const int32_t k : h.EnabledEffects()) enabled += (enabled.empty() ? "" : ", ") + std::to_string(k);
  std::string out = "{\n";
  // Each field ends with a comma, so the last member, slides, is written by hand without one to
  // keep the object valid JSON.
  auto field = [&](const char* name, const std::string& value) {
    out += std::string("  \"") + name + "\": " + value + ",\n";
  };
  field("ImageCount", std::to_string(h.ImageCount()));
  field("SoundCount", std::to_string(h.SoundCount()));
  field("IgnoreMouseMove", std::to_string(h.IgnoreMouseMove()));
  field("RandomOrder", std::to_string(h.RandomOrder()));
  field("Interval", std::to_string(h.Interval()));
  field("EffectMask", JsonString(h.EffectMask()));
  field("EnabledEffects", "[" + enabled + "]");
  field("FirstSoundOnly", std::to_string(h.FirstSoundOnly()));
  field("SoundContinue", std::to_string(h.SoundContinue()));
  field("SoundOff", std::to_string(h.SoundOff()));
  field("Options", JsonOptions(h));
  field("FileSize", std::to_string(r.fileSize));
  field("sounds", JsonEntries(r.sounds, true));
  out += "  \"slides\": " + JsonEntries(r.slides, false) + "\n}\n";
  return out;
}

std::string Row(const EntryReport& e, bool withKind) {
  // Columns are padded to the widths of the headings in Plain. snprintf cuts a row that is longer
  // than the buffer instead of overrunning it.
  char line[160];
  if (withKind) {
    const std::string kind = std::to_string(e.entry.Kind()) + " (" + std::string(SoundExtension(e.entry.Kind())) + ")";
    std::snprintf(line, sizeof line, "  %5d  %10lld  %-12s  %11d  %11d  ", e.index,
                  static_cast<long long>(e.entryOffset), kind.c_str(), e.entry.Offset(), e.entry.Size());
  } else {
    std::snprintf(line, sizeof line, "  %5d  %10lld  %11d  %11d  ", e.index, static_cast<long long>(e.entryOffset),
                  e.entry.Offset(), e.entry.Size());
  }
  std::string out = line;
  // An entry without a problem reads "ok".
  out += e.problem.empty() ? "ok" : e.problem;
  return out + "\n";
}

std::string Plain(const PackageReport& r) {
  const PackageHeader& h = r.header;
  std::string out;
  auto field = [&](const char* name, const std::string& value) {
    // Names are left-aligned in 16 columns, so all values start in the same column.
    char line[40];
    std::snprintf(line, sizeof line, "%-16s ", name);
    out += line + value + "\n";
  };
  field("FileSize", std::to_string(r.fileSize) + " bytes");
  // Shown only for a file too short for a whole header; the fields below are then read from the
  // zero-filled rest.
  if (r.headerBytes < kHeaderSize) {
    field("Header", "cut short: " + std::to_string(r.headerBytes) + " of 155 bytes, the rest read as 0");
  }
  field("ImageCount", std::to_string(h.ImageCount()));
  field("SoundCount", std::to_string(h.SoundCount()));
  field("IgnoreMouseMove", std::to_string(h.IgnoreMouseMove()));
  // Flags show as their raw numbers; only RandomOrder gets a word added.
  field("RandomOrder", std::to_string(h.RandomOrder()) + (h.RandomOrder() ? " (random)" : " (sequential)"));
  field("Interval", std::to_string(h.Interval()) + " s");
  const std::string mask = h.EffectMask();
  field("EffectMask", QuotedText(mask) + " (" + std::to_string(mask.size()) + " characters)");
  field("EnabledEffects", EffectRanges(h.EnabledEffects()));
  field("FirstSoundOnly", std::to_string(h.FirstSoundOnly()));
  field("SoundContinue", std::to_string(h.SoundContinue()));
  field("SoundOff", std::to_string(h.SoundOff()));
  field("Options", PlainOptions(h));
  out += "\nSounds\n  index       entry  kind               offset         size  problem\n";
  for (const EntryReport& e : r.sounds) out += Row(e, true);
  out += "\nSlides\n  index       entry       offset         size  problem\n";
  for (const EntryReport& e : r.slides) out += Row(e, false);
  return out;
}

}  // namespace

// --json may come before or after the package. A second package, or any other argument of two or
// more characters starting with a dash, is bad usage.
int Info(const Args& args) {
  if (HelpRequested(args, kHelp)) return cli::kExitOk;
  std::string path;
  bool json = false;
  for (const std::string& a : args) {
    if (a == "--json") {
      json = true;
    } else if (a.size() > 1 && a[0] == '-') {
      throw cli::UsageError("info: unknown option " + a);
    } else if (path.empty()) {
      path = a;
    } else {
      throw cli::UsageError("info takes one package");
    }
  }
  if (path.empty()) throw cli::UsageError("info needs a package");
  StdFileAccess files;
  // Info only reports: entries with problems still give exit code 0, with their problem shown in
  // the table. mpftool check is the command that fails on them.
  const PackageReport report = InspectPackage(files, path);
  const std::string text = json ? Json(report) : Plain(report);
  // fwrite puts the text out as it is, so a % in a name or a problem is never read as a format.
  std::fwrite(text.data(), 1, text.size(), stdout);
  return cli::kExitOk;
}

}  // namespace pavonix::mpftool
