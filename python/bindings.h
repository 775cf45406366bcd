// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// What shiboken6 reads to make the VexPopupPanel module.
#pragma once

#include <VexPopupPanel.h>
