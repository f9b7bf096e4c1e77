#pragma once

// The logger interface lives beside the socket client, which implements it.
#include "sdk/server/ILogger.h"
