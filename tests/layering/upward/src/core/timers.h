#pragma once
#include <vector>
#include "level/root.h"
