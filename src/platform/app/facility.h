#pragma once
// The facility registry lives in core, below every layer that registers with it.
#include "platform/core/facility.h"
