// zarudevo-mkimage MODEL FILE [VERSION]: writes to FILE a firmware image
// that `hbaplugin -t adapter update` takes on the board of that model in the
// built-in fleet (default-fleet.conf), and prints on standard output the one
// line of the installation's hbaplugin (<installation>/bin, this program
// lying in <installation>/lib64) that applies it to that board. The image carries VERSION
// (major.minor.sub, each 0 to 255) as its multiboot version; without one it
// carries the board's firmware version with the next major number, so that
// `adapter info get` shows the change.
//
// Exit status: 0 written, 1 the file could not be written, 2 bad words.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "platform/zarudevo/component_builders.h"
#include "platform/zarudevo/fleet_model.h"

namespace {

using zarudevo::images::Bytes;
namespace img = zarudevo::images;

// The installation this program lies in: <installation>/lib64/ holds it,
// beside the adapter library (/opt/PelgFcEsxcliPlugin when that cannot be
// told).
std::string Installation() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "/opt/PelgFcEsxcliPlugin";
  self[n] = '\0';
  std::string dir(self);
  dir = dir.substr(0, dir.rfind('/'));
  return dir.substr(0, dir.rfind('/'));
}

int Usage(const char *why) {
  if (why) fprintf(stderr, "zarudevo-mkimage: %s\n", why);
  fprintf(stderr, "usage: zarudevo-mkimage MODEL FILE [VERSION]\n"
                  "  MODEL    a model of the built-in fleet:");
  const zarudevo::ParseResult r = zarudevo::parseFleet(
      std::string_view(zarudevo::kDefaultFleet, zarudevo::kDefaultFleetSize), "default-fleet.conf");
  for (const zarudevo::Adapter &a : r.fleet.adapters) fprintf(stderr, " %s", a.section.text("model", "").c_str());
  fprintf(stderr, "\n  FILE     the image file to write\n"
                  "  VERSION  the image's version, major.minor.sub (each 0 to 255)\n");
  return 2;
}

// A whole decimal number of 0 to 255.
bool Part(const std::string &text, uint8_t *out) {
  if (text.empty() || text.size() > 3) return false;
  unsigned n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n > 255) return false;
  *out = static_cast<uint8_t>(n);
  return true;
}

// "major.minor.sub" with each part a whole number of 0 to 255.
bool ReadVersion(const std::string &text, uint8_t version[3]) {
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t dot = i < 2 ? text.find('.', at) : text.size();
    if (dot == std::string::npos || !Part(text.substr(at, dot - at), &version[i])) return false;
    at = dot + 1;
  }
  return true;
}

// The board's firmware version with the next major number ("9.14.02" gives
// 10.0.0): a version the board does not carry.
void NextMajor(const std::string &firmware, uint8_t version[3]) {
  unsigned major = 0;
  for (char c : firmware) {
    if (c < '0' || c > '9') break;
    major = major * 10 + static_cast<unsigned>(c - '0');
    if (major > 254) break;
  }
  version[0] = static_cast<uint8_t>(major >= 254 ? 1 : major + 1);
  version[1] = version[2] = 0;
}

// The image a board's update flow takes, by its PCI device id: the
// multiboot image of the dual-bank families (a board maker's whole image for
// the board) and of the 16 Gb and converged families (their components, a
// card-type list naming the board), or the whole-flash file of the 8 Gb
// generation, whose firmware region carries the multiboot version block.
bool BuildImage(uint16_t device, uint16_t subvendor, uint16_t subsystem, const uint8_t version[3], Bytes *out) {
  switch (device) {
    case 0x2281:
    case 0x2261:
    case 0x2071: {
      img::IltSpec spec = img::ShippedBoardImageSpec(
          device == 0x2281 ? img::ComponentFamily::kDovo : img::ComponentFamily::kVarek, device, subsystem);
      memcpy(spec.imageVersion, version, 3);
      *out = img::BuildMultibootImage(spec);
      return true;
    }
    case 0x2031:
    case 0x8031: {
      img::IltSpec spec = img::ComponentFamilySpec(img::ComponentFamily::kOrvia, device);
      spec.cardLists = {img::IltCardList{0, {{0x1D7A, device, subvendor, subsystem}}}};
      memcpy(spec.imageVersion, version, 3);
      *out = img::BuildMultibootImage(spec);
      return true;
    }
    case 0x2532: {
      img::MultibootFileSpec spec;
      spec.deviceId = device;
      *out = img::BuildMultibootFile(spec);
      // The multiboot version block at the end of the firmware region
      // ("ZMBV", then the version), which the region update writes with it.
      constexpr size_t kBlock = 0x80000 + 0x3FFC0;
      memcpy(&(*out)[kBlock], "ZMBV", 4);
      memcpy(&(*out)[kBlock + 4], version, 3);
      return true;
    }
    default:
      return false;
  }
}

// Writes the bytes to path as a new file beside it renamed over it: a link
// at the path is replaced, never written through.
bool WriteImage(const std::string &path, const Bytes &bytes, std::string *why) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string temp = dir + "/.mkimage.XXXXXX";
  int fd = mkstemp(&temp[0]);
  if (fd < 0) {
    *why = std::string("cannot make a file in ") + dir + ": " + strerror(errno);
    return false;
  }
  bool ok = fchmod(fd, 0644) == 0;
  for (size_t at = 0; ok && at < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) at += static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    *why = path + ": " + strerror(errno);
    unlink(temp.c_str());
  }
  return ok;
}

// Whether the supported-adapter list of the installation this program lies
// in (<installation>/data/adapters_adapter_provider.properties, beside its
// lib64/) enables the board: a line of at least five fields, runs of commas
// one separator, whose subsystem id and subsystem vendor are the board's and
// whose fifth field holds TRUE. *list names the file.
bool ListEnables(uint16_t subsystem, uint16_t subvendor, std::string *list) {
  *list = Installation() + "/data/adapters_adapter_provider.properties";
  FILE *f = fopen(list->c_str(), "r");
  if (!f) return false;
  char ssdid[8], ssvid[8];
  snprintf(ssdid, sizeof ssdid, "0x%04X", subsystem);
  snprintf(ssvid, sizeof ssvid, "0x%04X", subvendor);
  bool enabled = false;
  char line[2048];
  while (!enabled && fgets(line, sizeof line, f)) {
    std::string fields[5];
    size_t count = 0;
    for (char *field = strtok(line, ",\n"); field && count < 5; field = strtok(nullptr, ",\n"))
      fields[count++] = field;
    enabled = count == 5 && fields[0] == ssdid && fields[1] == ssvid && fields[4].find("TRUE") != std::string::npos;
  }
  fclose(f);
  return enabled;
}

// The word as a shell reads it back: in single quotes unless it holds only
// characters no shell treats specially.
std::string ShellWord(const std::string &word) {
  if (!word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:+-,") ==
                           std::string::npos)
    return word;
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3 || argc > 4) return Usage(nullptr);
  const std::string model = argv[1], file = argv[2];
  if (file.empty()) return Usage("the file name is empty");
  const zarudevo::ParseResult fleet = zarudevo::parseFleet(
      std::string_view(zarudevo::kDefaultFleet, zarudevo::kDefaultFleetSize), "default-fleet.conf");
  const zarudevo::Adapter *board = nullptr;
  for (const zarudevo::Adapter &a : fleet.fleet.adapters)
    if (strcasecmp(a.section.text("model", "").c_str(), model.c_str()) == 0) board = &a;
  if (!board) return Usage(("no board of the built-in fleet is a " + model).c_str());
  const zarudevo::Section &s = board->section;
  uint8_t version[3] = {};
  if (argc == 4) {
    if (!ReadVersion(argv[3], version)) return Usage((std::string("not a version: ") + argv[3]).c_str());
  } else {
    NextMajor(s.text("firmware_version", ""), version);
  }
  const uint16_t device = static_cast<uint16_t>(s.number("device", 0));
  Bytes image;
  try {
    if (!BuildImage(device, static_cast<uint16_t>(s.number("subvendor", 0x1D7A)),
                    static_cast<uint16_t>(s.number("subsystem", 0)), version, &image)) {
      char why[80];
      snprintf(why, sizeof why, "no image form for the %s (device 0x%04X)", s.text("model", "").c_str(), device);
      return Usage(why);
    }
  } catch (const std::exception &e) {
    fprintf(stderr, "zarudevo-mkimage: the image could not be built: %s\n", e.what());
    return 1;
  }
  std::string why;
  if (!WriteImage(file, image, &why)) {
    fprintf(stderr, "zarudevo-mkimage: %s\n", why.c_str());
    return 1;
  }
  const uint16_t subsystem = static_cast<uint16_t>(s.number("subsystem", 0));
  const uint16_t subvendor = static_cast<uint16_t>(s.number("subvendor", 0x1D7A));
  std::string list;
  if (!ListEnables(subsystem, subvendor, &list))
    fprintf(stderr,
            "zarudevo-mkimage: the supported-adapter list %s does not enable the %s (subsystem 0x%04X of vendor "
            "0x%04X): its update is refused until the list enables it\n",
            list.c_str(), s.text("model", "").c_str(), subsystem, subvendor);
  // The line names the file by its whole path, so that it runs from any folder.
  char whole[PATH_MAX];
  const std::string named = realpath(file.c_str(), whole) ? std::string(whole) : file;
  fprintf(stderr, "zarudevo-mkimage: %s: image of version %u.%02u.%02u for the %s\n", named.c_str(), version[0],
          version[1], version[2], s.text("model", "").c_str());
  printf("%s -t adapter updatecli Adapter_%s_%s %s MBI\n", ShellWord(Installation() + "/bin/hbaplugin").c_str(),
         s.text("model", "").c_str(),
         s.text("serial", "").c_str(), ShellWord(named).c_str());
  return fflush(stdout) == 0 ? 0 : 1;
}
