#pragma once
// The command line lives in core, below every layer that reads its options.
#include "platform/core/options.h"
