#include "flash/DualBankSteps.h"

#include <cstdio>
#include <new>

#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "flash/CardTypeList.h"
#include "flash/ImageLayoutValidation.h"
#include "flash/PldmHeader.h"

namespace hbacore {

namespace {

// The file opened and measured; NULL with the status otherwise.
FILE *OpenMeasured(const std::string &path, long *size, ImageFile *status) {
  FILE *f = CoreOpenRegularStream(path.c_str(), "rb", 0);
  if (!f) {
    *status = ImageFile::kCannotOpen;
    return nullptr;
  }
  *size = -1;
  if (fseek(f, 0, SEEK_END) == 0) *size = ftell(f);
  if (*size < 0 || *size > 0x7FFFFFFF || fseek(f, 0, SEEK_SET) != 0) {
    fclose(f);
    *status = ImageFile::kCorrupted;
    return nullptr;
  }
  *status = ImageFile::kOk;
  return f;
}

}  // namespace

ImageFile ProbeImageFile(const std::string &path) {
  long size = 0;
  ImageFile status = ImageFile::kOk;
  FILE *f = OpenMeasured(path, &size, &status);
  if (f) fclose(f);
  return status;
}

uint64_t ImageFileLimit(const std::vector<RegionEntry> &layout, bool skipPackage) {
  uint64_t total = skipPackage ? kPackageHeaderRoom : 0;
  for (const RegionEntry &r : layout) total += r.size;
  return total;
}

ImageFile ReadImageFile(const std::string &path, bool skipPackage, std::vector<uint8_t> &image, uint64_t limit) {
  long size = 0;
  ImageFile status = ImageFile::kOk;
  FILE *f = OpenMeasured(path, &size, &status);
  if (!f) return status;
  if (static_cast<uint64_t>(size) > limit) {
    fclose(f);
    PADMLogMessage(CORE_MSG_DEBUG, "ReadImageFile: %s holds %ld bytes, the flash at most %llu", path.c_str(), size,
                   static_cast<unsigned long long>(limit));
    return ImageFile::kTooLarge;
  }
  try {
    image.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc &) {
    fclose(f);
    return ImageFile::kNoMemory;
  }
  const size_t got = size ? fread(image.data(), 1, image.size(), f) : 0;
  fclose(f);
  if (got != image.size()) return ImageFile::kCorrupted;
  if (skipPackage && CoreIsPLDMFwImage(image.data(), static_cast<uint32_t>(image.size()))) {
    const uint32_t header = CoreGetPLDMFwImageHeaderSize(image.data(), static_cast<uint32_t>(image.size()));
    if (header == 0 || header >= image.size()) return ImageFile::kBadPackage;
    image.erase(image.begin(), image.begin() + header);
  }
  return ImageFile::kOk;
}

FileFailure ImageFileFailure(ImageFile result, const std::string &path, const std::string &ids) {
  switch (result) {
    case ImageFile::kCannotOpen:
      return {1, FormatText("Unable to open boot/multi-boot image file (%s)!", path.c_str()), true};
    case ImageFile::kBadPackage: return {522, "Incorrect flash image file for " + ids, false};
    case ImageFile::kTooLarge: return {kImageFileTooLarge, "Incompatible flash image (Region size mismatched)!", false};
    case ImageFile::kNoMemory: return {115, "Unable to allocate memory for read buffer!", true};
    default: return {33, FormatText("Selected file (%s) appears to be corrupted!", path.c_str()), true};
  }
}

std::string AdapterIds(uint32_t instance, const char *model, uint32_t ssdid, uint32_t ssvid) {
  return FormatText("HBA %u (%s)(ssdid=0x%x ssvid=0x%x)!", instance, model, ssdid, ssvid);
}

CheckFailure ImageCheckFailure(int status, uint32_t instance, const char *model, uint32_t ssdid, uint32_t ssvid) {
  switch (status) {
    case 450:
      return {450, FormatText("File signature or layout does not match with HBA %u ssdid=0x%x ssvid=0x%x)!", instance,
                              ssdid, ssvid)};
    case 505: return {505, "Incorrect flash image (Chip revision mismatched)!"};
    case 506: return {506, "Incompatible flash image (Unknown flash layout table version)!"};
    case 507: return {507, "Invalid flash image (Incorrect/missing flash component)!"};
    case ILT_STATUS_REGION_TOO_LONG: return {34, "Incompatible flash image (Region size mismatched)!"};
    default: return {34, "Incorrect flash image for " + AdapterIds(instance, model, ssdid, ssvid)};
  }
}

uint32_t CombineMatchingComponents(uint8_t *buffer, const uint8_t *image, int16_t cardType, const SubSystemInfo *info,
                                   uint16_t chipRevision, uint32_t imageLength, CombineOne combine) {
  const auto *table = reinterpret_cast<const ILT_Header_t *>(image);
  if (!buffer || !image || imageLength < sizeof(ILT_Header_t) || ILT_ValidateImageBounds(table, imageLength) != 0)
    return 0;
  int32_t count = 0;
  const uint16_t entries = ILT_Header_GetNumOfRegionEntries(table);
  for (uint16_t i = 0; entries > 0 && i + 1 < entries; ++i) {
    const ILT_Region_t *e = ILT_Region_GetRegionByIndex(table, i);
    if (!e) {
      count = -1;
      continue;
    }
    if (!CardTypeComapre(e->swapModeCardType, static_cast<uint16_t>(cardType)) ||
        !HwRevComapre(chipRevision, e->chipRevision))
      continue;
    const int st = combine(buffer, e, image, info, imageLength);
    if (st & 0xFF) {
      PADMLogMessage(CORE_MSG_DEBUG, "Combining region 0x%x failed (%d)", e->regionType, st);
      return static_cast<uint32_t>(st & 0xFF);
    }
    ++count;
  }
  UdpateTimeStamp(reinterpret_cast<ILT_Header_t *>(buffer), table);
  return static_cast<uint32_t>(count);
}

}  // namespace hbacore
