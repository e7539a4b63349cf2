#include "app/theme_placeholder.h"
