// The asset table generated from dist/ at build time.
#pragma once

#include "config/frontend_assets.h"

namespace quorvel::config {

FrontendAssets embedded_frontend_assets();

}  // namespace quorvel::config
