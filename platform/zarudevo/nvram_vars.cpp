#include "platform/zarudevo/nvram_vars.h"

#include <cstring>

namespace zarudevo {

namespace {

struct Row {
  uint32_t id;
  NvramVar at;
};

// Single variables of the 512-byte image.
constexpr Row kScalars[] = {
    {3, {6, 1, 0, 1}},     {6, {6, 1, 1, 1}},     {13, {6, 1, 2, 1}},    {18, {6, 1, 3, 1}},
    {48, {6, 1, 4, 1}},    {49, {6, 1, 5, 1}},    {56, {6, 1, 6, 1}},    {58, {6, 1, 7, 1}},
    {59, {7, 1, 0, 1}},    {60, {7, 1, 1, 1}},    {63, {7, 1, 2, 1}},    {64, {7, 1, 3, 1}},
    {65, {7, 1, 4, 1}},    {66, {7, 1, 5, 1}},    {67, {7, 1, 6, 1}},    {68, {7, 1, 7, 1}},
    {19, {8, 2, 0, 16}},   {17, {10, 1, 6, 1}},   {22, {11, 1, 0, 8}},   {21, {12, 2, 0, 16}},
    {97, {14, 2, 0, 16}},  {57, {16, 1, 0, 8}},   {32, {17, 1, 0, 8}},   {44, {18, 1, 0, 8}},
    {43, {19, 1, 0, 8}},   {53, {36, 2, 0, 16}},  {81, {38, 2, 0, 16}},  {82, {40, 2, 0, 16}},
    {83, {42, 2, 0, 16}},  {92, {44, 1, 0, 1}},   {93, {44, 1, 1, 1}},   {94, {44, 1, 2, 1}},
    {95, {44, 1, 3, 1}},   {96, {44, 1, 4, 1}},   {130, {44, 1, 5, 1}},  {131, {44, 1, 6, 1}},
    {132, {44, 1, 7, 1}},  {133, {45, 1, 0, 1}},  {134, {45, 1, 1, 1}},  {136, {45, 1, 2, 1}},
    {137, {45, 1, 3, 1}},  {138, {45, 1, 4, 1}},  {148, {45, 1, 5, 1}},  {185, {45, 1, 6, 1}},
    {186, {45, 1, 7, 1}},  {187, {46, 1, 0, 1}},  {141, {46, 1, 1, 3}},  {125, {48, 2, 0, 16}},
    {126, {50, 2, 0, 16}}, {135, {56, 1, 0, 8}},  {127, {504, 2, 0, 16}}, {128, {506, 2, 0, 16}},
};

// Runs of eight name bytes, each optionally followed by a 16-bit LUN.
struct Run {
  uint32_t first;   // id of name byte 0
  uint16_t offset;  // 512-byte image
  uint16_t small;   // 256-byte image
  bool lun;         // id first + 8 is the LUN after the name
};

constexpr Run kRuns[] = {
    {24, 20, 18, false},  {35, 28, 28, false},  {72, 70, 70, true},   {84, 80, 80, false},
    {98, 88, 88, true},   {107, 98, 98, true},  {116, 108, 108, true}, {149, 118, 118, true},
    {158, 260, 130, true}, {167, 270, 140, true}, {176, 280, 150, true},
};

}  // namespace

uint32_t nvramSizeOfDevice(uint16_t deviceId) {
  switch (deviceId) {
    case 0x2100: case 0x2200: case 0x2300: case 0x2310:
    case 0x2312: case 0x2322: case 0x6312: case 0x6322: return 256;
    default: return 512;
  }
}

namespace {

// Where each variable id stands in one image size, laid out at compile time
// from the runs and the single variables (a run's id before a single one).
struct VarPlaces {
  static constexpr uint32_t kIds = 256;
  NvramVar at[kIds] = {};
  bool known[kIds] = {};

  constexpr explicit VarPlaces(bool small) {
    for (const Run &r : kRuns) {
      const uint16_t base = small ? r.small : r.offset;
      for (uint32_t k = 0; k <= (r.lun ? 8u : 7u); ++k) {
        const uint32_t id = r.first + k;
        if (known[id]) continue;
        known[id] = true;
        at[id] = k < 8 ? NvramVar{static_cast<uint16_t>(base + k), 1, 0, 8}
                       : NvramVar{static_cast<uint16_t>(base + 8), 2, 0, 16};
      }
    }
    for (const Row &r : kScalars) {
      if (known[r.id]) continue;
      known[r.id] = true;
      at[r.id] = r.at;
      if (small) {
        if (r.id == 44) at[r.id].offset = 26;
        if (r.id == 43) at[r.id].offset = 27;
        if (r.id == 127) at[r.id].offset = 250;
        if (r.id == 128) at[r.id].offset = 252;
      }
    }
  }
};

constexpr VarPlaces kPlaces512(false);
constexpr VarPlaces kPlaces256(true);

}  // namespace

bool nvramVarAt(uint32_t id, uint32_t size, NvramVar &out) {
  const VarPlaces &places = size == 256 ? kPlaces256 : kPlaces512;
  if (id >= VarPlaces::kIds || !places.known[id]) return false;
  out = places.at[id];
  return true;
}

uint32_t nvramGetVar(const uint8_t *image, uint32_t size, uint32_t id) {
  NvramVar v;
  if (!image || !nvramVarAt(id, size, v) || v.offset + v.bytes > size) return 0;
  uint32_t raw = image[v.offset];
  if (v.bytes == 2) raw |= static_cast<uint32_t>(image[v.offset + 1]) << 8;
  return (raw >> v.shift) & ((1u << v.bits) - 1u);
}

bool nvramSetVar(uint8_t *image, uint32_t size, uint32_t id, uint32_t value) {
  NvramVar v;
  if (!image || !nvramVarAt(id, size, v) || v.offset + v.bytes > size) return false;
  uint32_t raw = image[v.offset];
  if (v.bytes == 2) raw |= static_cast<uint32_t>(image[v.offset + 1]) << 8;
  const uint32_t widest = (1u << v.bits) - 1u;
  if (value > widest) return false;
  const uint32_t mask = widest << v.shift;
  raw = (raw & ~mask) | (value << v.shift);
  image[v.offset] = static_cast<uint8_t>(raw);
  if (v.bytes == 2) image[v.offset + 1] = static_cast<uint8_t>(raw >> 8);
  return true;
}

void sealNvramOfSize(uint8_t *image, uint32_t size) {
  if (!image || (size != 256 && size != 512)) return;
  if (size == 256) image[255] = 0;
  else std::memset(image + 508, 0, 4);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < size; i += 4) {
    uint32_t w;
    std::memcpy(&w, image + i, 4);
    sum += w;  // the stand-in runs on little-endian hosts only
  }
  if (size == 256) {
    image[255] = static_cast<uint8_t>(sum);
    return;
  }
  uint32_t check = 0u - sum;
  for (int k = 0; k < 4; ++k) image[508 + k] = static_cast<uint8_t>(check >> (8 * k));
}

}  // namespace zarudevo
