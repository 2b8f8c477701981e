#include "app/AppLinks.h"

// A window opens another module's window through the program's links, as in the program.
static const bool appLinksInstalled = (AppLinks::installOnce(), true);
