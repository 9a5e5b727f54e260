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
}
