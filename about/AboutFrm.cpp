#include "AboutFrm.h"
