// Shared node behaviour of the port namespace's children.
#include "plugin/port/PortChildNamespace.h"

#include "plugin/runtime/VexoTimer.h"

// Keeps destructorText in the object because the destructor takes no arguments and needs it for
// its own timer; constructorText serves at once, for a timer that lasts to the end of this body.
PortChildNamespace::PortChildNamespace(MultipleCmdsProcessor *owner, const std::string &name,
                                       const std::string &optionWord, const std::string &description, int usageId,
                                       uint32_t flags, const char *constructorText, const char *destructorText)
    : MultipleCmdsProcessor(owner, name, optionWord, description, false, usageId, flags),
      m_destructorText(destructorText) {
  FunctionTimer timer(constructorText);
}

PortChildNamespace::~PortChildNamespace() { FunctionTimer timer(m_destructorText); }
