// Writes one flash table template (a .dat file of the data folder) from its
// layout description (a .layout file beside this program).
//
//   make_template LAYOUT OUTPUT
//
// A layout lists the fields of one table in flash order, each with the byte
// offset (and bit) where it starts, so that a reader can check every offset
// against the table's documentation; this program checks that each stated
// offset is where the fields before it end, and refuses the layout
// otherwise. Lines of a layout:
//
//   # note                 a note of the layout only
//   ; text                 copied as a comment line of the template
//   (blank)                copied as a blank line
//   @OFF[.BIT] BITS NAME [= HEX]
//                          one field of 1 to 32 bits; the template's value
//                          is HEX (default 0)
//   @OFF reserved END      32-bit "Reserved" words from OFF up to END (not
//                          included), with 8- and 16-bit fields where OFF or
//                          END is not on a word boundary
//   @OFF repeat COUNT [stride STRIDE] PREFIX
//   ...
//   end                    COUNT blocks of the fields between, the first at
//                          OFF, the next ones STRIDE bytes apart (default:
//                          the block's size; the gap is reserved); inside a
//                          block offsets are written +OFF (from the block's
//                          start) and each name gets "PREFIX n " before it
//   @OFF end               the table ends here
//
// OFF, END, STRIDE and COUNT are decimal or 0x-hex. The fields of a
// template are written "NAME [0-MAX] = HEX" with MAX in hexadecimal with a
// lower-case "h" (decimal below 10), and every line ends in CR LF.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Failure {
  std::string text;
};

[[noreturn]] void Fail(const std::string &file, size_t line, const std::string &why) {
  throw Failure{file + ":" + std::to_string(line) + ": " + why};
}

struct Source {
  std::string file;
  std::vector<std::string> lines;
};

std::string Trim(const std::string &s) {
  const size_t b = s.find_first_not_of(" \t\r");
  const size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

bool Number(const std::string &text, uint64_t &out) {
  if (text.empty()) return false;
  errno = 0;
  char *end = nullptr;
  out = strtoull(text.c_str(), &end, 0);
  return errno == 0 && end && *end == 0 && (text[0] >= '0' && text[0] <= '9');
}

class Writer {
 public:
  explicit Writer(const Source &src) : src_(src) {}

  std::string Run() {
    size_t i = 0;
    Block(i, 0, "", false);
    if (!ended_) Fail(src_.file, src_.lines.size(), "the layout has no '@OFF end' line");
    if (bit_) Fail(src_.file, src_.lines.size(), "the table ends inside a byte");
    return out_;
  }

 private:
  const Source &src_;
  std::string out_;
  uint64_t byte_ = 0;  // where the next field starts
  unsigned bit_ = 0;
  bool ended_ = false;

  // Reads the lines of one level (the whole layout, or one repeated block)
  // from line i on; offsets inside a block are relative to base. Returns at
  // the block's "end" (or the end of the layout).
  void Block(size_t &i, uint64_t base, const std::string &prefix, bool inBlock) {
    for (; i < src_.lines.size(); ++i) {
      const size_t no = i + 1;
      const std::string raw = src_.lines[i];
      const std::string line = Trim(raw);
      if (ended_ && !line.empty() && line[0] != '#') Fail(src_.file, no, "fields after the end of the table");
      if (line.empty()) {
        if (!inBlock) out_ += "\r\n";
        continue;
      }
      if (line[0] == '#') continue;
      if (line[0] == ';') {
        if (!inBlock) out_ += line + "\r\n";
        continue;
      }
      if (line == "end") {
        if (!inBlock) Fail(src_.file, no, "'end' without 'repeat'");
        return;
      }
      std::istringstream words(line);
      std::string at, what;
      words >> at >> what;
      const bool relative = !at.empty() && at[0] == '+';
      if (at.empty() || (at[0] != '@' && !relative) || relative != inBlock)
        Fail(src_.file, no, inBlock ? "a field of a block starts with +OFF" : "a field starts with @OFF");
      uint64_t offset = 0;
      unsigned bit = 0;
      std::string place = at.substr(1);
      const size_t dot = place.find('.');
      if (dot != std::string::npos) {
        uint64_t b = 0;
        if (!Number(place.substr(dot + 1), b) || b > 7) Fail(src_.file, no, "bad bit number");
        bit = static_cast<unsigned>(b);
        place.resize(dot);
      }
      if (!Number(place, offset)) Fail(src_.file, no, "bad offset '" + at + "'");
      offset += base;
      if (offset != byte_ || bit != bit_) {
        char why[160];
        snprintf(why, sizeof why, "this field is said to start at 0x%llX.%u, the fields before end at 0x%llX.%u",
                 static_cast<unsigned long long>(offset), bit, static_cast<unsigned long long>(byte_), bit_);
        Fail(src_.file, no, why);
      }
      if (what == "end") {
        if (inBlock) Fail(src_.file, no, "the table cannot end inside a block");
        ended_ = true;
        continue;
      }
      if (what == "reserved") {
        std::string endText;
        words >> endText;
        uint64_t end = 0;
        const bool rel = !endText.empty() && endText[0] == '+';
        if (rel != inBlock || !Number(rel ? endText.substr(1) : endText, end))
          Fail(src_.file, no, "reserved needs its end offset");
        end += rel ? base : 0;
        if (bit_ || end < byte_) Fail(src_.file, no, "reserved range ends before it starts, or starts inside a byte");
        Reserve(prefix, end);
        continue;
      }
      if (what == "repeat") {
        if (inBlock) Fail(src_.file, no, "blocks do not nest");
        Repeat(i, words);
        continue;
      }
      uint64_t bits = 0;
      if (!Number(what, bits) || bits < 1 || bits > 32) Fail(src_.file, no, "a field has 1 to 32 bits");
      std::string rest;
      std::getline(words, rest);
      std::string name = Trim(rest), value = "0";
      const size_t eq = name.find('=');
      if (eq != std::string::npos) {
        value = Trim(name.substr(eq + 1));
        name = Trim(name.substr(0, eq));
        if (value.empty() || value.find_first_not_of("0123456789ABCDEF") != std::string::npos || value.size() > 8)
          Fail(src_.file, no, "a value is up to 8 upper-case hexadecimal digits");
      }
      if (name.empty() || name.find_first_of("[]=\";") != std::string::npos)
        Fail(src_.file, no, "a field name holds none of [ ] = \" ;");
      if (bits % 8 && bit_ + bits > 8) Fail(src_.file, no, "a field of bits stays inside one byte");
      if (bits % 8 == 0 && bit_) Fail(src_.file, no, "a field of whole bytes starts on a byte boundary");
      Field(prefix + name, static_cast<unsigned>(bits), value, no);
    }
  }

  void Field(const std::string &name, unsigned bits, const std::string &value, size_t no) {
    const uint32_t max = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    char range[32];
    if (max < 10) snprintf(range, sizeof range, "[0-%u]", max);
    else snprintf(range, sizeof range, "[0-%Xh]", max);
    const std::string line = name + " " + range + " = " + value;
    // The readers take at most 99 characters of a line.
    if (line.size() + 2 > 99) Fail(src_.file, no, "the template line is longer than 99 characters");
    out_ += line + "\r\n";
    bit_ += bits;
    byte_ += bit_ / 8;
    bit_ %= 8;
  }

  void Reserve(const std::string &prefix, uint64_t end) {
    while (byte_ < end) {
      unsigned bits = 32;
      if (byte_ % 2 || end - byte_ < 2) bits = 8;
      else if (byte_ % 4 || end - byte_ < 4) bits = 16;
      char name[48];
      snprintf(name, sizeof name, "%sReserved 0x%04llX", prefix.c_str(), static_cast<unsigned long long>(byte_));
      Field(name, bits, "0", 0);
    }
  }

  void Repeat(size_t &i, std::istringstream &words) {
    const size_t no = i + 1;
    std::string countText, word;
    words >> countText;
    uint64_t count = 0, stride = 0;
    if (!Number(countText, count) || count < 1 || count > 4096) Fail(src_.file, no, "repeat needs a count");
    std::string rest;
    std::getline(words, rest);
    rest = Trim(rest);
    if (rest.compare(0, 7, "stride ") == 0) {
      std::istringstream s(rest.substr(7));
      std::string strideText;
      s >> strideText;
      if (!Number(strideText, stride)) Fail(src_.file, no, "bad stride");
      std::getline(s, rest);
      rest = Trim(rest);
    }
    if (rest.empty()) Fail(src_.file, no, "repeat needs the prefix of its names");
    const size_t first = i + 1;
    uint64_t base = byte_, size = 0;
    for (uint64_t n = 1; n <= count; ++n) {
      size_t j = first;
      Block(j, base, rest + " " + std::to_string(n) + " ", true);
      if (j >= src_.lines.size()) Fail(src_.file, no, "repeat without its 'end'");
      if (bit_) Fail(src_.file, j + 1, "a block ends inside a byte");
      if (n == 1) size = byte_ - base;
      if (stride && stride < size) Fail(src_.file, no, "the stride is smaller than the block");
      i = j;
      if (n < count) {
        base += stride ? stride : size;
        Reserve("", base);
      }
    }
  }
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::cerr << "usage: make_template LAYOUT OUTPUT\n";
    return 2;
  }
  Source src;
  src.file = argv[1];
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  for (std::string line; std::getline(in, line);) src.lines.push_back(line);
  std::string text;
  try {
    text = Writer(src).Run();
  } catch (const Failure &f) {
    std::cerr << f.text << "\n";
    return 1;
  }
  // Written beside the output, then renamed: a failed run leaves no half file.
  const std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::cerr << tmp << ": cannot be written\n";
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
