#pragma once
#include "core/timers.h"
