#include "shell/plugins/inner.h"
#include "shell/shell.h"
