// clang-format off
#include <gtest/gtest.h>
  #  include "plugins/inner.h"
