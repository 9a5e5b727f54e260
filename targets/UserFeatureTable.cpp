#include "targets/UserFeatureTable.h"

#include <strings.h>

#include "core/CoreLog.h"
#include "output/EngineServices.h"

namespace {

enum Row { kPO = 0, kPN = 1, kBW = 2, kBP = 3, kNO = 4, kRows = 5 };
constexpr int kConflict = 100;

int &value(int row) { return User_Feature_Entry[row].Value; }

}  // namespace

extern "C" {

UserFeatureEntry User_Feature_Entry[5] = {
    {"PO", "PersistentOnly", 1, -1}, {"PN", "PersistentPlusNew", 2, -1}, {"BW", "BindWWPN", 4, -1},
    {"BP", "BindPortID", 8, -1},     {"NO", "NewOnly", 16, -1},
};

UserFeatureEntry *InitializeFeatureTable(void) {
  for (UserFeatureEntry &row : User_Feature_Entry) row.Value = -1;
  return User_Feature_Entry;
}

int ValidateFeatureName(const char *name) {
  if (!name) return -1;
  for (int i = 0; i < kRows; ++i)
    if (!strcasecmp(name, User_Feature_Entry[i].Name) || !strcasecmp(name, User_Feature_Entry[i].Alias)) return i;
  return -1;
}

int ValidateFeatureValue(uint32_t index, uint32_t value) {
  switch (index) {
    case kPO: case kPN: return value <= 1 ? 0 : -1;
    case kBW: case kBP:
      if (value > 1) return -1;
      bNewDrvBindOpt = 1;
      return 0;
    case kNO: return value == 0 || value == 2 ? 0 : -1;
    default: return -1;
  }
}

void AddUserFeatureConfig(const char *name, uint32_t v) {
  int row = ValidateFeatureName(name);
  if (row < 0) return;
  value(row) = static_cast<int>(v);
  switch (row) {
    case kPO: if (v == 1) value(kPN) = value(kNO) = 0; break;
    case kPN: if (v == 1) value(kPO) = value(kNO) = 0; break;
    case kNO: if (v == 1) value(kPN) = value(kPO) = 0; break;
    case kBW: value(kBP) = v == 1 ? 0 : 1; break;
    case kBP: value(kBW) = v == 1 ? 0 : 1; break;
  }
}

int CheckUserFeatureConfigData(void) {
  // The rows each set row must differ from.
  static const int kAgainst[kRows][2] = {{kPN, kNO}, {kPO, kNO}, {kBP, kBP}, {kBW, kBW}, {kPN, kPO}};
  for (int i = 0; i < kRows; ++i) {
    if (value(i) < 0) continue;
    // Target presentation modes that are off do not clash: setting one mode
    // turns the other two off.
    if (value(i) == 0 && (i == kPO || i == kPN || i == kNO)) continue;
    for (int other : kAgainst[i])
      if (value(i) == value(other)) return kConflict;
  }
  return 0;
}

int RetrieveSpecificUserFeatureConfigData(const char *name) {
  int row = ValidateFeatureName(name);
  return row < 0 ? -1 : value(row);
}

void PrintUserFeatureConfigData(void) {
  for (const UserFeatureEntry &row : User_Feature_Entry)
    PADMLogMessage(CORE_MSG_DEBUG, "PrintUserFeatureConfigData: %s (%s): %d", row.Name, row.Alias, row.Value);
}

}  // extern "C"
