#include "a/Y.h"
#include "b/Z.h"
