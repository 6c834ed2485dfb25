#include "textfit.h"
