# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
"""Pops the panel up and, while it is up, quits (quit) or has the window
manager close the form (close). Prints what happened, in order."""
import subprocess
import sys

from PySide6.QtCore import QPoint, QTimer
from PySide6.QtWidgets import QApplication, QWidget

from VexPopupPanel import TVexPopupPanel

how = sys.argv[1]
app = QApplication(sys.argv[:1])
form = QWidget()
form.setWindowTitle("quit while popped up")
form.resize(300, 200)
panel = TVexPopupPanel(form)
panel.SetOnBeforeHide(lambda sender: print("asked", flush=True))


def popped():
    print("popped", flush=True)
    if how == "quit":
        QTimer.singleShot(300, app.quit)
    else:
        QTimer.singleShot(300, lambda: subprocess.run(["wmctrl", "-i", "-c", hex(int(form.winId()))], check=True))


def check_active():
    if form.isActiveWindow():
        panel.Popup(form.mapToGlobal(QPoint(20, 20)))
    else:
        QTimer.singleShot(50, check_active)


panel.poppedUp.connect(popped)
panel.dismissed.connect(lambda: print("dismissed", flush=True))
form.show()
check_active()
app.exec()
print("exited", flush=True)
