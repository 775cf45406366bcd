# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# cmake -DQHP=index.qhp -DQCH=out.qch -DQHELPGENERATOR=... -P qthelp.cmake
# Doxygen's Qt Help project gives each keyword an id with an anchor after the
# name (TVexPopupPanel_, TVexPopupPanel::Popup_a1b2...); Qt Creator's F1 asks
# for the symbol's name itself. The ids lose the anchor, then the .qch is made.
file(READ "${QHP}" project)
string(REGEX REPLACE " id=\"([^\"]*)_[^\"_]*\"" " id=\"\\1\"" project "${project}")
file(WRITE "${QHP}" "${project}")
execute_process(COMMAND "${QHELPGENERATOR}" "${QHP}" -o "${QCH}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
