// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// What the input clients share: the display, and the globals the compositor
// announces, bound by the client's own listener before this returns; the
// registry is the caller's to destroy.
#pragma once

#include <stdio.h>
#include <wayland-client.h>

static inline struct wl_display *connect_with_globals(const char *program, const struct wl_registry_listener *listener,
                                                      struct wl_registry **registry)
{
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "%s: cannot connect to the Wayland display\n", program);
        return NULL;
    }
    *registry = wl_display_get_registry(display);
    wl_registry_add_listener(*registry, listener, NULL);
    wl_display_roundtrip(display);
    return display;
}
