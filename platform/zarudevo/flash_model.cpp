// Layouts and contents of the simulated adapters' flash.
#include "platform/zarudevo/flash_model.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/nvram_image.h"
#include "platform/zarudevo/vpd_image.h"

namespace zarudevo {

namespace {

// Default layouts, in layout order. Later regions are added at the end of a
// family's list; sizes never change (stored regions keep their size).
// clang-format off
const FlashRegion kOldestLayout[] = {
  {0x00, 0x20000},   // option ROM (BIOS image)
  {0xFF, 0x40000},   // whole option ROM, with the NVRAM default area
};
const FlashRegion kPlainLayout[] = {
  {0x01, 0x40000},   // firmware
  {0x07, 0x40000},   // boot code
  {0x82, 0x1000},    // feature configuration
  {0x18, 0x1000},    // global NVRAM
  {0xFF, 0x100000},  // whole image
};
// The 8 Gb board with an EDC PHY (0x2532, subsystem 0x1D7A/0x0176): the plain
// layout, then its EDC firmware and the whole 1 MB image.
const FlashRegion kEdcBoardLayout[] = {
  {0x01, 0x40000},
  {0x07, 0x40000},
  {0x82, 0x1000},
  {0x12, 0x20000},   // EDC firmware
  {0xFF, 0x100000},  // whole image
  {0x18, 0x1000},    // global NVRAM
};
const FlashRegion kConvergedLayout[] = {
  {0x01, 0x100000},  // firmware
  {0x07, 0x80000},   // boot code
  {0x82, 0x1000},    // feature configuration
  {0xA4, 0x80000},   // FCoE firmware
  {0x70, 0x4000},    // CRB initialisation
  {0x89, 0x1000},    // flash memo block
  {0xBA, 0x3000},    // FC board configuration
  {0x21, 0x4000},    // NVMe boot parameters, a 4096-byte slot per port
  {0xA2, 0x80000},   // boot code of the converged families
  {0xA6, 0x10000},   // feature configuration (personality)
  {0x71, 0x5000},    // board configuration
};
const FlashRegion kDualBankLayout[] = {
  {0x01, 0x100000},  // firmware, primary / secondary
  {0x02, 0x100000},
  {0x07, 0x80000},   // boot code, primary / secondary
  {0x09, 0x80000},
  {0x82, 0x1000},    // feature configuration
  {0x95, 0x10000},   // image status, primary / secondary
  {0x96, 0x10000},
  {0xDF, 0x1000},    // flash memo block
  {0xBA, 0x20000},   // FC board configuration
  {0x21, 0x4000},    // NVMe boot parameters
};
const FlashRegion kDualBankAuxLayout[] = {
  {0x01, 0x100000},
  {0x02, 0x100000},
  {0x07, 0x80000},
  {0x09, 0x80000},
  {0x82, 0x1000},
  {0x95, 0x10000},
  {0x96, 0x10000},
  {0x125, 0x10000},  // auxiliary image status, primary / secondary
  {0x126, 0x10000},
  {0xDF, 0x1000},    // flash memo block, primary / secondary set
  {0x124, 0x1000},
  {0xBA, 0x20000},   // FC board configuration, primary / secondary
  {0x10B, 0x20000},
  {0x14E, 0x4000},   // NVMe boot parameters, primary / secondary
  {0x179, 0x4000},
  {0x191, 0x1000},   // NVRAM defaults of ports 1 to 4
  {0x193, 0x1000},
  {0x195, 0x1000},
  {0x197, 0x1000},
};
// The flash configuration tables each family's default layout ends with:
// the firmware preload table (0x13; 0x107 is its copy of the secondary image
// set on the 64 Gb family) and, where the chip keeps its SerDes table apart
// from a board configuration region, the SerDes table (0x2B).
const FlashRegion kPlainTables[] = {
  {0x13, 0x10000},   // firmware preload table
  {0x2B, 0x8000},    // SerDes table
};
const FlashRegion kConvergedTables[] = {
  {0x13, 0x10000},
  {0x2B, 0x8000},
};
// The converged family's PCI VPD, after its tables: the NIC VPD, the FC
// VPD and its copy (each as large as the largest VPD a fleet gives).
const FlashRegion kConvergedVpd[] = {
  {0x81, 0x400},     // NIC VPD
  {0x14, 0x400},     // FC VPD, its copy
  {0x16, 0x400},
};
const FlashRegion kDualBankTables[] = {
  {0x13, 0x10000},
};
const FlashRegion kDualBankAuxTables[] = {
  {0x13, 0x10000},   // firmware preload table, primary / secondary
  {0x107, 0x10000},
};
// The regions of the multiboot image's components that the default lists
// above lack, after the tables. The 32 Gb family keeps its PEP and MPI
// firmware and PEP SoftROM once, beside both sets; the 64 Gb family keeps
// every component in each set (primary / secondary).
const FlashRegion kDualBankComponents[] = {
  {0x9E, 0x1000},    // adapter signature, primary / secondary
  {0x9F, 0x1000},
  {0xE1, 0x40000},   // extended MPI firmware, primary / secondary
  {0xE5, 0x40000},
  {0xD3, 0x40000},   // MPI firmware
  {0xD1, 0x40000},   // PEP firmware
  {0xD2, 0x20000},   // PEP SoftROM
  {0xCF, 0x20000},   // PEP board configuration
};
const FlashRegion kDualBankAuxComponents[] = {
  {0x9E, 0x1000},    // adapter signature
  {0x9F, 0x1000},
  {0x11, 0x80000},   // FC expansion boot code
  {0x0A, 0x80000},
  {0xD2, 0x20000},   // PEP SoftROM
  {0x105, 0x20000},
  {0xD1, 0x40000},   // PEP firmware
  {0xF1, 0x40000},
  {0xCF, 0x20000},   // PEP board configuration
  {0x106, 0x20000},
  {0x101, 0x20000},  // MPI SoftROM
  {0x108, 0x20000},
  {0xD3, 0x40000},   // MPI firmware
  {0xF0, 0x40000},
  {0x102, 0x10000},  // PCIe SerDes
  {0x109, 0x10000},
  {0x103, 0x20000},  // FC SoftROM
  {0x10A, 0x20000},
};
// clang-format on

template <size_t N, size_t M>
std::vector<FlashRegion> listOf(const FlashRegion (&regions)[N], const FlashRegion (&tables)[M]) {
  std::vector<FlashRegion> out(regions, regions + N);
  out.insert(out.end(), tables, tables + M);
  return out;
}

template <size_t N, size_t M, size_t K>
std::vector<FlashRegion> listOf(const FlashRegion (&regions)[N], const FlashRegion (&tables)[M],
                                const FlashRegion (&components)[K]) {
  std::vector<FlashRegion> out = listOf(regions, tables);
  out.insert(out.end(), components, components + K);
  return out;
}

// The bytes a region read fills: the caller's buffer, which takes the first
// n bytes of a region of `full` bytes (all of it, or its start).
struct Bytes {
  uint8_t *p;
  size_t n;
  size_t full;
  uint8_t *data() const { return p; }
  size_t size() const { return n; }
  uint8_t *begin() const { return p; }
  uint8_t *end() const { return p + n; }
  uint8_t &operator[](size_t i) const { return p[i]; }
};

bool idIn(uint16_t id, std::initializer_list<uint16_t> ids) {
  for (uint16_t x : ids)
    if (x == id) return true;
  return false;
}

void put16(Bytes b, size_t off, uint32_t v) {
  b[off] = static_cast<uint8_t>(v);
  b[off + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(Bytes b, size_t off, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[off + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
}

// Copies `length` bytes to offset `at` of the region, as far as the bytes
// read reach.
void place(Bytes b, size_t at, const uint8_t *src, size_t length) {
  if (at < b.n) std::memcpy(b.p + at, src, std::min(length, b.n - at));
}

// A table of `length` bytes at the start of the region, zeros before `fill`
// writes it: built whole (its checksums cover all of it), then placed as far
// as the bytes read reach; nothing is built when none of it is read.
template <class Fill>
void table(Bytes b, size_t length, Fill fill) {
  if (b.n == 0) return;
  if (length <= b.n) {
    std::fill(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(length), 0);
    fill(Bytes{b.p, length, length});
    return;
  }
  std::vector<uint8_t> t(length, 0);
  fill(Bytes{t.data(), length, length});
  place(b, 0, t.data(), length);
}

uint32_t wordSum(Bytes b, size_t from, size_t to) {
  uint32_t sum = 0;
  for (size_t i = from; i + 4 <= to; i += 4)
    sum += static_cast<uint32_t>(b[i]) | static_cast<uint32_t>(b[i + 1]) << 8 |
           static_cast<uint32_t>(b[i + 2]) << 16 | static_cast<uint32_t>(b[i + 3]) << 24;
  return sum;
}

// A 16-byte image status header at the start of the region: status bit,
// generation, version 1.0, the signature; its four words sum to zero.
void imageStatusHeader(Bytes b, bool active, uint16_t generation, uint32_t signature) {
  table(b, 16, [&](Bytes h) {
    h[0] = active ? 1 : 0;
    put16(h, 1, generation);
    h[3] = 1;
    put32(h, 12, signature);
    put32(h, 8, 0u - wordSum(h, 0, 16));
  });
}

// An FC board configuration copy of the family of `deviceId` (16 Gb, 32 Gb,
// 64 Gb): zeros with the board and SerDes signatures and, on the two newer
// families, both checksum words right; other adapters keep it erased.
void boardConfigContents(uint16_t deviceId, Bytes b) {
  const FlashFamily family = flashFamily(deviceId);
  const bool orvia = deviceId == 0x2031 || deviceId == 0x2831;
  if (!orvia && family != FlashFamily::DualBank && family != FlashFamily::DualBankAux) return;
  const size_t serdes = orvia ? 0x800 : 0x1200, end = orvia ? b.full : 0xEE00;
  if (b.full < end) return;
  table(b, end, [&](Bytes t) {
    const bool aux = family == FlashFamily::DualBankAux;
    put32(t, 0, orvia ? 0x42434647u : aux ? 0x77464243u : 0x75464243u);
    put32(t, serdes, orvia ? 0x5343465Au : aux ? 0x77534C55u : 0x75534C55u);
    // The 32 Gb family's board part also carries the management processor
    // table's signature.
    if (family == FlashFamily::DualBank) put32(t, 0x100, 0x4D50493Au);
    // Checksum words: the board part's at 8, the SerDes part's at 0x804
    // (16 Gb) or 0x1208.
    const size_t serdesChecksum = orvia ? 0x804 : 0x1208;
    put32(t, 8, 0u - wordSum(t, 0, serdes));
    put32(t, serdesChecksum, 0u - wordSum(t, serdes, end));
  });
}

// The firmware preload table (0x13, 0x107) of the chip family of the
// adapter: the family's signature, version 1.02.00, the board's subsystem
// ids, one register preload entry, zeros up to the table's length and its
// checksum word, so that the sum of the table's words is 0. Chips without a
// preload table of their own keep the region erased.
struct PreloadTable {
  uint32_t signature, length, checksumAt, versionAt, vendorAt, deviceAt, entryAt;
};

bool preloadTableOf(uint16_t deviceId, PreloadTable &t) {
  switch (flashFamily(deviceId)) {
    case FlashFamily::Plain:
      // The 4 Gb chips have no preload table of their own.
      if (deviceId == 0x2422 || deviceId == 0x2432 || deviceId == 0x5422 || deviceId == 0x5432 || deviceId == 0x8432)
        return false;
      t = {0xCABA3821u, 0x120, 4, 0x18, 8, 0xA, 0x1C};
      return true;
    case FlashFamily::DualBank: t = {0x54524F56u, 0x1560, 8, 5, 0x10, 0x12, 0x40}; return true;
    case FlashFamily::DualBankAux: t = {0x444F564Au, 0x1560, 8, 5, 0x10, 0x12, 0x40}; return true;
    case FlashFamily::Converged:
      if (deviceId == 0x8001) {
        t = {0xCABA4821u, 0x100, 4, 0x30, 8, 0xA, 0x34};
        return true;
      }
      if (deviceId == 0x2031 || deviceId == 0x2831 || deviceId == 0x8031 || deviceId == 0x8831) {
        t = {0xCABA8030u, 0x2A00, 8, 5, 0x29F8, 0x29FA, 0x40};
        return true;
      }
      return false;
    case FlashFamily::Oldest: return false;
  }
  return false;
}

void preloadContents(const Adapter &a, Bytes b) {
  PreloadTable t;
  if (!preloadTableOf(adapterDeviceId(a), t) || b.full < t.length) return;
  table(b, t.length, [&](Bytes x) {
    put32(x, 0, t.signature);
    x[t.versionAt] = 0;  // subminor, minor, major
    x[t.versionAt + 1] = 2;
    x[t.versionAt + 2] = 1;
    put16(x, t.vendorAt, static_cast<uint32_t>(a.section.number("subvendor", 0x1D7A)));
    put16(x, t.deviceAt, static_cast<uint32_t>(a.section.number("subsystem", 0x0400)));
    put32(x, t.entryAt, 0x7C00);  // register address, value
    put32(x, t.entryAt + 4, 0x00010001);
    put32(x, t.checksumAt, 0u - wordSum(x, 0, t.length));
  });
}

// The PEP board configuration of the dual-bank families (0xCF; 0x106 is the
// 64 Gb family's copy of the secondary set): the family's signature, version
// 1.03.00.00, the checksum word at 8, the data length in words at 12 (0x44:
// the table's 0x110 bytes), the board's subsystem vendor and device ids at 16
// and 18 and, on the 64 Gb family, again at 0x10A and 0x108; zeros to the end
// of the region, so that the words of the whole region sum to 0 as its
// version check needs.
constexpr size_t kPepBoardConfigBytes = 0x110;

void pepBoardConfigContents(const Adapter &a, uint32_t code, Bytes b) {
  const FlashFamily family = flashFamily(adapterDeviceId(a));
  const bool aux = family == FlashFamily::DualBankAux;
  if (!(family == FlashFamily::DualBank && code == 0xCF) && !(aux && (code == 0xCF || code == 0x106))) return;
  if (b.full < kPepBoardConfigBytes) return;
  std::fill(b.begin(), b.end(), 0);
  table(b, kPepBoardConfigBytes, [&](Bytes t) {
    put32(t, 0, aux ? 0x444F5649u : 0x5F4C545Fu);
    t[4] = 0;  // build, subminor, minor, major
    t[5] = 0;
    t[6] = 3;
    t[7] = 1;
    put32(t, 12, kPepBoardConfigBytes / 4);
    const uint32_t ssvid = static_cast<uint32_t>(a.section.number("subvendor", 0x1D7A));
    const uint32_t ssdid = static_cast<uint32_t>(a.section.number("subsystem", 0x0400));
    put16(t, 16, ssvid);
    put16(t, 18, ssdid);
    if (aux) {
      put16(t, 0x108, ssdid);
      put16(t, 0x10A, ssvid);
    }
    put32(t, 8, 0u - wordSum(t, 0, kPepBoardConfigBytes));
  });
}

// The SerDes table of region 0x2B: its signature, version 1.2, two entries
// (8 Gb, lanes 0 and 1) and zeros up to the end of the 16 entries.
void serdesTableContents(Bytes b) {
  if (b.full < 0x90) return;
  table(b, 0x90, [&](Bytes t) {
    put32(t, 0, 0x5343465Au);
    t[4] = 2;  // minor, major
    t[5] = 1;
    put16(t, 8, 2);
    for (size_t lane = 0; lane < 2; ++lane) {
      const size_t e = 0x10 + 8 * lane;
      t[e] = 8;  // speed, lane, parameter, setting
      t[e + 1] = static_cast<uint8_t>(lane);
      put16(t, e + 2, 1);
      put32(t, e + 4, 0x14 + 2 * static_cast<uint32_t>(lane));
    }
  });
}

// The personality regions of the boards whose user may choose between Fibre
// Channel and converged personality (the 16 Gb Fibre Channel board runs as
// FC, the converged boards as CNA): the feature mask of region 0x82 lets the
// personality change, region 0xA6 holds the current one, and the board
// configuration (0x71) lets the user change it and gives each port its MAC
// addresses. Checksums are right; the rest of each region stays erased.
constexpr size_t kFeatureMaskWord = 12, kFeatureCfgSize = 256, kOrviaBoardConfigSize = 20480;

void personalityContents(const Adapter &a, uint32_t code, Bytes b) {
  const uint16_t id = adapterDeviceId(a);
  if (!idIn(id, {0x2031, 0x2831, 0x8031, 0x8831})) return;
  const bool cna = id == 0x8031 || id == 0x8831;
  if (code == 0x82 && b.full >= kFeatureMaskWord + 4) {
    table(b, kFeatureMaskWord + 4, [&](Bytes t) { put32(t, kFeatureMaskWord, 2u << 22); });
  } else if (code == 0xA6 && b.full >= kFeatureCfgSize) {
    table(b, kFeatureCfgSize, [&](Bytes t) {
      put32(t, 0, 0x47434647u);
      put32(t, 4, cna ? 1 : 0);
      put32(t, kFeatureCfgSize - 4, 0u - wordSum(t, 0, kFeatureCfgSize - 4));
    });
  } else if (code == 0x71 && b.full >= kOrviaBoardConfigSize) {
    table(b, kOrviaBoardConfigSize, [&](Bytes t) {
      t[0x40] = 0x10;  // the user may change the personality
      // Sixteen MAC slots, each address stored last octet first.
      const uint8_t bus = static_cast<uint8_t>(a.section.number("pci_bus", 0));
      for (size_t slot = 0; slot < 16; ++slot) {
        const uint8_t mac[6] = {0x00, 0x1D, 0x7A, bus, static_cast<uint8_t>(id), static_cast<uint8_t>(slot)};
        for (size_t k = 0; k < 6; ++k) t[0x400 + 8 * slot + k] = mac[5 - k];
      }
      put32(t, 0x1C, 0u - wordSum(t, 0, kOrviaBoardConfigSize));
    });
  }
}

// Default contents: 0xFF, with valid image status headers (the primary set
// active) on the dual-bank families and, in the default layouts, the
// family's configuration tables.
void defaultContents(const Adapter &a, bool defaultLayout, uint32_t code, Bytes b) {
  const uint16_t deviceId = adapterDeviceId(a);
  const FlashFamily family = flashFamily(deviceId);
  if (defaultLayout && (code == 0xBA || code == 0x10B)) boardConfigContents(deviceId, b);
  if (defaultLayout && (code == 0x13 || code == 0x107)) preloadContents(a, b);
  if (defaultLayout && code == 0x2B) serdesTableContents(b);
  if (defaultLayout && (code == 0xCF || code == 0x106)) pepBoardConfigContents(a, code, b);
  if (b.full < 16) return;
  const bool dual = family == FlashFamily::DualBank || family == FlashFamily::DualBankAux;
  const uint32_t main = family == FlashFamily::DualBankAux ? 0xFACEFADFu : 0xFACEFADEu;
  if (dual && (code == 0x95 || code == 0x96)) imageStatusHeader(b, code == 0x95, code == 0x95 ? 1 : 0, main);
  if (family == FlashFamily::DualBankAux && (code == 0x125 || code == 0x126))
    imageStatusHeader(b, code == 0x125, 0, 0xFACEFAEDu);
}

// The NVRAM defaults a default layout holds: the factory image of the first
// port after "ME" in the boot code region (0x07; 0xA2 on the converged
// families; the whole option ROM 0xFF on the oldest), the factory image of
// each port at the start of its default region on the 64 Gb family, and the
// global NVRAM signature with the status byte "EDC1 running" in region 0x18.
// A read that ends before an image is not made to build it.
constexpr size_t kNvramDefaultAreaOffset = 0x8000;

void nvramDefaultContents(const Adapter &a, uint32_t code, Bytes b) {
  if (a.ports.empty()) return;
  const FlashFamily family = flashFamily(adapterDeviceId(a));
  auto factory = [&](size_t port) {
    PortView v;
    v.adapter = &a;
    v.port = &a.ports[port];
    std::vector<uint8_t> image = defaultNvram(v);
    image.resize(portNvramSize(v));
    return image;
  };
  const bool bios = family == FlashFamily::Oldest      ? code == 0xFF
                    : family == FlashFamily::Converged ? code == 0x07 || code == 0xA2
                                                       : code == 0x07;
  if (bios && b.full >= kNvramDefaultAreaOffset + 2 + kNvramSize && b.n > kNvramDefaultAreaOffset) {
    const uint8_t mark[2] = {'M', 'E'};
    place(b, kNvramDefaultAreaOffset, mark, sizeof mark);
    if (b.n > kNvramDefaultAreaOffset + 2) {
      const std::vector<uint8_t> image = factory(0);
      place(b, kNvramDefaultAreaOffset + 2, image.data(), image.size());
    }
  }
  if (family == FlashFamily::DualBankAux && code >= 0x191 && code <= 0x197 && (code & 1)) {
    const size_t port = (code - 0x191) / 2;
    if (port < a.ports.size() && b.full >= kNvramSize && b.n > 0) {
      const std::vector<uint8_t> image = factory(port);
      place(b, 0, image.data(), image.size());
    }
  }
  if (code == 0x18 && b.full >= 16) {
    table(b, 16, [](Bytes t) {
      std::memcpy(t.data(), "VCX ", 4);
      t[8] = 0x10;
    });
  }
}

std::string blobName(const Adapter &a, uint32_t code) {
  // "region.<adapter>.<code in lower-case hex>"
  char digits[8];
  size_t n = 0;
  do {
    digits[n++] = "0123456789abcdef"[code & 15];
    code >>= 4;
  } while (code);
  std::string name;
  name.reserve(8 + a.name.size() + n);
  name += "region.";
  name += a.name;
  name += '.';
  while (n) name += digits[--n];
  return name;
}

std::mutex gReportMutex;
std::set<std::string> gReported;

void reportOnce(const std::string &message) {
  std::lock_guard<std::mutex> g(gReportMutex);
  if (gReported.insert(message).second) fprintf(stderr, "zarudevo: %s\n", message.c_str());
}

// A region file of the fleet: an absolute path, or one relative to the
// directory of the fleet file named by ZARUDEVO_FLEET.
bool readRegionFile(const std::string &name, uint32_t size, std::vector<uint8_t> &out, std::string &why) {
  std::string path = name;
  if (path.empty() || path[0] != '/') {
    const char *fleet = getenv("ZARUDEVO_FLEET");
    std::string dir = fleet && *fleet ? fleet : "";
    size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    path = dir + "/" + path;
  }
  struct stat st;
  int fd = openRegularFile(path, O_RDONLY, true, st, why);
  if (fd < 0) {
    why = path + ": " + why;
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > size) {
    close(fd);
    why = path + ": larger than the region";
    return false;
  }
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < out.size()) {
    ssize_t n = read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  out.resize(got);
  return true;
}

bool parseU32(const std::string &s, uint32_t &out) {
  if (s.empty()) return false;
  errno = 0;
  char *end = nullptr;
  bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  if (!hex && (s[0] < '0' || s[0] > '9')) return false;
  if (hex && !isxdigit(static_cast<unsigned char>(s[2]))) return false;
  unsigned long long v = strtoull(s.c_str(), &end, hex ? 16 : 10);
  if (errno || !end || *end || v > 0xFFFFFFFFull) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

std::string trimmed(const std::string &s) {
  size_t b = s.find_first_not_of(" \t");
  size_t e = s.find_last_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

}  // namespace

FlashFamily flashFamily(uint16_t id) {
  if (idIn(id, {0x2100, 0x2200, 0x2300, 0x2310, 0x2312, 0x2322, 0x6312, 0x6322})) return FlashFamily::Oldest;
  if (idIn(id, {0x2081, 0x2089, 0x2181, 0x2189, 0x2281, 0x2289, 0x2381, 0x2389, 0x2881, 0x2981, 0x2989}))
    return FlashFamily::DualBankAux;
  if (idIn(id, {0x2061, 0x2071, 0x2171, 0x2261, 0x2271, 0x2371, 0x2871, 0x2971, 0x2A61, 0x2B61}))
    return FlashFamily::DualBank;
  if (id == 0x2031 || id == 0x2831 || (id >= 0x8000 && id <= 0x8044) || id == 0x8831) return FlashFamily::Converged;
  return FlashFamily::Plain;
}

uint16_t adapterDeviceId(const Adapter &a) { return static_cast<uint16_t>(a.section.number("device", 0x2261)); }

std::vector<FlashRegion> flashLayout(const Adapter &a) {
  if (const Value *v = a.section.get("flash_layout")) {
    std::vector<FlashRegion> out;
    std::string why;
    if (parseFlashLayout(v->raw, out, why)) return out;
  }
  switch (flashFamily(adapterDeviceId(a))) {
    case FlashFamily::Oldest: return std::vector<FlashRegion>(std::begin(kOldestLayout), std::end(kOldestLayout));
    case FlashFamily::Plain:
      if (adapterDeviceId(a) == 0x2532 && a.section.number("subvendor", 0x1D7A) == 0x1D7A &&
          a.section.number("subsystem", 0x0400) == 0x0176)
        return listOf(kEdcBoardLayout, kPlainTables);
      return listOf(kPlainLayout, kPlainTables);
    case FlashFamily::Converged: return listOf(kConvergedLayout, kConvergedTables, kConvergedVpd);
    case FlashFamily::DualBank: return listOf(kDualBankLayout, kDualBankTables, kDualBankComponents);
    case FlashFamily::DualBankAux: return listOf(kDualBankAuxLayout, kDualBankAuxTables, kDualBankAuxComponents);
  }
  return {};
}

bool regionSize(const Adapter &a, uint32_t code, uint32_t &size) {
  for (const FlashRegion &r : flashLayout(a)) {
    if (r.code == code) {
      size = r.size;
      return true;
    }
  }
  return false;
}

bool readRegion(const Adapter &a, uint32_t code, uint32_t size, uint8_t *out, uint32_t n) {
  n = std::min(size, n);
  // A stored region: its first n bytes, read straight into the buffer.
  size_t stored = 0;
  if (readBlobHead(blobName(a, code), out, n, &stored)) {
    if (n > stored) std::memset(out + stored, 0xFF, n - stored);
    return true;
  }
  // The fleet's bytes are checked before any byte of `out` is written: a
  // failed read leaves the caller's buffer as it was.
  for (const auto &kv : a.section.values) {
    uint32_t c = 0;
    bool file = false;
    if (!isRegionKey(kv.first) || !regionKeyCode(kv.first, c, file) || c != code) continue;
    std::vector<uint8_t> fromFile;
    const std::vector<uint8_t> *given = &kv.second.bytes;
    std::string why;
    if (file) {
      if (!readRegionFile(kv.second.raw, size, fromFile, why)) {
        reportOnce("[adapter " + a.name + "] " + kv.first + ": " + why);
        return false;
      }
      given = &fromFile;
    } else if (given->size() > size) {
      reportOnce("[adapter " + a.name + "] " + kv.first + ": more bytes than the region holds");
      return false;
    }
    const size_t have = std::min<size_t>(given->size(), n);
    if (have) std::memcpy(out, given->data(), have);
    if (n > have) std::memset(out + have, 0xFF, n - have);
    return true;
  }
  if (n) std::memset(out, 0xFF, n);
  const Bytes b{out, n, size};
  const bool defaultLayout = a.section.get("flash_layout") == nullptr;
  defaultContents(a, defaultLayout, code, b);
  if (defaultLayout) {
    nvramDefaultContents(a, code, b);
    personalityContents(a, code, b);
  }
  return true;
}

bool fcVpdRegion(const Adapter &a, uint32_t code) {
  return (code == 0x14 || code == 0x16) && flashFamily(adapterDeviceId(a)) == FlashFamily::Converged &&
         a.section.get("flash_layout") == nullptr;
}

bool regionGiven(const Adapter &a, uint32_t code) {
  uint8_t byte = 0;
  size_t got = 0;
  if (readBlobHead(blobName(a, code), &byte, 1, &got)) return true;
  for (const auto &kv : a.section.values) {
    uint32_t c = 0;
    bool file = false;
    if (isRegionKey(kv.first) && regionKeyCode(kv.first, c, file) && c == code) return true;
  }
  return false;
}

bool readRegion(const PortView &v, uint32_t code, uint32_t size, uint8_t *out, uint32_t n) {
  if (!fcVpdRegion(*v.adapter, code) || regionGiven(*v.adapter, code)) return readRegion(*v.adapter, code, size, out, n);
  n = std::min(size, n);
  const std::vector<uint8_t> vpd = fleetVpd(v);
  const size_t have = std::min<size_t>(vpd.size(), n);
  if (have) std::memcpy(out, vpd.data(), have);
  if (n > have) std::memset(out + have, 0xFF, n - have);
  return true;
}

bool readRegion(const PortView &v, uint32_t code, uint32_t size, std::vector<uint8_t> &out) {
  out.resize(size);
  return readRegion(v, code, size, out.data(), size);
}

bool readRegion(const Adapter &a, uint32_t code, uint32_t size, std::vector<uint8_t> &out, uint32_t head) {
  out.resize(std::min(size, head));
  return readRegion(a, code, size, out.data(), static_cast<uint32_t>(out.size()));
}

bool writeRegion(const Adapter &a, uint32_t code, const std::vector<uint8_t> &data) {
  return writeRegion(a, code, data.data(), data.size());
}

bool writeRegion(const Adapter &a, uint32_t code, const uint8_t *data, size_t size) {
  return writeBlob(blobName(a, code), data, size);
}

bool parseFlashLayout(const std::string &text, std::vector<FlashRegion> &out, std::string &why) {
  out.clear();
  std::string rest = text;
  if (trimmed(rest).empty()) return true;
  while (true) {
    size_t comma = rest.find(',');
    std::string item = trimmed(rest.substr(0, comma));
    size_t colon = item.find(':');
    FlashRegion r;
    if (colon == std::string::npos || !parseU32(trimmed(item.substr(0, colon)), r.code) ||
        !parseU32(trimmed(item.substr(colon + 1)), r.size) || r.size > (64u << 20) - 4096) {
      why = "expected a comma list of '<code>:<size>' (sizes below 64 MiB)";
      return false;
    }
    for (const FlashRegion &o : out) {
      if (o.code == r.code) {
        why = "region code listed twice";
        return false;
      }
    }
    if (out.size() >= 4096) {
      why = "more than 4096 regions";
      return false;
    }
    out.push_back(r);
    if (comma == std::string::npos) break;
    rest = rest.substr(comma + 1);
  }
  return true;
}

bool regionKeyCode(const std::string &key, uint32_t &code, bool &file) {
  static const char kPrefix[] = "region.";
  if (key.compare(0, sizeof kPrefix - 1, kPrefix) != 0) return false;
  std::string rest = key.substr(sizeof kPrefix - 1);
  file = false;
  static const char kFile[] = ".file";
  if (rest.size() > sizeof kFile - 1 && rest.compare(rest.size() - (sizeof kFile - 1), sizeof kFile - 1, kFile) == 0) {
    file = true;
    rest.resize(rest.size() - (sizeof kFile - 1));
  }
  return parseU32(rest, code);
}

std::string regionCallName(const char *call, uint32_t code) {
  char buf[16];
  snprintf(buf, sizeof buf, "@0x%x", code);
  return std::string(call) + buf;
}

}  // namespace zarudevo
