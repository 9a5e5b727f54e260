// The namespaces under "port" that are nodes of the command tree: each
// resolves its port word with PhysicalPortCmdsProcessor::GetPhyPortFromPortString
// and is created and deleted by the port namespace. This base gives them the
// shared node behaviour (never refusing a command) and the constructor and
// destructor traces with each class's own signature text.
#pragma once

#include <string>

#include "plugin/runtime/VerbTable.h"

class PortChildNamespace : public TableNamespace {
 public:
  using TableNamespace::TableNamespace;
};
