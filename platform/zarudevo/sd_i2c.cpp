// The devices behind a port's I2C interface, chosen by address and option:
// the board's VPD EEPROM (2048 bytes, kept per adapter) and its one-byte
// status register (the adapter's board_eeprom_status key), and with option
// 0 the transceiver module's pages A0h and A2h (256 bytes each, read only).
// Every other address or option is a device the simulated adapter does not
// have.
#include <cstring>
#include <string>

#include "platform/zarudevo/board_data.h"
#include "platform/zarudevo/edc_loader.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/sfp_module.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

enum class I2cDevice { None, BoardEeprom, EepromStatus, SfpPage, Edc };

I2cDevice pick(uint16_t address, uint32_t option) {
  if (address == SD_I2C_BOARD_EEPROM && (option == SD_I2C_BOARD_OPTION || option == SD_I2C_BLADE_OPTION))
    return I2cDevice::BoardEeprom;
  if (address == SD_I2C_EEPROM_STATUS && option == SD_I2C_EEPROM_STATUS_OPTION) return I2cDevice::EepromStatus;
  if ((address == SD_I2C_SFP_A0 || address == SD_I2C_SFP_A2) && option == 0) return I2cDevice::SfpPage;
  if (isEdcAccess(address, option)) return I2cDevice::Edc;
  return I2cDevice::None;
}

bool inEeprom(uint32_t offset, uint32_t length) {
  return length > 0 && offset <= SD_BOARD_EEPROM_SIZE && length <= SD_BOARD_EEPROM_SIZE - offset;
}

// The status register is read at offset 0 and written at offset 1.
constexpr uint32_t kStatusReadOffset = 0;
constexpr uint32_t kStatusWriteOffset = 1;

}  // namespace

extern "C" uint32_t SDReadSFPData(uint32_t handle, uint32_t /*port*/, uint16_t address, uint8_t *buffer,
                                  uint32_t length, uint32_t offset, uint32_t option, uint16_t *aux) {
  if (!buffer) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDReadSFPData", [&](const PortView &v) {
    if (aux) *aux = 0;
    switch (pick(address, option)) {
      case I2cDevice::BoardEeprom: {
        if (!inEeprom(offset, length)) return SD_STATUS_INVALID_PARAMETER;
        std::vector<uint8_t> image = readBoardEeprom(*v.adapter);
        std::memcpy(buffer, image.data() + offset, length);
        return SD_STATUS_OK;
      }
      case I2cDevice::EepromStatus:
        if (offset != kStatusReadOffset || length != 1) return SD_STATUS_INVALID_PARAMETER;
        buffer[0] = static_cast<uint8_t>(v.adapter->section.number("board_eeprom_status", 0));
        return SD_STATUS_OK;
      case I2cDevice::SfpPage: {
        if (length == 0 || offset > SD_SFP_PAGE_SIZE || length > SD_SFP_PAGE_SIZE - offset)
          return SD_STATUS_INVALID_PARAMETER;
        std::vector<uint8_t> image;
        sfpModuleImage(v, image);
        const size_t page = address == SD_I2C_SFP_A2 ? SD_SFP_PAGE_SIZE : 0;
        std::memcpy(buffer, image.data() + page + offset, length);
        return SD_STATUS_OK;
      }
      case I2cDevice::Edc: return edcRead(v, buffer, length, offset, option);
      case I2cDevice::None: break;
    }
    return SD_STATUS_NOT_SUPPORTED;
  });
}

extern "C" uint32_t SDWriteSFPData(uint32_t handle, uint32_t /*port*/, uint16_t address, const uint8_t *buffer,
                                   uint32_t length, uint32_t offset, uint32_t option, uint16_t *aux) {
  if (!buffer) return SD_STATUS_INVALID_PARAMETER;
  return runPortCallWrite(handle, "SDWriteSFPData", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    if (aux) *aux = 0;
    Adapter &adapter = fleet.adapters[ref.adapter];
    switch (pick(address, option)) {
      case I2cDevice::BoardEeprom: {
        if (!inEeprom(offset, length)) return SD_STATUS_INVALID_PARAMETER;
        std::vector<uint8_t> image = readBoardEeprom(adapter);
        std::memcpy(image.data() + offset, buffer, length);
        return writeBoardEeprom(adapter, image) ? SD_STATUS_OK : SD_STATUS_GENERAL_FAILURE;
      }
      case I2cDevice::EepromStatus:
        if (offset != kStatusWriteOffset || length != 1) return SD_STATUS_INVALID_PARAMETER;
        if (!setValue(adapter.section, "board_eeprom_status", std::to_string(buffer[0])))
          return SD_STATUS_GENERAL_FAILURE;
        changed = true;
        return SD_STATUS_OK;
      case I2cDevice::Edc: {
        Port &port = adapter.ports[ref.port];
        const uint32_t status =
            edcWrite(port.section, viewPort(fleet, ref), buffer, length, offset, option, changed);
        if (changed) port.implicit = false;
        return status;
      }
      case I2cDevice::SfpPage:
      case I2cDevice::None: break;
    }
    return SD_STATUS_NOT_SUPPORTED;
  });
}
