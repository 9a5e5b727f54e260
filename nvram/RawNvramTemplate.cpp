// Raw application of OEM NVRAM templates to the 2 Gb and 4 Gb generations.
#include "nvram/RawNvramTemplate.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/ChipFamily.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/SdmDevice.h"
#include "nvram/NvramDataFile.h"
#include "nvram/NvramVarAccess.h"

namespace {

// Enable flags in the order: hard loop ID enable, descending loop ID
// search, execution throttle, retry count, adapter hard loop ID, FC tape,
// FC confirm, 50-ohm termination, LED mode, target reset, port down retry
// count, maximum LUNs per target, link down timeout.
const int32_t kEnable23[13] = {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1};
const int32_t kEnable5[13] = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1};
const int32_t kEnableOther[13] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1};
const int32_t kEnableAll[13] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// A fixed position: where the field must begin (256- and 512-byte images),
// and either a copied field (mask 0) or up to two decisive bits, each with
// its enable flag.
struct Position {
  uint32_t at256, at512;
  uint8_t mask, mask2;
  int flag, flag2;
};
const Position k2Gb[] = {
    {8, 8, 0x01, 0, 0, -1},     {9, 45, 0x04, 0, 1, -1},   {14, 14, 0, 0, 2, -1},   {16, 16, 0, 0, 3, -1},
    {26, 26, 0, 0, 4, -1},      {39, 39, 0x10, 0x20, 5, 6}, {43, 43, 0x40, 0x20, 7, 8}, {71, 71, 0, 0, 9, -1},
    {82, 340, 0, 0, 10, -1},    {84, 336, 0, 0, 11, -1},   {111, 342, 0, 0, 12, -1},
};
const Position k4Gb[] = {
    {14, 14, 0, 0, 2, -1}, {9, 45, 0x04, 0, 1, -1}, {84, 336, 0, 0, 11, -1}, {82, 340, 0, 0, 10, -1},
    {111, 342, 0, 0, 12, -1},
};

struct Walk {
  SDMDevice *device;
  uint8_t *image;
  uint32_t size;
  int32_t force;
  bool older;  // the 2 Gb generation
  const int32_t *enable;
  uint32_t ssvid = 0, ssdid = 0;
  uint32_t offset = 0;
  uint8_t pending = 0;
  int pendingBits = 0;
  bool mark = false;
  int64_t serialAt = -1, serialBits = 0;
  int64_t checksumAt = -1;

  void SetBit(uint32_t at, uint8_t mask, bool on) {
    if (at >= size) return;
    image[at] = static_cast<uint8_t>(on ? image[at] | mask : image[at] & ~mask);
  }

  // The bit rule at a position; complete: the whole bytes the field fills.
  void ApplyBits(const Position &p, uint32_t at, const uint8_t *bytes, int complete) {
    const bool first = enable[p.flag] != 0;
    const bool second = p.mask2 && enable[p.flag2] != 0;
    if (complete == 0) {
      if ((first && bytes[0] & p.mask) || (!first && second && bytes[0] & p.mask2)) mark = true;
      return;
    }
    bool consumed = false;
    if (first) {
      SetBit(at, p.mask, (bytes[0] & p.mask) || mark);
      consumed = true;
    }
    if (second) SetBit(at, p.mask2, (bytes[0] & p.mask2) || (!consumed && mark));
    mark = false;
    offset += static_cast<uint32_t>(complete);
  }

  int32_t Number(char *line, const hbacore::NvramFieldLine &f) {
    const int n = getDataNumBufSize(line, f.width, pending, pendingBits);
    if (n < 0) return NVRAM_FILE_INVALID_DATA;
    uint8_t bytes[8] = {0};
    getDataNum(bytes);
    const int used = getDataNumBufUsed();
    const int complete = used ? n - 1 : n;
    pending = used ? bytes[n - 1] : 0;
    pendingBits = used;
    if (f.type & (NVRAM_FIELD_SUBSYS_VENDOR | NVRAM_FIELD_SUBSYS_DEVICE)) {
      const uint32_t value = static_cast<uint32_t>(bytes[0] | bytes[1] << 8);
      const uint32_t mine = f.type & NVRAM_FIELD_SUBSYS_VENDOR ? ssvid : ssdid;
      if (value != mine) {
        PADMLogMessage(CORE_MSG_DEBUG, "raw template: subsystem id 0x%04x, adapter 0x%04x", value, mine);
        if (!force) return NVRAM_FILE_WRONG_ADAPTER;
      }
      offset += static_cast<uint32_t>(complete);
      return 0;
    }
    const Position *table = older ? k2Gb : k4Gb;
    const size_t count = older ? sizeof k2Gb / sizeof k2Gb[0] : sizeof k4Gb / sizeof k4Gb[0];
    for (size_t i = 0; i < count; ++i) {
      const Position &p = table[i];
      const uint32_t at = size == 256 ? p.at256 : p.at512;
      // A position none of whose parameters is enabled only advances.
      if (at != offset || !(enable[p.flag] || (p.mask2 && enable[p.flag2]))) continue;
      if (p.mask) {
        ApplyBits(p, at, bytes, complete);
      } else {
        // Only bytes inside the image are taken over.
        for (int k = 0; k < complete; ++k)
          if (at + static_cast<uint32_t>(k) < size) image[at + k] = bytes[k];
        offset += static_cast<uint32_t>(complete);
      }
      return 0;
    }
    offset += static_cast<uint32_t>(complete);
    return 0;
  }

  int32_t Line(char *line, size_t length) {
    hbacore::NvramFieldLine f;
    if (hbacore::ParseNvramLine(line, length, f) != 0) return NVRAM_FILE_INVALID_DATA;
    if (f.type & NVRAM_FIELD_COMMENT || !(f.type & (NVRAM_FIELD_STRING | NVRAM_FIELD_NUMBER))) return 0;
    if (f.type & NVRAM_FIELD_STRING) {
      offset += static_cast<uint32_t>(f.width);
    } else if (int32_t st = Number(line, f)) {
      return st;
    }
    if (f.type & NVRAM_FIELD_SERIAL) {
      if (serialAt < 0) serialAt = static_cast<int64_t>(offset) - 1;
      serialBits += f.width;
    } else if (f.type & NVRAM_FIELD_CHECKSUM) {
      checksumAt = static_cast<int64_t>(offset) - 1;
    }
    return 0;
  }

  int32_t Serial(const char *serialText, int32_t programSerial) {
    if (older && serialBits % 8 != 0) return NVRAM_FILE_INVALID_DATA;
    const int64_t count = serialBits / 8;
    int64_t at = serialAt;
    if (count > 3) {
      if (at < 0 || at + count > size) return NVRAM_FILE_INVALID_DATA;
      memset(image + at, 0, static_cast<size_t>(count - 3));
      at += count - 3;
    }
    if (!programSerial) return 0;
    if (at < 0 || at + 3 > size) return NVRAM_FILE_INVALID_DATA;
    char text[7];
    if (int32_t st = hbacore::SerialText(device, serialText, text)) return st;
    uint32_t value = 0;
    if (int32_t st = NvramSerialValueOfText(text, &value)) return st;
    NvramPackSerial(value, NOVRAMProgOptionTable[NOVRAM_OPT_DATECODE].value,
                    NOVRAMProgOptionTable[NOVRAM_OPT_MULTIPORT].value, image + at);
    return 0;
  }

  // The checksum bytes, computed with the old ones cleared so that the
  // stored image checks.
  void Checksum() {
    if (checksumAt < 0 || checksumAt >= size) return;
    const uint32_t end = static_cast<uint32_t>(checksumAt);
    const uint32_t width = size == 256 ? 1 : 4;
    if (end + 1 < width) return;
    memset(image + end + 1 - width, 0, width);
    uint32_t sum = 0;
    if (older) {
      for (uint32_t i = 0; i < size; ++i) sum += image[i];
    } else {
      for (uint32_t i = 0; i + 4 <= size; i += 4)
        sum += image[i] | image[i + 1] << 8 | image[i + 2] << 16 | static_cast<uint32_t>(image[i + 3]) << 24;
    }
    if (width == 1) {
      image[end] = static_cast<uint8_t>(sum);
      return;
    }
    const uint32_t word = 0u - sum;
    for (uint32_t k = 0; k < 4; ++k) image[end - 3 + k] = static_cast<uint8_t>(word >> (8 * k));
  }
};

int32_t Apply(bool older, SDMDevice *device, const char *path, const char *serialText, uint8_t *image,
              int32_t imageSize, int32_t programSerial, int32_t force) {
  if (!device) return NVRAM_FILE_NO_DEVICE;
  Walk w{device, image, 0, force, older, older ? hbacore::RawTemplateEnableTable(CoreGetVCXType(device)) : kEnableAll};
  w.ssdid = nvramvar::Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemDeviceId);
  w.ssvid = nvramvar::Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemVendorId);
  if (!image || (imageSize != 256 && imageSize != 512) || !path) return NVRAM_FILE_OPEN_FAILED;
  w.size = static_cast<uint32_t>(imageSize);
  FILE *f = CoreOpenRegularStream(path, "r", 0);
  if (!f) return NVRAM_FILE_OPEN_FAILED;
  int32_t st = hbacore::CheckFile(f, w.size);
  char line[512];
  size_t length = 0;
  const hbacore::LineForm form = hbacore::NvramLines(sizeof line);
  while (st == 0 && hbacore::ReadTextLine(f, form, line, nullptr, &length) == hbacore::LineRead::kLine)
    st = w.Line(line, length);
  if (st == 0 && ferror(f)) st = NVRAM_FILE_READ_ERROR;
  fclose(f);
  if (st == 0) st = w.Serial(serialText, programSerial);
  if (st == 0) w.Checksum();
  if (st == 0 && w.offset != w.size) st = NVRAM_FILE_SIZE_MISMATCH;
  PADMLogMessage(CORE_MSG_DEBUG, "raw template %s returns %d", path, static_cast<int>(st));
  return st;
}

}  // namespace

namespace hbacore {

const int32_t *RawTemplateEnableTable(int32_t vcx) {
  if (CoreFamilyHas(vcx, kTraitRawEnableTable23)) return kEnable23;
  if (CoreFamilyHas(vcx, kTraitRawEnableTable5)) return kEnable5;
  return kEnableOther;
}

}  // namespace hbacore

extern "C" {

int32_t updateRawNvramTemplateBufferFor4GbHBA(SDMDevice *device, const char *templatePath, const char *serialText,
                                              uint8_t *image, int32_t imageSize, int32_t programSerial,
                                              int32_t force) {
  return Apply(false, device, templatePath, serialText, image, imageSize, programSerial, force);
}

int32_t updateRawNvramTemplateBufferFor2GbHBA(SDMDevice *device, const char *templatePath, const char *serialText,
                                              uint8_t *image, int32_t imageSize, int32_t programSerial,
                                              int32_t force) {
  return Apply(true, device, templatePath, serialText, image, imageSize, programSerial, force);
}

}  // extern "C"
