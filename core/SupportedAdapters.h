// The supported-adapter list "adapters_adapter_provider.properties" of the
// installation's data folder, its enciphered form, and how its verdicts are
// applied to the adapter list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"

struct SubSystemIDEntry {
  char SSDID[20];
  char SSVID[20];
  char VCX[10];
  char Desc[128];
  char Supported[10];
  char Field6[10];
  char Field7[10];
  SubSystemIDEntry *next;
};

extern "C" {

SubSystemIDEntry *CreateNewSubSystemID(void);
SubSystemIDEntry *AddSubSystemToSubSystemList(SubSystemIDEntry **head, const char *ssdid, const char *ssvid,
                                              const char *vcx, const char *desc, const char *supported,
                                              const char *field6, const char *field7);
SubSystemIDEntry *FindSubSystemInSubSystemList(SubSystemIDEntry *list, uint16_t ssdid, uint16_t ssvid);
void PrintSubSystemIDList(const SubSystemIDEntry *list);
int CountSubSystemID(const SubSystemIDEntry *list);
void DeleteSubSystemIDList(SubSystemIDEntry **head);
SubSystemIDEntry *BuildSubSystemListFromFile(const char *path);
SubSystemIDEntry *BuildSubSystemListFromEncryptedFile(const char *path, const uint8_t *key, uint32_t keyLength);
int PopulateSubSystemData(SubSystemIDEntry *record, const char *line, uint32_t size);
int CoreCheckConfigFile(const char *path);

int BuildAdapterEntryList(SDMDevice *chain);
int isAdapterSupported(const SDMDevice *record, uint16_t *chipRevision);
int DetectSupportedAdapter(void);

void ConvertByteArrayToEncodedString(char *out, const uint8_t *data, uint32_t length);
void ConvertEncodedStringToByteArray(uint8_t *out, const char *text);
int CoreEncryptHexBuffer(char *out, const char *text);
int CoreDecryptHexBuffer(char *out, const char *hexText, uint32_t hexLength);

}  // extern "C"

namespace hbacore {
// Splits one line of the list into its fields the way the reader does
// (comma runs are one separator, nothing trimmed, at most seven fields, a
// line takes part only with more than three commas in its first 255
// characters). Returns the number of fields, or 0 when the line takes no
// part. Every field is bounded by the line's length.
int SplitSupportedAdapterLine(const char *line, size_t length, char fields[7][129]);
// The key of the hexadecimal cipher helpers: the setting
// "node.hba.adapters.hexkey" of the engine's preference file, else the
// built-in default. Returns its length (at most 56 bytes).
uint32_t HexHelperKey(uint8_t *key, uint32_t size);
}  // namespace hbacore
