#include "shell/plugins/plugins.h"
#include "shell/shell.h"
