#include "sjis.h"
