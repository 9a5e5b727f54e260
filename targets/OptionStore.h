// The new-format driver option store: "/etc/<driver>.conf" with its backup,
// and the marks on the driver's options line in the modules file.
#pragma once

#include <cstdint>

extern "C" {
// Reads "/etc/<driver>.conf" into text (kFoOptionTextSize bytes).
uint32_t zdapi_get_opt_from_file(const char *driver, char *text);
// Writes the text as "/etc/<driver>.conf", keeping the previous one as
// "/etc/<driver>.conf.bak".
uint32_t zdapi_save_line_to_file(const char *driver, const char *text);
// Brings "/etc/<driver>.conf.bak" back as "/etc/<driver>.conf".
void zdapi_restore_config_file(const char *driver);
// *found = 1 when an old modules file has an options line of the driver
// with "zd2xopts=".
uint32_t zdapi_read_old_conf_file(const char *driver, uint8_t *found);
// Marks the driver's options line in the modules file ("ConfigRequired=1",
// "zd2xuseextopts=1" in the older files).
uint32_t zdapi_update_old_conf_file(const char *driver, uint32_t instance);
// Runs argv[0] (an absolute path) with the arguments that follow, without a
// shell and with a fixed environment; its exit status, 0xFFFFFFFF when it
// cannot be started or waited for.
uint32_t q_system(const char *const *argv);
}
