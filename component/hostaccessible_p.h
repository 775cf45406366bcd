// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// What a screen reader sees of the host.
#pragma once

// Makes Qt's accessibility answer for every host: a dialog named after the
// panel's accessibleName, else its form's title, else "Popup", whose one
// child is the panel. Idempotent.
void installHostAccessible();
