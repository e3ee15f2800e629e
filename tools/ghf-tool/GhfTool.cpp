// ghf-tool dump FILE          list an archive (or a *.ghf graph file) element by element
// ghf-tool restore OUT IN...  load each IN into one fresh chart in turn, then store it to OUT
//                             (a graph file when OUT is named *.ghf)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Archive.h"
#include "ChartState.h"

using namespace kv527::chartstate;

namespace {

// The check ignores case, so "a.GHF" counts as a graph file, and a name shorter than four
// characters never does.
bool isGraphFile(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".ghf";
}

bool readFile(const std::string& name, std::vector<uint8_t>& out) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  // Reads the whole file as binary; a readable empty file gives an empty vector and true.
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The archive inside a file: a graph file holds a 4-byte length first, and must hold that many bytes.
bool archiveOf(const std::string& name, const std::vector<uint8_t>& file, const uint8_t*& data,
               size_t& size) {
  if (!isGraphFile(name)) {
    data = file.data();
    size = file.size();
    return true;
  }
  if (file.size() < 4) return false;
  // The length is little-endian. Example: a 10-byte file starting 06 00 00 00 gives a 6-byte
  // archive at offset 4; with 07 00 00 00 it fails. Bytes past the announced length are left out.
  const uint64_t n =
      uint64_t{file[0]} | uint64_t{file[1]} << 8 | uint64_t{file[2]} << 16 | uint64_t{file[3]} << 24;
  // file.size() is at least 4 here, so the subtraction cannot wrap.
  if (n > file.size() - 4) return false;
  data = file.data() + 4;
  size = static_cast<size_t>(n);
  return true;
}

std::string quoted(std::u16string_view s) {
  std::string out = "\"";
  for (char16_t c : s) {
    char buf[8];
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out + "\"";
}

template <class List, class F>
std::string listOf(const List& v, F one) {
  std::string out = "[" + std::to_string(v.size()) + "]";
  // At most eight items follow the count: ten items print as "[10]", then eight values, then "
  // ...".
  const size_t shown = v.size() < 8 ? v.size() : 8;
  for (size_t i = 0; i < shown; ++i) out += " " + one(v[i]);
  if (shown < v.size()) out += " ...";
  return out;
}

std::string text(const Value& v) {
  char buf[64];
  // There is one visitor case per Value alternative, and the cases that format with snprintf share
  // the 64-byte buffer.
  struct Print {
    char* buf;
    std::string operator()(int32_t x) const { return std::to_string(x); }
    // The 32-bit and 64-bit unsigned alternatives hold the raw bits of a float or a double; each
    // prints as the number followed by its bits in hex.
    std::string operator()(uint32_t bits) const {
      std::snprintf(buf, 64, "%g (0x%08x)", static_cast<double>(floatFromBits(bits)), bits);
      return buf;
    }
    std::string operator()(uint64_t bits) const {
      std::snprintf(buf, 64, "%.17g (0x%016llx)", doubleFromBits(bits),
                    static_cast<unsigned long long>(bits));
      return buf;
    }
    std::string operator()(const std::u16string& s) const { return quoted(s); }
    std::string operator()(const Record& r) const {
      std::string out = "record of " + std::to_string(r.size()) + " bytes:";
      // Only the first 24 bytes of a record are listed, with " ..." added when the record is
      // longer.
      for (size_t i = 0; i < r.size() && i < 24; ++i) {
        std::snprintf(buf, 64, " %02x", r[i]);
        out += buf;
      }
      return r.size() > 24 ? out + " ..." : out;
    }
    std::string operator()(const std::vector<uint32_t>& a) const {
      return listOf(a, [](uint32_t x) { return std::to_string(x); });
    }
    std::string operator()(const std::vector<float>& a) const {
      return listOf(a, [](float x) { return std::to_string(x); });
    }
    std::string operator()(const std::vector<double>& a) const {
      return listOf(a, [](double x) {
        char b[32];
        std::snprintf(b, sizeof b, "%.10g", x);
        return std::string(b);
      });
    }
    std::string operator()(const StringArray& a) const {
      return listOf(a.items, quoted) + " display " + std::to_string(a.displayCount) + " prefix " +
             quoted(a.labelPrefix);
    }
  };
  return std::visit(Print{buf}, v);
}

// Receives loadArchive's events and prints one line per event, with the event's byte offset in the
// first column.
class Dump : public LoadTrace {
 public:
  void header(ArchiveKind kind, uint32_t version) override {
    const char* k = kind == ArchiveKind::Current ? "tagged"
                    : kind == ArchiveKind::Empty ? "empty tag"
                                                 : "untagged";
    // The header line always shows offset 0.
    std::printf("%8zu  header      %s, version %u\n", size_t{0}, k, version);
  }
  void element(const ElementEvent& e) override {
    // Fields flagged DROP are still listed, but marked as dropped on reading.
    const bool dropped = (e.field.flags & DROP) != 0;
    std::printf("%8zu  %s %3d", e.offset, e.field.block == Block::Root ? "root" : "main", e.field.number);
    // The index column appears for fields inside a loop or with a nonzero index; otherwise blanks
    // keep the columns aligned.
    if (e.field.inLoop() || e.index != 0)
      std::printf(" [%2d]", e.index);
    else
      std::printf("     ");
    std::printf("  %.*s = %s%s\n", static_cast<int>(e.field.name.size()), e.field.name.data(),
                text(e.value).c_str(), dropped ? "  (dropped on reading)" : "");
  }
  void segmentNotRead(uint32_t gate, bool olderForm) override {
    std::printf("          segment of gate %u %s\n", gate,
                olderForm ? "read in its older form" : "not in this version");
  }
};

int dump(const std::string& name) {
  std::vector<uint8_t> file;
  if (!readFile(name, file)) {
    std::fprintf(stderr, "ghf-tool: cannot read %s\n", name.c_str());
    return 2;
  }
  const uint8_t* data;
  size_t size;
  if (!archiveOf(name, file, data, size)) {
    std::fprintf(stderr, "ghf-tool: %s ends before the archive its length announces\n", name.c_str());
    return 1;
  }
  // data differs from the file's start only when archiveOf has skipped a graph file's length
  // prefix.
  if (data != file.data()) std::printf("graph file: archive of %zu bytes at file offset 4\n", size);
  ChartState chart;
  Dump trace;
  const LoadResult r = loadArchive(chart, data, size, &trace);
  if (!r.ok) std::printf("reading failed: %s\n", r.error.c_str());
  // Bytes left counts what loadArchive did not consume, and it is printed after a failure as well.
  std::printf("bytes read %zu, bytes left %zu\n", r.bytesRead, size - r.bytesRead);
  // Exit codes: 2 for an unreadable file, 1 for a short graph file or a failed load, 0 otherwise.
  return r.ok ? 0 : 1;
}

int restore(const std::string& out, const std::vector<std::string>& inputs) {
  ChartState chart;
  for (const std::string& in : inputs) {
    std::vector<uint8_t> file;
    const uint8_t* data;
    size_t size;
    // Every input loads into the same chart, in the order given. The && chain stops at the first
    // failing step, prints 0 for that input and moves on to the next.
    const bool ok = readFile(in, file) && archiveOf(in, file, data, size) && load(chart, data, size);
    std::printf("%s: %d\n", in.c_str(), ok ? 1 : 0);
  }
  // The output is written from whatever the chart holds, even when every input failed.
  const std::vector<uint8_t> archive = store(chart);
  std::ofstream o(out, std::ios::binary | std::ios::trunc);
  if (isGraphFile(out)) {
    // A graph file: the archive's length first, as the program writes it.
    const uint32_t n = static_cast<uint32_t>(archive.size());
    // Little-endian, the same layout archiveOf reads back.
    const char length[4] = {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                            static_cast<char>(n >> 24)};
    o.write(length, 4);
  }
  o.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
  // Only a failed open or a failed write is reported, with exit code 2.
  if (!o) {
    std::fprintf(stderr, "ghf-tool: cannot write %s\n", out.c_str());
    return 2;
  }
  return 0;
}

int usage() {
  std::fprintf(
      stderr,
      "usage: ghf-tool dump FILE\n"
      "       ghf-tool restore OUT IN...\n"
      "FILE, IN and OUT are raw archives, or graph files (4-byte length + archive) when named *.ghf.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Anything else, including dump with extra arguments or restore without an input, prints the
  // usage and returns 2.
  if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return dump(argv[2]);
  if (argc >= 4 && std::strcmp(argv[1], "restore") == 0)
    return restore(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  return usage();
}
