#include "targets/UserFeatureTable.h"

extern "C" {

UserFeatureEntry User_Feature_Entry[5] = {
    {"PO", "PersistentOnly", 1, -1}, {"PN", "PersistentPlusNew", 2, -1}, {"BW", "BindWWPN", 4, -1},
    {"BP", "BindPortID", 8, -1},     {"NO", "NewOnly", 16, -1},
};

UserFeatureEntry *InitializeFeatureTable(void) {
  for (UserFeatureEntry &row : User_Feature_Entry) row.Value = -1;
  return User_Feature_Entry;
}

}  // extern "C"
