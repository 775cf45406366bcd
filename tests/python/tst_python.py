# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
"""The Python module in a PySide6 program, driven by real input: on X11
through XTEST (xdotool), under sway through its seat (scripts/waysession).
Every wait runs Qt's event loop from Python, as app.exec() does: without the
GIL, so that the panel calls the Python handler as it would in a program.
Usage: tst_python.py [unittest arguments]; VEX_DEMO_FORM names demo/Unit1.ui."""
import gc
import io
import json
import os
import re
import subprocess
import sys
import time
import unittest
from contextlib import redirect_stderr

from PySide6.QtCore import QEventLoop, QFile, QPoint, QTimer
from PySide6.QtUiTools import QUiLoader
from PySide6.QtWidgets import QApplication, QCheckBox, QPushButton, QWidget

import shiboken6
from VexPopupPanel import TRootVexPopUpPanel, TVexPopupPanel

here = os.path.dirname(os.path.abspath(__file__))
wayland = os.environ.get("VEX_COMPOSITOR") == "sway"


def wait_for(condition, seconds=10):
    """Runs the event loop until condition() holds; whether it did."""
    end = time.monotonic() + seconds
    loop = QEventLoop()
    timer = QTimer(interval=20)
    timer.timeout.connect(loop.quit)
    timer.start()
    while not condition():
        if time.monotonic() > end:
            return False
        loop.exec()
    return True


def wait(ms):
    QTimer.singleShot(ms, (loop := QEventLoop()).quit)
    loop.exec()


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


class X11:
    def to_global(self, widget, point):
        return widget.mapToGlobal(point)

    def click(self, at, button=1):
        run("xdotool", "mousemove", str(at.x()), str(at.y()), "click", str(button))

    def active(self):
        """0 while the window manager lists none (between two forms)."""
        found = re.search(r"0x[0-9a-f]+", run("xprop", "-root", "_NET_ACTIVE_WINDOW"))
        return int(found.group(0), 16) if found else 0

    def window_ready(self, window):
        return window.isActiveWindow() and self.active() == int(window.winId())


class Sway:
    """A Wayland window does not know where it is: sway's tree says where the
    form is, and Qt where the rest is from there."""

    def to_global(self, widget, point):
        form = widget.window()
        while form.parentWidget():  # a popup's host is a window child of the form
            form = form.parentWidget().window()
        tree = json.loads(run("swaymsg", "-t", "get_tree"))

        def find(node):
            if node.get("pid") and node.get("name") == form.windowTitle():
                return node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                if found := find(child):
                    return found

        node = find(tree)
        origin = QPoint(node["rect"]["x"] + node["window_rect"]["x"], node["rect"]["y"] + node["window_rect"]["y"])
        return origin + widget.mapToGlobal(point) - form.mapToGlobal(QPoint(0, 0))

    def click(self, at, button=1):
        """Let go a moment after the press, as a person does."""
        name = {1: "button1", 3: "button3"}[button]
        run("swaymsg", "seat", "seat0", "cursor", "set", str(at.x()), str(at.y()))
        wait(50)
        run("swaymsg", "seat", "seat0", "cursor", "press", name)
        wait(150)
        run("swaymsg", "seat", "seat0", "cursor", "release", name)

    def window_ready(self, window):
        return window.isActiveWindow()


input = Sway() if wayland else X11()


class Form(QWidget):
    """A right click pops the panel up at the mouse, as the example does."""

    def __init__(self, title):
        super().__init__()
        self.setWindowTitle(title)
        self.resize(400, 300)
        self.panel = TVexPopupPanel(self)
        self.panel.resize(200, 70)
        self.pin = QCheckBox("Keep open", self.panel)
        self.pin.move(8, 8)

    def contextMenuEvent(self, e):
        self.panel.Popup(e.globalPos())


class PanelCase(unittest.TestCase):
    def setUp(self):
        self.form = Form(f"python {self.id()}")
        self.form.show()
        self.assertTrue(wait_for(lambda: input.window_ready(self.form)), "the form never became active")
        wait(250)
        self.panel = self.form.panel
        self.popped = self.dismissed = 0
        self.panel.poppedUp.connect(self.count_popped)
        self.panel.dismissed.connect(self.count_dismissed)
        self.asked = []

    def tearDown(self):
        self.form.close()
        shiboken6.delete(self.form)
        wait(50)

    def count_popped(self):
        self.popped += 1

    def count_dismissed(self):
        self.dismissed += 1

    def popup_by_right_click(self, at=QPoint(150, 120)):
        point = input.to_global(self.form, at)
        input.click(point, 3)
        self.assertTrue(wait_for(lambda: self.panel.rootPanel() is not None), "no popup")
        self.assertTrue(wait_for(lambda: input.window_ready(self.panel.rootPanel())), "the popup never became active")
        wait(150)
        return point

    def click_form(self):
        input.click(input.to_global(self.form, QPoint(20, 250)))

    def handler(self, answer):
        def ask(sender):
            self.asked.append(sender)
            return answer() if callable(answer) else answer
        return ask


class Popups(PanelCase):
    def test_popup_at_the_point_then_hide_asks_nobody(self):
        self.panel.SetOnBeforeHide(self.handler(None))
        point = self.popup_by_right_click()
        host = self.panel.rootPanel()
        self.assertIsInstance(host, TRootVexPopUpPanel)
        self.assertIs(self.panel.parent(), host)
        if not wayland:
            self.assertEqual(host.geometry().topLeft(), point)
        self.assertEqual((self.popped, self.dismissed), (1, 0))
        self.panel.hide()
        self.assertIsNone(self.panel.rootPanel())
        self.assertIs(self.panel.parent(), self.form)
        self.assertEqual((self.popped, self.dismissed, self.asked), (1, 1, []))

    def test_a_refusal_keeps_the_popup_then_a_grant_ends_it(self):
        self.panel.SetOnBeforeHide(self.handler(lambda: False if self.form.pin.isChecked() else None))
        self.form.pin.setChecked(True)
        self.popup_by_right_click()
        host = self.panel.rootPanel()
        self.click_form()
        self.assertTrue(wait_for(lambda: self.asked), "the handler was not asked")
        self.assertEqual(self.asked, [self.panel])
        # Refused: the popup gets the activation back and stays up.
        self.assertTrue(wait_for(lambda: input.window_ready(host)), "the refused popup did not come back")
        wait(300)
        self.assertEqual((len(self.asked), self.dismissed), (1, 0))
        self.assertIs(self.panel.rootPanel(), host)
        # The refused popup still works: its check box takes a real click.
        input.click(input.to_global(self.form.pin, self.form.pin.rect().center()))
        self.assertTrue(wait_for(lambda: not self.form.pin.isChecked()), "the check box took no click")
        wait(150)
        self.click_form()
        self.assertTrue(wait_for(lambda: self.dismissed == 1), "the granted popup stayed")
        self.assertEqual(len(self.asked), 2)
        self.assertIsNone(self.panel.rootPanel())

    @unittest.skipIf(wayland, "one Wayland case")
    def test_a_raising_handler_is_reported_and_refuses_nothing(self):
        def broken(sender):
            self.asked.append(sender)
            raise RuntimeError("broken handler")

        self.panel.SetOnBeforeHide(broken)
        stderr = io.StringIO()
        with redirect_stderr(stderr):
            self.popup_by_right_click()
            self.click_form()
            self.assertTrue(wait_for(lambda: self.dismissed == 1), "the popup stayed")
        self.assertEqual(len(self.asked), 1)
        self.assertIn("RuntimeError: broken handler", stderr.getvalue())
        self.assertIn("Traceback", stderr.getvalue())
        # And the next popup is as any other.
        self.panel.SetOnBeforeHide(self.handler(False))
        self.popup_by_right_click()
        self.click_form()
        self.assertTrue(wait_for(lambda: len(self.asked) == 2))
        wait(300)
        self.assertIsNotNone(self.panel.rootPanel())

    @unittest.skipIf(wayland, "one Wayland case")
    def test_a_handler_replacing_itself_runs_to_its_end(self):
        second = self.handler(None)

        def first(sender):
            self.panel.SetOnBeforeHide(second)
            self.asked.append("first")
            return False

        self.panel.SetOnBeforeHide(first)
        base = sys.getrefcount(first)
        self.popup_by_right_click()
        self.click_form()
        self.assertTrue(wait_for(lambda: self.asked == ["first"]))
        wait(300)
        self.assertIsNotNone(self.panel.rootPanel(), "the first handler's refusal was lost")
        self.assertIs(self.panel.OnBeforeHide(), second)
        self.assertEqual(sys.getrefcount(first), base - 1, "the replaced handler is still held")
        self.click_form()
        self.assertTrue(wait_for(lambda: self.dismissed == 1))
        self.assertEqual(self.asked, ["first", self.panel])

    @unittest.skipIf(wayland, "one Wayland case")
    def test_a_hundred_popups_leave_no_objects_behind(self):
        handler = self.handler(None)
        self.panel.SetOnBeforeHide(handler)

        def rounds(n):
            for i in range(n):
                self.panel.Popup(input.to_global(self.form, QPoint(100 + i % 50, 100)))
                self.assertTrue(wait_for(lambda: self.panel.rootPanel() is not None
                                         and input.window_ready(self.panel.rootPanel())))
                self.click_form()
                self.assertTrue(wait_for(lambda: self.panel.rootPanel() is None), f"popup {i + 1} stayed")

        rounds(5)  # caches that the first popups fill
        self.asked.clear()
        gc.collect()
        objects, references = len(gc.get_objects()), sys.getrefcount(handler)
        rounds(100)
        self.asked.clear()
        gc.collect()
        self.assertEqual(sys.getrefcount(handler), references)
        # One object kept per popup would be a hundred.
        self.assertLess(len(gc.get_objects()) - objects, 50)


class Handlers(unittest.TestCase):
    """The handler's reference: held while set, released when replaced,
    cleared or the panel destroyed, whoever destroys it."""

    def test_the_panel_holds_its_handler_while_it_is_set(self):
        form = QWidget()
        panel = TVexPopupPanel(form)
        handlers = {"handler": lambda sender: None, "other": lambda sender: False, None: None}
        handler = handlers["handler"]
        base = sys.getrefcount(handler)
        for step, new, held in [("set", "handler", 1), ("set again", "handler", 1), ("replaced", "other", 0),
                                ("set back", "handler", 1), ("cleared", None, 0)]:
            with self.subTest(step):
                panel.SetOnBeforeHide(handlers[new])
                self.assertEqual(sys.getrefcount(handler) - base, held)
                self.assertIs(panel.OnBeforeHide(), handlers[new])
        with self.assertRaises(TypeError):
            panel.SetOnBeforeHide(42)
        self.assertIsNone(panel.OnBeforeHide())
        for destroyed in ["panel", "form"]:
            with self.subTest(f"the {destroyed} destroyed"):
                form = QWidget()
                panel = TVexPopupPanel(form)
                panel.SetOnBeforeHide(handler)
                self.assertEqual(sys.getrefcount(handler) - base, 1)
                shiboken6.delete(panel if destroyed == "panel" else form)
                self.assertEqual(sys.getrefcount(handler) - base, 0)


@unittest.skipIf(wayland, "one Wayland case")
class Forms(unittest.TestCase):
    """demo/Unit1.ui holds the panel: loaded by QUiLoader and by the code
    pyside6-uic makes of it, it pops up below its button."""

    form_file = os.environ.get("VEX_DEMO_FORM", os.path.join(here, "../../demo/Unit1.ui"))

    def check(self, form):
        panel = form.findChild(TVexPopupPanel, "VexPopupPanel1")
        self.assertIsInstance(panel, TVexPopupPanel)
        self.assertFalse(panel.isVisible())
        button = form.findChild(QPushButton, "Button1")
        button.clicked.connect(lambda: panel.PopupBelow(button))
        form.show()
        self.assertTrue(wait_for(lambda: input.window_ready(form)))
        wait(250)
        input.click(button.mapToGlobal(button.rect().center()))
        self.assertTrue(wait_for(lambda: panel.rootPanel() is not None), "no popup")
        host = panel.rootPanel()
        self.assertEqual(host.geometry().topLeft(), button.mapToGlobal(QPoint(0, button.height())))
        self.assertTrue(wait_for(lambda: input.window_ready(host)))
        wait(150)
        input.click(form.mapToGlobal(QPoint(form.width() - 10, 10)))
        self.assertTrue(wait_for(lambda: panel.rootPanel() is None), "the popup stayed")
        form.close()
        shiboken6.delete(form)

    def test_quiloader(self):
        loader = QUiLoader()
        loader.registerCustomWidget(TVexPopupPanel)
        file = QFile(self.form_file)
        self.assertTrue(file.open(QFile.ReadOnly))
        form = loader.load(file)
        self.assertIsNotNone(form, loader.errorString())
        self.check(form)

    def test_pyside6_uic(self):
        code = run("pyside6-uic", self.form_file)
        self.assertIn("from VexPopupPanel import TVexPopupPanel", code)
        names = {}
        exec(code, names)
        form = QWidget()
        ui = names["Ui_Form1"]()
        ui.setupUi(form)
        self.assertIsInstance(ui.VexPopupPanel1, TVexPopupPanel)
        self.check(form)


@unittest.skipIf(wayland, "one Wayland case")
class Quitting(unittest.TestCase):
    """A program that quits while its panel is popped up, in a process of its own."""

    def test_quit_while_popped_up(self):
        for how in ["quit", "close"]:
            with self.subTest(how):
                child = subprocess.run([sys.executable, os.path.join(here, "quit-while-popped-up.py"), how],
                                       capture_output=True, text=True, timeout=60)
                self.assertEqual(child.returncode, 0, child.stderr)
                self.assertEqual(child.stdout.split(), ["popped", "dismissed", "exited"],
                                 child.stderr)


def main():
    app = QApplication(sys.argv[:1])
    result = unittest.main(argv=sys.argv[:1] + sys.argv[1:], exit=False, verbosity=2).result
    del app
    sys.exit(not result.wasSuccessful())


if __name__ == "__main__":
    main()
