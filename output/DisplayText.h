// Text helpers of the engine's target, LUN and link-speed displays: lines
// for the print sink, messages that become the status element in XML mode,
// and the "label: value" lines of the information blocks.
#pragma once

#include <cstdint>
#include <string>

#include "core/SdmDevice.h"

namespace hbacore {

// One line to the engine's print sink.
void EnginePrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A message: in XML mode a whole status document (status 1 and the text),
// else one line to the print sink.
void EngineMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
// "<label left-aligned in 31 columns>: <value>".
void LabelLine(const char *label, const char *format, ...) __attribute__((format(printf, 2, 3)));
// A line of n '-'.
void DashLine(size_t n);
// The menu-mode pause "\n\t\tPress <Enter> to continue: ".
void MenuPause();
// In menu mode, the pause after every `page` entries following the first
// one, unless the entry just shown (number `shown`, from 1) is the last.
void PagePause(int shown, int page, bool last);
// A port name (8 bytes) and a port id (3 bytes) as hex pairs joined by ':'.
std::string WwnText(const uint8_t *wwn);
std::string PortIdText(const uint8_t *portId);
// A fixed character field up to its first NUL (at most size characters).
std::string FieldText(const void *field, size_t size);
// A port of the local device list by its port name or instance; a
// message when there is none.
SDMDevice *PortByWwpn(const uint8_t *wwpn);
SDMDevice *PortByNumber(uint32_t instance);

}  // namespace hbacore
