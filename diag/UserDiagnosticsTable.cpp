/*
 * Holds the two settings tables with their initial values and puts one of them back to its
 * defaults on request. The choice hangs on bEchoPingTest, which kind 6 sets and nothing here
 * clears: while it is set, a call with any kind resets and returns the echo table. The other table
 * is then left untouched.
 */
#include "diag/UserDiagnosticsTable.h"

#include <cstdio>
#include <cstring>

#include "output/EngineServices.h"

namespace {

void setRow(SettingsRow &row, const char *alias, const char *name, const char *value) {
  // Clears what a longer earlier value left behind; snprintf then cuts each text to its field, so
  // an alias keeps at most two characters.
  memset(&row, 0, sizeof row);
  snprintf(row.Alias, sizeof row.Alias, "%s", alias);
  snprintf(row.Name, sizeof row.Name, "%s", name);
  snprintf(row.Value, sizeof row.Value, "%s", value);
}

}  // namespace

extern "C" {

SettingsRow UserDiagnosticsParam[6] = {
    {"DP", "DataPattern", "Random"}, {"DS", "DataSize", "8"}, {"TC", "TestCount", "10000"},
    {"TI", "TestIncrement", "1"},    {"OE", "OnError", "0"},  {"LT", "LoopbackType", "2"},
};

SettingsRow UserDiagnosticsElsEchoParam[6] = {
    {"-P", "--PayloadPattern", "RPAT"}, {"-L", "--PayloadSize", "8"}, {"-C", "--Count", "1"},
    {"-I", "--Interval", "1"},          {"-E", "--Error", "0"},       {"-T", "--Type", "6"},
};

SettingsRow *InitializeUserDiagnosticsTable(uint32_t kind) {
  if (kind == 6) bEchoPingTest = 1;
  if (bEchoPingTest) {
    SettingsRow *t = UserDiagnosticsElsEchoParam;
    setRow(t[0], "-P", "--PayloadPattern", "RPAT");
    setRow(t[1], "-L", "--PayloadSize", "8");
    setRow(t[2], "-C", "--Count", "1");
    setRow(t[3], "-I", "--Interval", "1");
    setRow(t[4], "-E", "--Error", "0");
    setRow(t[5], "-T", "--Type", "6");
    return t;
  }
  SettingsRow *t = UserDiagnosticsParam;
  bool ownType = kind == 0 || kind == 1 || kind == 3 || kind == 4 || kind == 5;
  // One digit and a terminator: kind 3 gives "3", while kind 2 or 9 gives "2".
  const char type[2] = {static_cast<char>(ownType ? '0' + kind : '2'), 0};
  setRow(t[0], "DP", "DataPattern", "Random");
  setRow(t[1], "DS", "DataSize", kind == 0 ? "512" : "8");
  // Differs from the 10000 of the static table, so the default count depends on whether this reset
  // has run.
  setRow(t[2], "TC", "TestCount", "10");
  setRow(t[3], "TI", "TestIncrement", "1");
  setRow(t[4], "OE", "OnError", "0");
  setRow(t[5], "LT", "LoopbackType", type);
  return t;
}

}  // extern "C"
