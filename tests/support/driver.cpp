// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
#include "driver.h"
#include "wltools.h"
#include "xtools.h"

namespace support {

Driver &driver()
{
    // The first call settles it: a VEX_COMPOSITOR changed later has no effect.
    static const std::unique_ptr<Driver> chosen = []() -> std::unique_ptr<Driver> {
        if (xtools::onX11())
            return std::make_unique<xtools::X11>();
        if (wltools::onKWin())
            return std::make_unique<wltools::KWin>();
        if (wltools::onMutter())
            return std::make_unique<wltools::Mutter>();
        // Sway is the fallback, without a check of its own: off X11, VEX_COMPOSITOR unset or not
        // exactly "kwin" or "mutter" ends here.
        return std::make_unique<wltools::Sway>();
    }();
    return *chosen;
}

} // namespace support
