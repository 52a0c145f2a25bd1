#pragma once
#include "shell/plugins/inner.h"
