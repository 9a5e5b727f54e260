// The namespaces under "port" that are nodes of the command tree: each
// resolves its port word with PhysicalPortCmdsProcessor::GetPhyPortFromPortString
// and is created and deleted by the port namespace. This base gives them the
// shared node behaviour (never refusing a command) and the constructor and
// destructor traces with each class's own signature text.
#pragma once

#include <string>

#include "plugin/runtime/CmdProcessor.h"

class PortChildNamespace : public MultipleCmdsProcessor {
 public:
  PortChildNamespace(MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
                     const std::string &description, int usageId, uint32_t flags, const char *constructorText,
                     const char *destructorText);
  ~PortChildNamespace() override;

  CmdStatus Initialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Uninitialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Check(CmdWords &) override { return CMD_SUCCESS; }

 private:
  const char *m_destructorText;
};
