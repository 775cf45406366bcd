// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
// Real input for KWin: pointer moves, buttons and keys through KWin's
// org_kde_kwin_fake_input, which KWin offers only to a program that a .desktop
// file lists with X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input (see
// scripts/waysession). Each command is done once KWin has taken it.
// Usage: kwin-input COMMAND... with COMMAND one of
//   move X Y       the pointer to X,Y in the compositor's layout
//   press N        release N: mouse button N (1 left, 2 middle, 3 right); KWin 6
//                  takes a release only from the connection that pressed, and
//                  releases a press when its connection ends
//   tap X Y        a finger down and up at X,Y, as one touch
//   key NAME       press and release the key of an XKB keysym name (Escape, Return...)
//   type TEXT      the keys that type TEXT on a US layout
//   hold           stays connected until killed: KWin's seat has a pointer and
//                  a keyboard only while some input device exists
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "client.h"

#include "fake-input-client-protocol.h"

static struct org_kde_kwin_fake_input *input;
static struct xkb_keymap *keymap;

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    (void)data;
    if (!strcmp(interface, org_kde_kwin_fake_input_interface.name) && version >= 4)
        input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static void key(uint32_t linux_code, int pressed)
{
    org_kde_kwin_fake_input_keyboard_key(input, linux_code,
                                         pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
}

// Types a keysym: its key on the US layout, with Shift for the second level.
static int type_keysym(xkb_keysym_t sym)
{
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
        for (xkb_level_index_t level = 0; level < 2; ++level) {
            const xkb_keysym_t *syms;
            if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms) != 1 || syms[0] != sym)
                continue;
            if (level)
                key(KEY_LEFTSHIFT, 1);
            key(code - 8, 1); // XKB keycodes are evdev's plus 8
            key(code - 8, 0);
            if (level)
                key(KEY_LEFTSHIFT, 0);
            return 0;
        }
    }
    return -1;
}

static const uint32_t buttons[] = {0, BTN_LEFT, BTN_MIDDLE, BTN_RIGHT};

// Does one command; how many arguments it took, or -1.
static int command(const char *name, char **args, int count)
{
    if (!strcmp(name, "move") && count >= 2) {
        org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_int(atoi(args[0])),
                                                        wl_fixed_from_int(atoi(args[1])));
        return 2;
    }
    if ((!strcmp(name, "press") || !strcmp(name, "release")) && count >= 1) {
        const int n = atoi(args[0]);
        if (n < 1 || n > 3)
            return -1;
        org_kde_kwin_fake_input_button(
            input, buttons[n], name[0] == 'p' ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        return 1;
    }
    if (!strcmp(name, "tap") && count >= 2) {
        org_kde_kwin_fake_input_touch_down(input, 0, wl_fixed_from_int(atoi(args[0])), wl_fixed_from_int(atoi(args[1])));
        org_kde_kwin_fake_input_touch_frame(input);
        org_kde_kwin_fake_input_touch_up(input, 0);
        org_kde_kwin_fake_input_touch_frame(input);
        return 2;
    }
    if (!strcmp(name, "key") && count >= 1)
        return type_keysym(xkb_keysym_from_name(args[0], XKB_KEYSYM_NO_FLAGS)) ? -1 : 1;
    if (!strcmp(name, "type") && count >= 1) {
        for (const char *c = args[0]; *c; ++c)
            if (type_keysym(xkb_utf32_to_keysym((unsigned char)*c)))
                return -1;
        return 1;
    }
    return -1;
}

int main(int argc, char *argv[])
{
    struct wl_registry *registry;
    struct wl_display *display = connect_with_globals("kwin-input", &registry_listener, &registry);
    if (!display)
        return 1;
    if (!input) {
        fprintf(stderr, "kwin-input: KWin does not offer org_kde_kwin_fake_input (version 4) to this program\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(input, "kwin-input", "test input");
    struct xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    struct xkb_rule_names names = {.layout = "us"};
    keymap = xkb_keymap_new_from_names(context, &names, 0);

    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "hold")) {
            wl_display_roundtrip(display);
            printf("holding\n");
            fflush(stdout);
            while (wl_display_dispatch(display) != -1)
                ;
            fprintf(stderr, "kwin-input: lost the Wayland display\n");
            return 1;
        }
        const int took = command(argv[i], argv + i + 1, argc - i - 1);
        if (took < 0) {
            fprintf(stderr, "kwin-input: cannot do \"%s\"\n", argv[i]);
            return 2;
        }
        i += took;
        // Done once KWin has it: the next command, or another program's, comes after.
        wl_display_roundtrip(display);
    }
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    org_kde_kwin_fake_input_destroy(input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
