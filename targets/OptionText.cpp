// Decoder and encoder of the driver's option text.
//
// Masks: 64 hexadecimal digits (32 bytes) for the 256 LUNs ending at `top`;
// byte k holds LUNs top-8k down to top-8k-7, the highest in its most
// significant bit. A preferred mask's 1 means bit 6 of the LUN byte is set;
// a disabled mask's 1 means bit 7 is clear (the LUN is masked).
#include "targets/OptionText.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/HexDigits.h"

namespace fo_text {

namespace {

// The decimal number right after the first `marker` of the token; false
// when the marker is missing.
bool NumberAfter(std::string_view tok, std::string_view marker, uint32_t &value) {
  size_t p = tok.find(marker);
  if (p == std::string_view::npos) return false;
  uint64_t v = 0;
  for (size_t i = p + marker.size(); i < tok.size() && tok[i] >= '0' && tok[i] <= '9'; ++i) {
    v = v * 10 + static_cast<uint64_t>(tok[i] - '0');
    if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

bool Contains(std::string_view tok, std::string_view what) { return tok.find(what) != std::string_view::npos; }

// LUN number of bit b of mask byte k; beyond 4095 when the group passes it.
uint32_t MaskLun(uint32_t top, uint32_t k, uint32_t b) { return top - 8 * k - 7 + b; }

void ApplyMask(const uint8_t mask[32], uint8_t *lun, uint32_t top, bool preferred) {
  for (uint32_t k = 0; k < 32; ++k) {
    for (uint32_t b = 0; b < 8; ++b) {
      uint32_t n = MaskLun(top, k, b);
      if (n >= kFoLuns) continue;
      bool bit = (mask[k] >> b) & 1;
      if (preferred) {
        lun[n] = bit ? (lun[n] | kLunPreferred) : (lun[n] & ~kLunPreferred);
      } else if (bit) {
        lun[n] &= static_cast<uint8_t>(~kLunEnabled);
      }
    }
  }
}

// Builds the mask of one group; returns the number of set bits.
uint32_t BuildMask(const uint8_t *lun, uint32_t top, bool preferred, uint8_t mask[32]) {
  uint32_t count = 0;
  for (uint32_t k = 0; k < 32; ++k) {
    uint8_t byte = 0;
    for (uint32_t b = 0; b < 8; ++b) {
      uint32_t n = MaskLun(top, k, b);
      if (n >= kFoLuns) continue;
      bool bit = preferred ? (lun[n] & kLunPreferred) != 0 : (lun[n] & kLunEnabled) == 0;
      if (bit) {
        byte = static_cast<uint8_t>(byte | (1u << b));
        ++count;
      }
    }
    mask[k] = byte;
  }
  return count;
}

void AppendHex(std::string &out, const uint8_t *b, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[b[i] >> 4];
    out += kDigits[b[i] & 15];
  }
}

// Old-format LUN list: decimal numbers separated by single characters.
void ApplyList(std::string_view value, uint8_t *lun, bool preferred) {
  size_t i = 0;
  while (i < value.size()) {
    if (value[i] < '0' || value[i] > '9') {
      ++i;
      continue;
    }
    uint32_t n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
      if (n < kFoLuns) n = n * 10 + static_cast<uint32_t>(value[i] - '0');
    }
    if (n >= kFoLuns) continue;
    if (preferred) {
      lun[n] |= kLunPreferred;
    } else {
      lun[n] &= static_cast<uint8_t>(~kLunEnabled);
    }
  }
}

}  // namespace

void HexBytes(const char *text, size_t length, uint8_t *out, size_t n) {
  size_t k = 0;
  for (; k < n && 2 * k + 1 < length; ++k) {
    int hi = hbacore::HexDigitValue(text[2 * k]), lo = hbacore::HexDigitValue(text[2 * k + 1]);
    if (hi < 0 || lo < 0) break;
    out[k] = static_cast<uint8_t>(hi << 4 | lo);
  }
  for (; k < n; ++k) out[k] = 0;
}

void PrepareLuns(FoStoreSlot &slot, uint8_t value) {
  for (FoLunDataEntry &e : slot.LunData->Entry) memset(e.Lun, value, sizeof e.Lun);
}

uint32_t DecodeToken(FoStoreSlot &slot, const char *token, size_t length, uint16_t &entry, Format format) {
  std::string_view tok(token, length);
  if (!Contains(tok, "-tgt") || !Contains(tok, "-di")) return kFoNotAccessible;
  uint32_t t = 0, d = 0;
  if (!NumberAfter(tok, "-tgt-", t) || !NumberAfter(tok, "-di-", d)) return kFoNotAccessible;
  // The records hold 256 targets per slot.
  if (entry >= kFoEntries) return kFoTextRefused;
  FoPortSummaryEntry &ps = slot.PortSummary->Entry[entry];
  FoLunDataEntry &ld = slot.LunData->Entry[entry];
  ps.TargetId = ld.TargetId = static_cast<uint8_t>(t);
  ps.DeviceIndex = ld.DeviceIndex = static_cast<uint8_t>(d);

  // The value follows the key's own "=" (the old line glues "zd2xopts=" to
  // the first token).
  size_t eq = tok.find('=', tok.find("-tgt"));
  std::string_view key = tok.substr(0, eq);
  std::string_view value = eq == std::string_view::npos ? std::string_view() : tok.substr(eq + 1);
  auto needValue = [&]() { return eq != std::string_view::npos; };
  uint8_t mask[32];
  // A numbered group of 256 LUNs; in the old line the key without a number
  // takes a list of LUN numbers.
  auto group = [&](bool preferred) -> uint32_t {
    uint32_t n = 0;
    bool numbered = NumberAfter(key, preferred ? "_preferred-" : "_disabled-", n);
    if (!needValue()) return kFoNotAccessible;
    if (format == Format::OldLine && !numbered) {
      ApplyList(value, ld.Lun, preferred);
      return kFoOk;
    }
    if (static_cast<uint16_t>(n) == 0) return kFoNotAccessible;
    HexBytes(value.data(), value.size(), mask, 32);
    ApplyMask(mask, ld.Lun, static_cast<uint16_t>(n) + 255u, preferred);
    return kFoOk;
  };

  if (Contains(tok, "-node")) {
    if (!needValue()) return kFoNotAccessible;
    HexBytes(value.data(), value.size(), ld.NodeName, 8);
    memcpy(ps.NodeName, ld.NodeName, 8);
    if (slot.LunData->EntryCount < kFoEntries) slot.LunData->EntryCount++;
    if (slot.PortSummary->EntryCount < kFoEntries) slot.PortSummary->EntryCount++;
  } else if (Contains(tok, "-port")) {
    if (!needValue()) return kFoNotAccessible;
    HexBytes(value.data(), value.size(), ld.PortName, 8);
    memcpy(ps.PortName, ld.PortName, 8);
  } else if (Contains(tok, "-pid")) {
    if (!needValue()) return kFoNotAccessible;
    HexBytes(value.data(), value.size(), ps.PortId, 3);
  } else if (Contains(tok, "-preferred")) {
    if (!needValue()) return kFoNotAccessible;
    HexBytes(value.data(), value.size(), mask, 32);
    ApplyMask(mask, ld.Lun, 255, true);
  } else if (Contains(tok, "-lun_preferred")) {
    return group(true);
  } else if (Contains(tok, "-lun-disabled")) {
    if (!needValue()) return kFoNotAccessible;
    HexBytes(value.data(), value.size(), mask, 32);
    ApplyMask(mask, ld.Lun, 255, false);
  } else if (Contains(tok, "-lun_disabled")) {
    return group(false);
  } else if (Contains(tok, "-control")) {
    if (!needValue()) return kFoNotAccessible;
    HexBytes(value.data(), value.size(), &ps.Control, 1);
    entry++;
  }
  return kFoOk;
}

std::vector<std::string_view> Tokens(const char *text, size_t length) {
  std::vector<std::string_view> tokens;
  auto sep = [](char c) { return c == ' ' || c == '\\' || c == ';' || c == '\t'; };
  size_t i = 0;
  while (i < length) {
    while (i < length && sep(text[i])) ++i;
    size_t start = i;
    while (i < length && !sep(text[i])) ++i;
    if (i > start) tokens.emplace_back(text + start, i - start);
  }
  return tokens;
}

uint32_t EncodeSlots(const FoStoreSlot *table, uint32_t mode, Format format, size_t limit, std::string &out) {
  std::string text = out;
  const bool prefOffByDefault = (FoLibrarySwitches() & SD_INSTANCE_FLAG_PREF_OFF) != 0;
  char buf[96];
  uint8_t mask[32];
  for (uint32_t i = 0; i < kFoSlots; ++i) {
    const FoStoreSlot &slot = table[i];
    if (FoAllZero(slot.PortName, 8)) continue;
    if (!slot.PortSummary || !slot.LunData) return kFoGeneral;
    const uint8_t *a = slot.PortName;
    snprintf(buf, sizeof buf, "scsi-zda%u-adapter-port=", i);
    text += buf;
    AppendHex(text, a, 8);
    text += "\\;";
    const SdInstanceRecord *inst = FoInstance(i);
    for (uint32_t j = 0; j < kFoEntries && (mode == 1 || mode == 2); ++j) {
      const FoPortSummaryEntry &ps = slot.PortSummary->Entry[j];
      const FoLunDataEntry &ld = slot.LunData->Entry[j];
      const uint8_t *node = mode == 1 ? ps.NodeName : ld.NodeName;
      const uint8_t *port = mode == 1 ? ps.PortName : ld.PortName;
      unsigned di = mode == 1 ? ps.DeviceIndex : ld.DeviceIndex;
      unsigned tgt = mode == 1 ? ps.TargetId : ld.TargetId;
      if (FoAllZero(port, 8)) continue;
      int head = snprintf(buf, sizeof buf, "scsi-zda%u-tgt-%u-di-%u-", i, tgt, di);
      std::string_view prefix(buf, static_cast<size_t>(head));
      auto token = [&](const char *name, const uint8_t *bytes, size_t n) {
        text.append(prefix);
        text += name;
        text += '=';
        AppendHex(text, bytes, n);
        text += "\\;";
      };
      token("node", node, 8);
      token("port", port, 8);
      if (!FoAllZero(ps.PortId, 3)) token("pid", ps.PortId, 3);
      bool capable = inst && (format == Format::OldLine ? inst->Capability != 0 : (inst->Capability & 1) != 0);
      char name[32];
      if (capable && !(ps.Control & 0x40)) {
        for (uint32_t g = 0; g < 16; ++g) {
          uint32_t top = 256 * g + 255;
          uint32_t count = BuildMask(ld.Lun, top, true, mask);
          if (prefOffByDefault && count == 0) continue;
          if (g == 0) {
            snprintf(name, sizeof name, "preferred");
          } else {
            snprintf(name, sizeof name, "lun_preferred-%u", 256 * g);
          }
          token(name, mask, 32);
        }
      }
      for (uint32_t g = 0; g < 16; ++g) {
        uint32_t top = 256 * g + 255;
        if (BuildMask(ld.Lun, top, false, mask) == 0) continue;
        if (g == 0) {
          snprintf(name, sizeof name, "lun-disabled");
        } else {
          snprintf(name, sizeof name, "lun_disabled-%u", 256 * g);
        }
        token(name, mask, 32);
      }
      token("control", &ps.Control, 1);
      if (text.size() + 1 >= limit) return kFoTextRefused;
    }
    if (text.size() + 1 >= limit) return kFoTextRefused;
  }
  text += '\n';
  if (text.size() + 1 > limit) return kFoTextRefused;
  out.swap(text);
  return kFoOk;
}

}  // namespace fo_text

using fo_text::Format;

namespace {

// Length of a text that must end within its buffer; false when it does not.
bool BoundedLength(const char *text, size_t size, size_t &length) {
  length = strnlen(text, size);
  return length < size;
}

bool SlotHasLists(const FoStoreSlot &s) { return s.PortSummary && s.LunData; }

uint8_t PreparedLunByte() {
  return (FoLibrarySwitches() & SD_INSTANCE_FLAG_PREF_OFF) ? kLunEnabled : (kLunEnabled | kLunPreferred);
}

}  // namespace

namespace fo_text {

bool AdapterPortName(std::string_view tok, const char *key, uint8_t *out) {
  size_t at = tok.find(key);
  if (at == std::string_view::npos) return false;
  size_t eq = tok.find('=', at);
  if (eq == std::string_view::npos) return false;
  HexBytes(tok.data() + eq + 1, tok.size() - eq - 1, out, 8);
  return true;
}

uint32_t DecodeSlots(FoStoreSlot *table, const char *text, size_t length, Format format) {
  std::vector<std::string_view> tokens = Tokens(text, length);
  uint32_t status = kFoOk;
  char adapterKey[40], targetKey[40];
  for (uint32_t i = 0; i < kFoSlots; ++i) {
    FoStoreSlot &slot = table[i];
    snprintf(adapterKey, sizeof adapterKey, "scsi-zda%u-adapter-port", i);
    snprintf(targetKey, sizeof targetKey, "scsi-zda%u-tgt-", i);
    uint16_t entry = 0;
    bool found = false;
    for (std::string_view tok : tokens) {
      if (!found) {
        if (tok.find(adapterKey) == std::string_view::npos) continue;
        if (!AdapterPortName(tok, adapterKey, slot.PortName)) return kFoNotAccessible;
        slot.PortSummary->EntryCount = 0;
        slot.LunData->EntryCount = 0;
        found = true;
        continue;
      }
      if (tok.find(targetKey) == std::string_view::npos) continue;
      if (format == Format::Store && tok.find("-di") == std::string_view::npos) continue;
      status = DecodeToken(slot, tok.data(), tok.size(), entry, format);
      if (status == kFoOk) continue;
      if (format == Format::OldLine) return status;
      break;
    }
  }
  return status;
}

}  // namespace fo_text

namespace {

}  // namespace

extern "C" {

uint32_t zdapi_get_dev_data_from_token(uint32_t slot, char *token, FoStoreSlot *table, uint16_t *entry) {
  if (!token || !table || !entry || slot >= kFoSlots || !SlotHasLists(table[slot])) return kFoNotAccessible;
  return fo_text::DecodeToken(table[slot], token, strlen(token), *entry, Format::Store);
}

uint32_t zdapi_get_data_from_line(char *text, FoStoreSlot *table) {
  size_t length = 0;
  if (!text || !table || !BoundedLength(text, kFoOptionTextSize, length)) return kFoNotAccessible;
  if (text[0] >= '0' && text[0] <= '9') return kFoTextRefused;
  std::string_view all(text, length);
  if (all.find("scsi-zda") == std::string_view::npos) return kFoNotAccessible;
  uint8_t prepared = PreparedLunByte();
  for (uint32_t i = 0; i < kFoSlots; ++i) {
    if (!SlotHasLists(table[i])) return kFoGeneral;
    fo_text::PrepareLuns(table[i], prepared);
  }
  return fo_text::DecodeSlots(table, text, length, Format::Store);
}

uint32_t zdapi_get_data_from_line_for_wwpn(char *text, FoStoreSlot *table, const uint8_t *portName) {
  size_t length = 0;
  if (!text || !table || !portName || !BoundedLength(text, kFoOptionTextSize, length)) return kFoNotAccessible;
  if (text[0] >= '0' && text[0] <= '9') return kFoTextRefused;
  std::string_view all(text, length);
  if (all.find("scsi-zda") == std::string_view::npos) return kFoNotAccessible;
  FoStoreSlot &slot = table[0];
  if (!SlotHasLists(slot)) return kFoGeneral;
  fo_text::PrepareLuns(slot, PreparedLunByte());
  std::vector<std::string_view> tokens = fo_text::Tokens(text, length);
  char adapterKey[40], targetKey[40];
  for (uint32_t i = 0; i < kFoSlots; ++i) {
    snprintf(adapterKey, sizeof adapterKey, "scsi-zda%u-adapter-port", i);
    snprintf(targetKey, sizeof targetKey, "scsi-zda%u-tgt-", i);
    for (size_t k = 0; k < tokens.size(); ++k) {
      std::string_view tok = tokens[k];
      if (!fo_text::AdapterPortName(tok, adapterKey, slot.PortName)) continue;
      if (memcmp(slot.PortName, portName, 8) != 0) continue;
      slot.PortSummary->EntryCount = 0;
      slot.LunData->EntryCount = 0;
      uint16_t entry = 0;
      for (size_t m = k + 1; m < tokens.size(); ++m) {
        std::string_view t = tokens[m];
        if (t.find(targetKey) == std::string_view::npos || t.find("-di") == std::string_view::npos) continue;
        uint32_t rc = fo_text::DecodeToken(slot, t.data(), t.size(), entry, Format::Store);
        if (rc != kFoOk) return rc;
      }
      return kFoOk;
    }
  }
  return kFoOk;
}

uint32_t zdapi_set_data_to_line(FoStoreSlot *table, char *output, uint32_t mode) {
  if (!table || !output) return kFoGeneral;
  std::string text;
  text.reserve(64 * 1024);
  uint32_t rc = fo_text::EncodeSlots(table, mode, Format::Store, kFoOptionTextSize, text);
  if (rc != kFoOk) return rc;
  memcpy(output, text.c_str(), text.size() + 1);
  memset(output + text.size() + 1, 0, kFoOptionTextSize - text.size() - 1);
  return kFoOk;
}

uint32_t zdapi_put_preferred_mask(char *out, const uint8_t *lunBytes, uint32_t *length, uint32_t top) {
  uint8_t mask[32];
  uint32_t count = fo_text::BuildMask(lunBytes, top, true, mask);
  std::string hex;
  fo_text::AppendHex(hex, mask, 32);
  memcpy(out + *length, hex.c_str(), hex.size() + 1);
  *length += 64;
  return count;
}

void zdapi_put_disabled_mask(char *out, const uint8_t *lunBytes, uint32_t *length, uint32_t top) {
  uint8_t mask[32];
  fo_text::BuildMask(lunBytes, top, false, mask);
  std::string hex;
  fo_text::AppendHex(hex, mask, 32);
  memcpy(out + *length, hex.c_str(), hex.size() + 1);
  *length += 64;
}

void zdapi_get_preferred_mask(const char *value, uint8_t *lunBytes, uint32_t top) {
  uint8_t mask[32];
  fo_text::HexBytes(value, strnlen(value, 64), mask, 32);
  fo_text::ApplyMask(mask, lunBytes, top, true);
}

void zdapi_get_disabled_mask(const char *value, uint8_t *lunBytes, uint32_t top) {
  uint8_t mask[32];
  fo_text::HexBytes(value, strnlen(value, 64), mask, 32);
  fo_text::ApplyMask(mask, lunBytes, top, false);
}

void RemoveLeadingSpaces(const char *text, char *out) {
  while (*text == ' ' || *text == '\t') ++text;
  memmove(out, text, strlen(text) + 1);
}

}  // extern "C"
