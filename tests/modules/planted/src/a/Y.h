#pragma once

#include "b/Z.h"
