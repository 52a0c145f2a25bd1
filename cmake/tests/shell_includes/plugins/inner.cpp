#include "shell/plugins/inner.h"
