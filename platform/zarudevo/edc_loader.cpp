// The simulated EDC chip: versions A (offset 0x01) and B (offset 0x37) read
// with option 0xC000, the 3 status bytes at offset 0 with option 0x8000,
// and the boot loader. Its progress is kept in the port key `edc_loader`
// (0 running firmware, 1-2 entry bytes seen, 3 in the boot loader, 4
// erased and taking records, 5 validated), the records taken in
// `edc_records`.
#include "platform/zarudevo/edc_loader.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/zarudevo/zarudevo.h"

namespace zarudevo {

namespace {

constexpr uint32_t kEntryOffset = 0x7F;
constexpr uint32_t kVersionAOffset = 0x01;
constexpr uint32_t kVersionBOffset = 0x37;
constexpr uint32_t kRecordSize = 68;
const uint8_t kEntry[3] = {0xAA, 0x55, 0x12};
constexpr uint8_t kErase = 0x03, kValidate = 0x04, kStart = 0x05;

std::vector<uint8_t> bytesOf(const PortView &v, const char *key, std::vector<uint8_t> fallback) {
  const Value *set = v.get(key);
  return set ? set->bytes : fallback;
}

// A boot-loader record: 0x06, the address, 64 data bytes, the sum of bytes 1-66.
bool wellFormedRecord(const uint8_t *r) {
  uint8_t sum = 0;
  for (uint32_t i = 1; i < kRecordSize - 1; ++i) sum = static_cast<uint8_t>(sum + r[i]);
  return r[0] == 0x06 && sum == r[kRecordSize - 1];
}

}  // namespace

bool isEdcAccess(uint16_t address, uint32_t option) {
  return (address == SD_I2C_SFP_A0 || address == SD_I2C_SFP_A2) &&
         (option == kEdcVersionOption || option == kEdcEntryOption || option == kEdcDataOption ||
          option == kEdcCommandOption);
}

uint32_t edcRead(const PortView &v, uint8_t *buffer, uint32_t length, uint32_t offset, uint32_t option) {
  std::vector<uint8_t> value;
  if (option == kEdcVersionOption && offset == kVersionAOffset && length == 2)
    value = bytesOf(v, "edc_version_a", {0x01, 0x05});
  else if (option == kEdcVersionOption && offset == kVersionBOffset && length == 2)
    value = bytesOf(v, "edc_version_b", {0x01, 0x04});
  else if (option == kEdcDataOption && offset == 0 && length == 3)
    value = bytesOf(v, "edc_status", {0, 0, 0});
  else
    return SD_STATUS_INVALID_PARAMETER;
  value.resize(length, 0);
  std::memcpy(buffer, value.data(), length);
  return SD_STATUS_OK;
}

uint32_t edcWrite(Section &port, const PortView &v, const uint8_t *buffer, uint32_t length, uint32_t offset,
                  uint32_t option, bool &changed) {
  const uint64_t stage = v.number("edc_loader", 0);
  uint64_t next = stage, records = v.number("edc_records", 0);
  const bool oneByte = length == 1 && offset == (option == kEdcEntryOption ? kEntryOffset : 0);
  if (option == kEdcEntryOption && oneByte && stage < 3 && buffer[0] == kEntry[stage]) {
    next = stage + 1;
  } else if (option == kEdcCommandOption && oneByte && stage == 3 && buffer[0] == kErase) {
    next = 4;
    records = 0;
  } else if (option == kEdcDataOption && stage == 4 && offset == 0 && length == kRecordSize &&
             wellFormedRecord(buffer)) {
    ++records;
  } else if (option == kEdcCommandOption && oneByte && stage == 4 && records > 0 && buffer[0] == kValidate) {
    next = 5;
  } else if (option == kEdcCommandOption && oneByte && stage == 5 && buffer[0] == kStart) {
    next = 0;
  } else {
    return SD_STATUS_INVALID_PARAMETER;  // out of order: the chip ignores it
  }
  if (!setValue(port, "edc_loader", std::to_string(next)) || !setValue(port, "edc_records", std::to_string(records)))
    return SD_STATUS_GENERAL_FAILURE;
  changed = true;
  return SD_STATUS_OK;
}

}  // namespace zarudevo
