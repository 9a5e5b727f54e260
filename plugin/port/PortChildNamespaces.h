// The port namespace's children whose verbs belong to their own namespaces:
// the port configuration
// namespaces (hbaparams, bbcr, fec, bootconfig, bootconfigext, beacon); the
// congestion and diagnostic namespaces (scmstats to rwbuffer).
#pragma once

#include "plugin/port/PortChildNamespace.h"


