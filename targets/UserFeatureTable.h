// The user's wishes for the driver's five persistent-binding features.
#pragma once

#include <cstdint>

extern "C" {

// One row: alias, name, the driver feature id and the value (-1 = not set).
struct UserFeatureEntry {
  char Alias[3];
  char Name[41];
  int32_t Mask;
  int32_t Value;
};
static_assert(sizeof(UserFeatureEntry) == 52, "feature table row");

// PO PersistentOnly (1), PN PersistentPlusNew (2), BW BindWWPN (4),
// BP BindPortID (8), NO NewOnly (16).
extern UserFeatureEntry User_Feature_Entry[5];

// Marks every row as not set; returns the table.
UserFeatureEntry *InitializeFeatureTable(void);
// The row whose name or alias equals name (any case), -1 when none.
int ValidateFeatureName(const char *name);
// 0 when the row takes the value, else -1; an accepted bind value sets
// bNewDrvBindOpt.
int ValidateFeatureValue(uint32_t index, uint32_t value);
// Stores the value in the named row and clears the features it excludes.
void AddUserFeatureConfig(const char *name, uint32_t value);
// 100 when two set values conflict, else 0.
int CheckUserFeatureConfigData(void);
int RetrieveSpecificUserFeatureConfigData(const char *name);
void PrintUserFeatureConfigData(void);
}
