// The switch-port beacon settings the engine's command line fills, and their
// reset.
#pragma once

extern "C" {

// One row: alias, long name and value text, each zero-terminated.
struct SwPortBeaconRow {
  char Alias[4];
  char Name[20];
  char Value[40];
};
static_assert(sizeof(SwPortBeaconRow) == 64, "switch-port beacon row");

// -BC --BeaconCmd, -FM --FlashMode, -CP --Capability, -FQ --Frequency,
// -DR --Duration.
extern SwPortBeaconRow UserSwPortBeaconParam[5];

// Rewrites all five rows with the defaults in use: beacon on, normal flash
// mode, both options, 6 blinks per 10 seconds for 20 seconds. Returns 0.
int InitializUserSwPortBeaconTable(void);
}
