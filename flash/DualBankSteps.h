// Steps the dual-bank update flows share: reading the image file (a PLDM
// package header dropped), the result and text of a failed image check,
// and the walk that combines the image's components for the adapter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flash/FlashComponentsVersion.h"
#include "flash/FlashRegion.h"
#include "flash/ImageLayoutTable.h"

namespace hbacore {

enum class ImageFile { kOk, kCannotOpen, kCorrupted, kBadPackage, kTooLarge, kNoMemory };

// Whether the file opens as a regular file and can be measured (kOk,
// kCannotOpen, kCorrupted); nothing is read.
ImageFile ProbeImageFile(const std::string &path);
// The largest image file the adapter's flash layout holds: all its regions,
// and room for a firmware update package header in front where one is
// dropped.
constexpr uint64_t kPackageHeaderRoom = 0xFFFF;
uint64_t ImageFileLimit(const std::vector<RegionEntry> &layout, bool skipPackage);
// The whole file into image; with a firmware update package the image is
// what follows its header (a header size not inside the file: kBadPackage).
// A file larger than limit is refused (kTooLarge) before anything is read.
ImageFile ReadImageFile(const std::string &path, bool skipPackage, std::vector<uint8_t> &image, uint64_t limit);
// The status of the update flows for an image file larger than the flash:
// not an image for this adapter.
constexpr uint32_t kImageFileTooLarge = 30;
// The flow's result and text for a file that could not be probed or read
// (not kOk); entry: a failure of the entry steps (their console or XML
// report), else one of the image checks. ids is AdapterIds' text.
struct FileFailure {
  uint32_t status;
  std::string text;
  bool entry;
};
FileFailure ImageFileFailure(ImageFile result, const std::string &path, const std::string &ids);

// The flow's result and message for a failed image check: the layout table
// statuses 450, 505, 506, 507, -4 (region too long, 34) and any other (34).
struct CheckFailure {
  uint32_t status;
  std::string text;
};
CheckFailure ImageCheckFailure(int status, uint32_t instance, const char *model, uint32_t ssdid, uint32_t ssvid);
// "HBA %u (%s)(ssdid=0x%x ssvid=0x%x)!" of the adapter texts.
std::string AdapterIds(uint32_t instance, const char *model, uint32_t ssdid, uint32_t ssvid);

// Combines every region entry of the card type and chip revision with
// combine (0 done, else a negative code): the count combined or the low
// byte of the first failure; then the table with a fresh timestamp.
using CombineOne = int (*)(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image,
                           const SubSystemInfo *info, uint32_t imageLength);
uint32_t CombineMatchingComponents(uint8_t *buffer, const uint8_t *image, int16_t cardType, const SubSystemInfo *info,
                                   uint16_t chipRevision, uint32_t imageLength, CombineOne combine);

}  // namespace hbacore
