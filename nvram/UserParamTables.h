// The engine's user parameter tables: pairs of a parameter name (or its
// two-letter alias) and a value given on the command line, checked and kept
// for the code that applies them. Four families: HBA parameters (NVRAM), the
// FCoE bridge, the converged adapter's MPI settings and the FCF VLAN.
// Names and aliases are compared without regard to case; refusals leave their
// message in g_ParseErrorMessage.
#pragma once

#include <cstddef>
#include <cstdint>

#include "nvram/FcfVlanOption.h"

extern "C" {

// One row of the HBA parameter, FCoE bridge and MPI tables.
struct UserParamEntry {
  char Alias[3];
  char Name[41];
  int32_t Value;  // -1 = not given
};
static_assert(sizeof(UserParamEntry) == 48, "user parameter row");
static_assert(offsetof(UserParamEntry, Value) == 44, "user parameter value");

// One row of the FCF VLAN table.
struct UserFCFParamRow {
  char Alias[4];
  char Name[28];
  int32_t Value;  // -1 = not given
};
static_assert(sizeof(UserFCFParamRow) == 36, "FCF VLAN row");

extern UserParamEntry User_NVRam_Entry[39];
extern UserParamEntry User_CarvaParam_Entry[13];
extern UserParamEntry User_MpiParam_Entry[10];
// SelectionEnable (SE), VlanId (VI) and an unused third row.
extern UserFCFParamRow UserFCFParamEntry[3];

// ---- HBA parameters ----
void InitializeParamTable(void);
// Stores the value in every row whose name or alias equals the text.
void AddUserNVRAMConfig(const char *name, int value);
int RetrieveValueFromUserNVRAMConfig(const char *name);
// Index 0 to 38, or -1 with a message ("FE" and "LD" are not supported).
int ValidateParamName(const char *name);
int ValidateParamValue(int index, uint32_t value);
// The whole check of one pair: 0, or -1 with bParseErr set. For the on/off
// parameters the value words "Enable" and "Disable" are rewritten in place to
// "1" and "0". Nothing is stored.
int ParseNVRAMParameter(const char *name, char *value);

// ---- FCoE bridge ----
void InitializeCarvaParamTable(void);
void AddUserCarvaParamConfig(const char *name, int value);
int ValidateCarvaParamName(const char *name);
int ValidateCarvaParamValue(int index, uint32_t value);

// ---- MPI ----
void InitializeNicMpiParamTable(void);
void AddUserNicMpiParamConfig(const char *name, int value);
int ValidateNicMpiParamName(const char *name);
int ValidateNicMpiParamValue(int index, uint32_t value);

// ---- FCF VLAN ----
void InitUserFcFParamConfig(void);
void AddUserFcFParamConfig(const char *name, int value);
int RetrieveValueFromUserFcFParamConfig(const char *name);
int ValidateFCFVLANParamName(const char *name);
int ValidateFCFVLANParamValue(int index, int value);
int ParseFCFVLANParameterInputs(const char *name, const char *value);
// Fills the record from the NVRAM image (selection enable bit 0 of byte 0x82,
// VLAN id at 0x86) and the user's values where given. 0 when at least one
// user value was applied, -1 when none was (or an argument is NULL).
int PopulateUserPrimFCFVLANIdConfig(const uint8_t *nvram, FCFVLANOption *option);
}
