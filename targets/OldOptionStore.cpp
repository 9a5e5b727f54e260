/*
 * Moves adapter data between a table of 32 slots and the text of a driver's options line. Reads
 * find the line, copy it into a zero-filled buffer of kFoOldLineSize bytes and decode it into the
 * table; updates decode first, alter the table, encode it back into the same buffer and swap the
 * line in the file. Encoding throws away the old text from "scsi-zda" on, so slots that were not
 * decoded beforehand would vanish from the line. Functions that replace the file hold a StoreLock
 * from their read to the replacement. Deletes visit each matching line of the driver, while the
 * other paths work on the first one.
 */
#include "targets/OldOptionStore.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "targets/OptionText.h"
#include "targets/PersistEntries.h"
#include "targets/StoreFiles.h"
#include "targets/StoreValidate.h"

namespace {

// Both names are handed to ReadFirst, which reports the path it read; a rewrite goes back to that
// same path.
const std::vector<const char *> kOldFiles = {"/etc/conf.modules", "/etc/modules.conf"};

// True when the value after "zd2xopts=" (9 characters, hence p + 9) begins with a digit. Such a
// line is refused by both the decoder and the line replacement, while "zd2xopts=scsi-zda" passes.
bool ZdOptsDigit(std::string_view line) {
  size_t p = line.find("zd2xopts=");
  return p != std::string_view::npos && p + 9 < line.size() && line[p + 9] >= '0' && line[p + 9] <= '9';
}

// Copies an options line into a line buffer; false when it does not fit.
bool CopyLine(std::string_view line, char *buf) {
  // The limit is exclusive to leave one byte for the terminator: kFoOldLineSize - 1 characters
  // still fit.
  if (line.size() >= kFoOldLineSize) return false;
  memcpy(buf, line.data(), line.size());
  buf[line.size()] = 0;
  return true;
}

// Rewrites the old modules file of a driver, passing every options line of
// the driver through `edit` (which may change it and sets `changed`).
// Returns the first non-zero status of `edit`, kFoGeneral when nothing
// changed, kFoNotAccessible when the file cannot be read or replaced.
uint32_t EditOptionLines(const char *driver, const std::function<uint32_t(std::string &line, bool &changed)> &edit) {
  // Taken before the read, so that no other holder of the lock can change the file between the
  // read and the replacement.
  fo_files::StoreLock store;
  if (!store.held()) return kFoNotAccessible;
  std::string path, text;
  if (fo_files::ReadFirst(kOldFiles, SIZE_MAX, path, text) != fo_files::ReadResult::Ok) return kFoNotAccessible;
  std::string out;
  out.reserve(text.size());
  bool changed = false;
  for (std::string_view line : fo_files::Lines(text)) {
    if (fo_files::OptionsMatch(line, driver) == std::string_view::npos) {
      // Lines of other drivers are copied byte for byte. No newline is added here, so each line
      // has to carry its own.
      out.append(line);
      continue;
    }
    std::string edited(line);
    uint32_t rc = edit(edited, changed);
    // Leaves before ReplaceFile, so a failing edit on a later line also drops the edits already
    // made to earlier ones.
    if (rc != kFoOk) return rc;
    out += edited;
  }
  if (!changed) return kFoGeneral;
  return fo_files::ReplaceFile(path, out, 0644) ? kFoOk : kFoNotAccessible;
}

// Decodes each options line of the driver into the table, lets `clear`
// remove entries from it (true when it removed any) and writes the line
// again; the modules file is replaced only when something was removed.
uint32_t DeleteFromLines(const char *driver, FoStoreSlot *table, uint32_t *deleted, const std::function<bool()> &clear) {
  if (!table || !deleted || !FoDriverNameValid(driver)) return kFoNotAccessible;
  bool any = false;
  uint32_t rc = EditOptionLines(driver, [&](std::string &text, bool &changed) -> uint32_t {
    std::vector<char> line(kFoOldLineSize, 0);
    // A line too long for the buffer stays in the file unchanged, and so does one that fails to
    // decode below; neither stops the work on the remaining lines.
    if (!CopyLine(text, line.data())) return kFoOk;
    uint32_t dec = zdapi_get_data_from_old_line(line.data(), table);
    // A refused line, unlike other decode failures, ends the whole delete with nothing written.
    if (dec == kFoTextRefused) return dec;
    if (dec != kFoOk) return kFoOk;
    if (clear()) any = changed = true;
    // The line is encoded again even if nothing was removed from it. That form reaches the file
    // only if some line of the driver lost an entry, since otherwise EditOptionLines returns
    // before writing.
    if (zdapi_set_data_to_old_line(line.data(), table, 1) != kFoOk) return kFoNotAccessible;
    text = line.data();
    return kFoOk;
  });
  *deleted = any ? 1 : 0;
  return rc;
}

}  // namespace

// A failed allocation does not throw but clears ok_, so users must test ok() before touching the
// lists. The slots are zeroed first and every pointer is then assigned, which lets the destructor
// free a partly built table.
FoSlotTable::FoSlotTable() {
  memset(slots_, 0, sizeof slots_);
  for (FoStoreSlot &s : slots_) {
    s.PortSummary = static_cast<FoPortSummaryList *>(calloc(1, sizeof(FoPortSummaryList)));
    s.LunData = static_cast<FoLunDataList *>(calloc(1, sizeof(FoLunDataList)));
    if (!s.PortSummary || !s.LunData) ok_ = false;
  }
}

FoSlotTable::~FoSlotTable() {
  for (FoStoreSlot &s : slots_) {
    free(s.PortSummary);
    free(s.LunData);
  }
}

extern "C" {

// Success with no matching line leaves the buffer as it was, so callers pass a zero-filled one and
// take an empty string to mean that the driver has no options line. The buffer must hold
// kFoOldLineSize bytes.
uint32_t zdapi_get_optline_from_old_file(uint32_t instance, char *line) {
  if (!line) return kFoGeneral;
  char driver[16];
  if (!FoInstanceDriverName(instance, driver)) return kFoNotAccessible;
  std::string path, text;
  if (fo_files::ReadFirst(kOldFiles, SIZE_MAX, path, text) != fo_files::ReadResult::Ok) return kFoNotAccessible;
  for (std::string_view l : fo_files::Lines(text)) {
    if (fo_files::OptionsMatch(l, driver) == std::string_view::npos) continue;
    return CopyLine(l, line) ? kFoOk : kFoNotAccessible;
  }
  return kFoOk;
}

uint32_t zdapi_get_data_from_old_line(char *line, FoStoreSlot *table) {
  if (!line || !table) return kFoGeneral;
  size_t length = strnlen(line, kFoOldLineSize);
  if (length >= kFoOldLineSize) return kFoNotAccessible;
  if (ZdOptsDigit(std::string_view(line, length))) return kFoTextRefused;
  for (uint32_t i = 0; i < kFoSlots; ++i) {
    // The caller supplies the lists of all 32 slots; a missing one ends the call before any
    // decoding.
    if (!table[i].PortSummary || !table[i].LunData) return kFoGeneral;
    fo_text::PrepareLuns(table[i], kLunEnabled | kLunPreferred);
  }
  return fo_text::DecodeSlots(table, line, length, fo_text::Format::OldLine);
}

uint32_t zdapi_get_data_from_old_persist_store(uint32_t instance, FoLunDataList *lunData,
                                               FoPortSummaryList *portSummary, const FoAdapterKey *key) {
  if (!key) return kFoGeneral;
  // Cleared before anything can fail, so a port that is not in the line gives kFoOk with zeroed
  // lists, not stale data.
  if (lunData) memset(lunData, 0, sizeof *lunData);
  if (portSummary) memset(portSummary, 0, sizeof *portSummary);
  FoSlotTable table;
  if (!table.ok()) return kFoNoMemory;
  std::vector<char> line(kFoOldLineSize, 0);
  if (zdapi_get_optline_from_old_file(instance, line.data()) != kFoOk) return kFoNotAccessible;
  if (zdapi_get_data_from_old_line(line.data(), table.slots()) != kFoOk) return kFoNotAccessible;
  for (uint32_t i = 0; i < kFoSlots; ++i) {
    const FoStoreSlot &s = table.slots()[i];
    // The port is looked up by name in all the slots, not by host number. Slots with an all-zero
    // name count as empty, and the first match wins.
    if (FoAllZero(s.PortName, 8) || memcmp(s.PortName, key->PortName, 8) != 0) continue;
    if (lunData) memcpy(lunData, s.LunData, sizeof *lunData);
    if (portSummary) memcpy(portSummary, s.PortSummary, sizeof *portSummary);
    break;
  }
  return kFoOk;
}

// Keeps the start of the line and writes the rest anew from the table. For "options drv
// zd2xopts=scsi-zda..." the kept part is "options drv zd2xopts=", and the encoded slots follow it.
// On failure the caller's line is unchanged, because the new text is built apart.
uint32_t zdapi_set_data_to_old_line(char *line, FoStoreSlot *table, uint32_t mode) {
  if (!line || !table) return kFoGeneral;
  size_t length = strnlen(line, kFoOldLineSize);
  if (length >= kFoOldLineSize) return kFoNotAccessible;
  std::string_view old(line, length);
  std::string text;
  size_t at = old.find("scsi-zda");
  if (at != std::string_view::npos) {
    text.assign(old.substr(0, at));
  } else {
    text.assign(old);
    // The newline has to go, or the encoded text would land on a line of its own.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    text += ' ';
  }
  uint32_t rc = fo_text::EncodeSlots(table, mode, fo_text::Format::OldLine, kFoOldLineSize, text);
  if (rc != kFoOk) return rc;
  memcpy(line, text.c_str(), text.size() + 1);
  // Clears what a longer earlier line left behind. The count relies on the text being shorter than
  // kFoOldLineSize.
  memset(line + text.size() + 1, 0, kFoOldLineSize - text.size() - 1);
  return kFoOk;
}

uint32_t zdapi_set_optline_to_old_file(uint32_t instance, const char *line) {
  if (!line) return kFoGeneral;
  char driver[16];
  if (!FoInstanceDriverName(instance, driver)) return kFoNotAccessible;
  size_t length = strnlen(line, kFoOldLineSize);
  if (length >= kFoOldLineSize) return kFoNotAccessible;
  fo_files::StoreLock store;
  if (!store.held()) return kFoNotAccessible;
  std::string path, text;
  if (fo_files::ReadFirst(kOldFiles, SIZE_MAX, path, text) != fo_files::ReadResult::Ok) return kFoNotAccessible;
  std::string out;
  out.reserve(text.size() + length);
  bool replaced = false;
  for (std::string_view l : fo_files::Lines(text)) {
    // Only the first matching line is replaced; later ones are copied as they stand.
    if (replaced || fo_files::OptionsMatch(l, driver) == std::string_view::npos) {
      out.append(l);
      continue;
    }
    if (ZdOptsDigit(l)) return kFoNotAccessible;
    out.append(line, length);
    replaced = true;
  }
  // The text is appended exactly as passed, so a new line must bring its own leading newline in
  // case the file does not end with one.
  if (!replaced) out.append(line, length);
  return fo_files::ReplaceFile(path, out, 0644) ? kFoOk : kFoNotAccessible;
}

uint32_t zdapi_set_data_to_old_persist_store(uint32_t instance, const FoAdapterKey *key, const FoLunDataList *lunData,
                                             const FoPortSummaryList *portSummary) {
  if (!key) return kFoGeneral;
  char driver[16];
  if (!FoInstanceDriverName(instance, driver)) return kFoNotAccessible;
  uint32_t host = FoInstance(instance)->HostNumber;
  if (host >= kFoSlots) return kFoNotAccessible;  // the line has 32 slots
  // The line is read, changed for this port and written under the store's
  // lock.
  fo_files::StoreLock store;
  if (!store.held()) return kFoNotAccessible;
  FoSlotTable table;
  if (!table.ok()) return kFoNoMemory;
  std::vector<char> line(kFoOldLineSize, 0);
  uint32_t read = zdapi_get_optline_from_old_file(instance, line.data());
  if (read == kFoNoMemory) return read;
  uint32_t decoded = zdapi_get_data_from_old_line(line.data(), table.slots());
  if (decoded == kFoTextRefused) return kFoNotAccessible;
  bool existing = read == kFoOk && line[0] != 0 && decoded == kFoOk;
  FoStoreSlot &slot = table.slots()[host];
  memcpy(slot.PortName, key->PortName, 8);
  // The closing "scsi-zda" is the marker at which zdapi_set_data_to_old_line cuts, so the encoded
  // slots come directly after "zd2xopts=".
  if (!existing) snprintf(line.data(), kFoOldLineSize, "\noptions %s ConfigRequired=1 zd2xopts=scsi-zda", driver);
  if (lunData && portSummary) {
    // Both lists: the line is made from the LUN data, as a write of the LUN
    // data alone would leave it, and the target data goes into that line;
    // only the result is written.
    memcpy(slot.LunData, lunData, sizeof *lunData);
    if (zdapi_set_data_to_old_line(line.data(), table.slots(), 2) != kFoOk) return kFoNotAccessible;
    // The table is emptied in place, keeping the list pointers, so that it then holds just what
    // the new line says.
    for (uint32_t i = 0; i < kFoSlots; ++i) {
      FoStoreSlot &s = table.slots()[i];
      memset(s.PortName, 0, sizeof s.PortName);
      memset(s.PortSummary, 0, sizeof *s.PortSummary);
      memset(s.LunData, 0, sizeof *s.LunData);
    }
    zdapi_get_data_from_old_line(line.data(), table.slots());
    // The wipe cleared this name too; it is set again so that the slot belongs to the port
    // whatever the decode put there.
    memcpy(slot.PortName, key->PortName, 8);
    lunData = nullptr;
  }
  uint32_t mode = 0;
  if (portSummary) {
    memcpy(slot.PortSummary, portSummary, sizeof *portSummary);
    // Runs over the whole table, after the new target data is in and before it is encoded.
    zdapi_validate_portsummary_data(table.slots());
    mode = 1;
  } else if (lunData) {
    memcpy(slot.LunData, lunData, sizeof *lunData);
    mode = 2;
  }
  if (zdapi_set_data_to_old_line(line.data(), table.slots(), mode) != kFoOk) return kFoNotAccessible;
  if (zdapi_set_optline_to_old_file(instance, line.data()) != kFoOk) return kFoNotAccessible;
  // Reached only once the file has been replaced; its outcome does not alter the status.
  fo_files::RunDepmod();
  return kFoOk;
}

uint32_t zdapi_get_old_persist_dev_entry_list(const char *driver, FoStoreSlot *table) {
  if (!table || !FoDriverNameValid(driver)) return kFoNotAccessible;
  std::string path, text;
  if (fo_files::ReadFirst(kOldFiles, SIZE_MAX, path, text) != fo_files::ReadResult::Ok) return kFoNotAccessible;
  for (std::string_view l : fo_files::Lines(text)) {
    if (fo_files::OptionsMatch(l, driver) == std::string_view::npos) continue;
    std::vector<char> line(kFoOldLineSize, 0);
    if (!CopyLine(l, line.data())) return kFoNotAccessible;
    return zdapi_get_data_from_old_line(line.data(), table);
  }
  // Tells a readable file without an options line for the driver apart from one that could not be
  // read.
  return kFoEndOfData;
}

uint32_t zdapi_get_old_persist_tgt_entry_list(const char *driver, FoStoreSlot *table) {
  return zdapi_get_old_persist_dev_entry_list(driver, table);
}

uint32_t zdapi_del_old_persist_dev_entry(const char *driver, FoStoreSlot *table, uint32_t *deleted,
                                         const uint8_t *portName) {
  if (!portName) return kFoNotAccessible;
  // The callback works on the same table that DeleteFromLines fills, so it sees the slots of the
  // line being handled.
  return DeleteFromLines(driver, table, deleted, [&]() { return FoClearAdapter(table, portName); });
}

uint32_t zdapi_del_old_persist_tgt_entry(const char *driver, FoStoreSlot *table, uint32_t *deleted,
                                         const uint8_t *nodeName) {
  if (!nodeName) return kFoNotAccessible;
  return DeleteFromLines(driver, table, deleted, [&]() { return FoClearTarget(table, nodeName); });
}

}  // extern "C"
