# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
"""Right-click the window: a panel without a frame pops up at the mouse, and
stays, whatever you click, while its check box is ticked."""
import sys

from PySide6.QtCore import Qt
from PySide6.QtWidgets import QApplication, QCheckBox, QLabel, QSlider, QWidget

from VexPopupPanel import TVexPopupPanel


class Form(QWidget):
    def __init__(self):
        super().__init__()
        self.setWindowTitle("Popup at the mouse")
        self.resize(400, 300)
        QLabel("Right-click anywhere", self)

        self.panel = TVexPopupPanel(self)
        self.panel.resize(200, 70)
        self.panel.SetDrawBorder(False)
        pin = QCheckBox("Keep open", self.panel)
        pin.move(8, 8)
        level = QSlider(Qt.Horizontal, self.panel)
        level.setGeometry(8, 40, 184, 20)
        # False keeps the popup; anything else lets it go.
        self.panel.SetOnBeforeHide(lambda sender: not pin.isChecked())

    def contextMenuEvent(self, e):
        self.panel.Popup(e.globalPos())


if __name__ == "__main__":
    app = QApplication(sys.argv)
    form = Form()
    form.show()
    sys.exit(app.exec())
