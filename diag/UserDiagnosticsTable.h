// The diagnostics settings tables the engine's command line fills: the port
// diagnostics table and the ELS echo table, and their reset to the defaults
// of a test kind.
#pragma once

#include <cstdint>

extern "C" {

// One row of a settings table; values are texts (decimal numbers or
// keywords), each field zero-terminated.
struct SettingsRow {
  char Alias[3];
  char Name[20];
  char Value[20];
};
static_assert(sizeof(SettingsRow) == 43, "settings row");

// DataPattern, DataSize, TestCount, TestIncrement, OnError, LoopbackType.
extern SettingsRow UserDiagnosticsParam[6];
// PayloadPattern, PayloadSize, Count, Interval, Error, Type.
extern SettingsRow UserDiagnosticsElsEchoParam[6];

// Kind 6 (ELS echo) marks the echo test as chosen; while it is chosen the
// echo table gets its defaults, otherwise the diagnostics table gets those of
// the kind (DataSize 512 for kind 0, LoopbackType the kind for 0, 1, 3, 4 and
// 5, else 2). Returns the table it reset.
SettingsRow *InitializeUserDiagnosticsTable(uint32_t kind);
}
