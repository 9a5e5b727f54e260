// The status texts of a namespace: its own rows, the shared texts of the
// statuses it names, "Failed, Unknown" for the rest.
#include <gtest/gtest.h>

#include <string>

#include "plugin/port/PortDiagCommon.h"
#include "plugin/runtime/CmdStatus.h"
#include "plugin/target/TargetResult.h"

namespace {

TEST(StatusText, OwnRowsSharedTextsAndUnknown) {
  const StatusTexts table = {{CMD_SUCCESS, CMD_INVALID_PARAM, CMD_MAINTENANCE_MODE},
                             {{CMD_READ_FAILED, "Failed, Own read"}, {CMD_MAINTENANCE_MODE, "Failed, Own mode"}}};
  const struct {
    CmdStatus status;
    std::string text;
  } cases[] = {
      {CMD_SUCCESS, "Success"},
      {CMD_INVALID_PARAM, "Failed, Invalid parameter"},
      {CMD_READ_FAILED, "Failed, Own read"},
      // A row of its own wins over the shared text.
      {CMD_MAINTENANCE_MODE, "Failed, Own mode"},
      // Shared, but not named by this namespace.
      {CMD_HOST_NOT_FOUND, "Failed, Unknown"},
      {999, "Failed, Unknown"},
  };
  for (const auto &c : cases) EXPECT_EQ(LookupStatusText(table, c.status), c.text) << c.status;
}

// Every status a table names for its shared text has one.
TEST(StatusText, SharedStatusesHaveASharedText) {
  const StatusTexts *tables[] = {&kAdapterStatusTexts, &kAdapterInfoStatusTexts, &kAdapterPersonalityStatusTexts,
                                 &kAdapterFlashInfoStatusTexts, &kTargetInfoStatusTexts,
                                 &portdiag::kRemoteTestStatusTexts};
  for (const StatusTexts *table : tables)
    for (CmdStatus status : table->shared) EXPECT_STRNE(LookupStatusText(*table, status), "Failed, Unknown") << status;
}

}  // namespace
