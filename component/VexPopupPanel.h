// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
//! \file
//! A container widget that pops up, children and all, as a drop-down window.
#pragma once

#include "VexPopupPanelVersion.h"
#include "vexpopuppanel_export.h"

#include <QWidget>

#include <functional>
#include <memory>

/*!
    The veto handler of a popup hide: called with the object that raises the
    event and a flag that holds \c true on entry. Set the flag to \c false to
    keep the popup. An empty function means there is no handler.
*/
using TOnBeforeHideEvent = std::function<void(QObject *Sender, bool &Accept)>;

class TRootVexPopUpPanelPrivate;
class TVexCustomPopupPanelPrivate;

/*!
    The borderless top-level window that hosts a panel for one popup.

    Created by TVexCustomPopupPanel::Popup(). It knows nothing of the panel:
    whatever asks it to go away only calls DoHide(), and the installed handler
    decides and does the hiding.

    Lifecycle: after a dismissal the host stays, hidden and empty, with its
    native window, for the same panel's next popup, which then creates no
    window. It is let go (deleteLater()) when it has waited 5 seconds, when
    three other panels of the program have been dismissed since, when the
    panel is destroyed, when the next popup needs another host (the panel
    has another parent, or DrawBorder() changed), and when the window system
    took it off the screen (a window manager's minimize); it goes with the
    panel's parent. On Wayland the host of a popup opened from inside
    another popup is not kept: each such popup has a new one.

    It is a window child of the panel's parent, as a \c QMenu(parent) is: the
    style sheets of that parent and its ancestors apply inside the popup,
    disabling any of them disables the popup's content, and a focus inside
    the popup is inside the parent for anyone who walks the parent chain (an
    item delegate keeps its editor open). Its palette and font are its own,
    as any window's. Nothing destroys it from inside one of its own handlers:
    it is let go with deleteLater(), and when the panel's old parent is
    destroyed the host destroys what it holds and itself (deferred, and taken
    off that parent first, if a request is running).

    Only the window system's close (Alt+F4, the window manager's close) is a
    hide request. A close by the program or by the application quitting
    (QCoreApplication::quit(), QApplication::closeAllWindows(), and
    QCoreApplication::exit() through \c aboutToQuit) is always accepted: the
    host hides, and whoever holds the panel takes it back without asking.

    On X11 the window is a transient tool window of its owner, kept above
    every window (also above other applications' always-on-top ones, as
    menus are) but the dialogs opened from inside it, typed as a drop-down
    menu so that a compositing manager gives it a shadow, and has no
    task-bar entry. On Wayland it is a
    grabbing popup of its owner, without a shadow.

    Screen readers see it as a dialog named after the panel's accessibleName,
    else its form's window title, else "Popup", whose one child is the panel;
    the frame is not exposed.
*/
class VEXPOPUPPANEL_EXPORT TRootVexPopUpPanel : public QWidget
{
    Q_OBJECT

public:
    /*!
        Creates the host, hidden; its native window is made as it is shown.
        \a ADrawBorder gives it a 1-pixel frame: the client area is then
        2 pixels narrower and lower than the window. \a owner is the host's
        parent widget, whose window the host is a transient of, kept above
        it; it must not be null.
    */
    TRootVexPopUpPanel(bool ADrawBorder, QWidget *owner);
    ~TRootVexPopUpPanel() override;

    /*!
        The hide request. Calls the installed handler with this host as
        Sender and \a Accept passed on; without a handler nothing happens and
        \a Accept is left as it is. The host never hides itself here. While
        the handler runs, the host's own triggers make no further request.
    */
    void DoHide(bool &Accept);

    //! Where the client area starts: the panel's place while popped up.
    QPoint clientOrigin() const { return contentsRect().topLeft(); }

    /*!
        The popup this one was opened from: the host of the window that the
        panel's home is in, or null when that is no popup.
    */
    TRootVexPopUpPanel *outerPopup() const;

    /*!
        Whether \a window belongs to this popup: it is the host, or its
        owners reach the host: for a widget's window its parent widget (a
        combo box's list, a button's menu, a dialog of a child) or, for a
        parentless one, its focus proxy (a completer's list), otherwise its
        transient parent (a popup opened from inside this one); on every
        popup, however long the window has been kept.
    */
    bool holds(const QWindow *window) const;

protected:
    //! Raises the host on top when it becomes active; never moves or sizes it.
    void FormActivate();

    /*!
        The application's focus window is now \a now. When that is a window
        of this application that does not belong to the popup (holds()), it
        is a hide request; after a refusal the host is activated again and
        the widget that had the focus in it gets it back, also when the
        window manager or a dialog moves the activation once more before it
        arrives. When a window of the popup went away (a dialog closed) the
        activation comes back to the host without a request.

        The outermost popup of a chain answers for all of it, innermost
        first: a popup opened from inside this one is asked before this one,
        and while it stays, this one stays too.
    */
    void FormDeactivate(QWindow *now);

    /*!
        Escape typed into the host itself: a hide request. Keys that a
        focused child ignores and passes up do not count, so while the panel
        or one of its children has the focus Escape does nothing.
    */
    void FormKeyPress(QKeyEvent *e);

    /*!
        This application lost activation to another one: a hide request,
        innermost popup first as in FormDeactivate(). A refusal changes
        nothing more; becoming active again does nothing.
    */
    void WMActivateApp(Qt::ApplicationState state);

    //! Activation goes to FormActivate(); the frame stays on top.
    bool event(QEvent *e) override;
    //! Every key goes to FormKeyPress().
    void keyPressEvent(QKeyEvent *e) override;
    //! A close from the window system is a hide request; any other is accepted.
    void closeEvent(QCloseEvent *e) override;
    //! Tells the window system's close from the program's.
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
    //! A dialog of the popup that had the focus hides: the activation comes
    //! back. On Wayland, a press on another window of the application.
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    friend class TRootVexPopUpPanelPrivate;
    std::unique_ptr<TRootVexPopUpPanelPrivate> const d;
};

/*!
    The popup panel: a container whose children make a composite drop-down
    menu. All the behaviour lives here; TVexPopupPanel publishes it.

    At run time the panel starts hidden, at 0,0 and 100 x 100, and takes the
    focus by Tab. Popup() moves it into a TRootVexPopUpPanel at a screen point
    (the one kept from its last popup, or a new one); a granted hide request
    makes it invisible and moves it back into the parent it came from, at 0,0
    there (its earlier position is not restored), and into the place it had
    in that parent's layout, if it had one.

    Its popup size is the size given to it (resize(), setGeometry(), a form's
    stored geometry), but never less than its own layout's minimum size. With
    no size given (a panel in a form's layout, where a form stores none) it is
    what a layout gives it, so that a form editor shows the panel at the size
    it pops up at: its size policy is fixed at its size hint, at least
    minimumSize() and at most maximumSize(). With a layout of its own that is
    the size a top-level window with that layout takes when shown: the
    layout's size hint, with the height that its wrapped texts need at that
    width; without one, 100 x 100. Popup() measures it in the host's font.
    Its colour and font always follow its present parent: the host's (Base
    colour, the application font) while popped up, its form's when at home.
    So do its children, but for those with a colour of their own (a palette
    colour for the role they paint with, or a background role of their own):
    they keep it in the popup.

    Ownership: at home the panel belongs to its parent widget. While popped up
    its QObject parent is the host; destroying the old parent then destroys
    the panel and the host too, and destroying the panel releases the host,
    also the one kept for its next popup.
    The OnBeforeHide handler may delete the panel or its form, or run a
    dialog: the host is never destroyed under its own feet.

    The program closes its popup with hide(), close() or setVisible(false):
    the panel goes home without asking OnBeforeHide, and the next Popup()
    works. It also goes home without asking when its form (the window of its
    home) is hidden, closed or minimized, when the host is closed by code and
    when the application quits. Popups opened from inside it go first.
*/
class VEXPOPUPPANEL_EXPORT TVexCustomPopupPanel : public QWidget
{
    Q_OBJECT

public:
    /*!
        Creates the panel as a hidden child of \a parent. A panel without a
        parent widget can be made, but Popup() refuses it.
    */
    explicit TVexCustomPopupPanel(QWidget *parent = nullptr);
    //! Destroyed while popped up, or with a host kept, the panel releases it.
    ~TVexCustomPopupPanel() override;

    /*!
        Pops the panel up with the host's top-left corner at the screen point
        \a P, the host's outer size being the panel's size (a resize() while
        popped up resizes the host); shows and activates the host, which gives
        the panel (or its focus proxy) the focus, and emits poppedUp().

        \a P is in global, device-independent coordinates, as
        QWidget::mapToGlobal() gives them; the host is not moved to fit the
        screen unless KeepOnScreen() is set. Its top-left device pixel is
        \a P's on the screen holding \a P (else the nearest one), and it has
        the panel's size in device-independent pixels at the scale of the
        screen it shows on: that one, or, when the popup's centre falls on a
        screen of another scale, that screen (Qt shows a window at the scale
        of the screen under its centre; where the centre falls across the
        edge at both scales, Qt moves it and it shows at the wrong size). Returns \c true once the host is
        shown: the window system activates it a little later.

        Returns \c false and changes nothing when the panel is already popped
        up, or when it has no parent widget (then it also warns, in the
        category \c vex.popuppanel, "Control '<objectName>' has no parent
        window").

        On Wayland the host is a grabbing popup of the form: \a P is honoured
        relative to the form, the compositor may flip or slide the popup at
        an output's edge, and Popup() needs the application to have had input
        (a click or a key) first: before that it warns and returns \c false.
        There a press on another window of the application is the request
        that activation moves away (granted, the press goes on to what was
        clicked), and a dismissal by the compositor is not asked.
    */
    bool Popup(const QPoint &P);

    /*!
        As Popup(\a P), with \a opener named as the widget that opened the
        popup, as a menu button opens its menu: while the popup is up, a
        press on \a opener is a hide request, and neither that press nor its
        click reaches \a opener, granted or refused: the button that opened
        the popup closes it and does not open it again. A null \a opener is
        Popup(\a P).
    */
    bool Popup(const QPoint &P, QWidget *opener);

    /*!
        Pops the panel up below \a anchor, left-aligned with it, kept on the
        screen as Qt's menus keep themselves: inside the available area of
        the screen holding the anchor's bottom-left corner, above the anchor
        when there is no room below it but room above, shifted left at the
        right edge, then up at the bottom, and never past the left or top
        edge. When \a anchor is laid out right to left, all of it mirrored:
        right-aligned with the anchor, the screen of its bottom-right corner,
        shifted right at the left edge, never past the right edge. Otherwise
        as Popup(), with \a anchor as its opener (see Popup(const QPoint &,
        QWidget *)); \c false for a null \a anchor. On Wayland the compositor
        does the keeping, at the output's edges.
    */
    bool PopupBelow(QWidget *anchor);

    /*!
        Whether Popup() keeps the popup on the screen by the same rule as
        PopupBelow(), without the flip, mirrored when the panel is laid out
        right to left: default \c false, the popup's top-left is then
        exactly the point asked for. Not stored in forms.
    */
    bool KeepOnScreen() const;
    //! Sets KeepOnScreen(); it applies from the next popup.
    void SetKeepOnScreen(bool on);

    /*!
        Whether an Escape that no child of the panel used is a hide request,
        asked like the others: default \c false, and then only an Escape
        typed into the host itself is one, which it is not while the panel or
        one of its children has the focus (the usual case). A child that uses
        the key keeps it: an open combo box list closes, and nothing else
        happens. Not stored in forms.
    */
    bool EscapeCloses() const;
    //! Sets EscapeCloses(); it applies at once.
    void SetEscapeCloses(bool on);

    //! The host of the current popup, or null when the panel is at home.
    TRootVexPopUpPanel *rootPanel() const;

    /*!
        Hiding the panel while popped up is the program's own dismissal: it
        goes home, the host is released and no OnBeforeHide is asked.
    */
    void setVisible(bool visible) override;

    /*!
        Whether the panel is being designed in a form editor: then it is
        visible at rest and paints a dashed grey "Place control here"
        placeholder under its children. Default \c false: at run time it is
        hidden at rest and paints nothing of its own. Set it once, before the
        panel is first shown and never while popped up; the Qt Designer
        plugin sets it for the panels of the form being edited.
    */
    bool designMode() const;
    //! Sets designMode(), showing or hiding the panel; nothing when unchanged.
    void setDesignMode(bool on);

Q_SIGNALS:
    /*!
        The host is shown: emitted by Popup() before it returns. The window
        system activates the host a little later, and gives the focus to the
        panel, or to its focus proxy if you set one with setFocusProxy(); to
        put the caret into a field, call setFocus() on it after Popup().
    */
    void poppedUp();

    /*!
        The panel is home, hidden, and the host is hidden: emitted once per
        popup, whatever ended it (a granted request, the program's hide(),
        the form going, the host closed, the application quitting, the popup
        it was opened from going). Not emitted when the panel is destroyed.
    */
    void dismissed();

protected:
    /*!
        Whether the host gets a 1-pixel frame. Default \c true. A change takes
        effect at the next Popup().
    */
    bool DrawBorder() const;
    //! Sets DrawBorder(); a popup already shown keeps the frame it has.
    void SetDrawBorder(bool value);

    /*!
        The component user's veto, asked before every hide with this panel as
        Sender. Default: none, so every hide request is granted.

        A hide is requested when activation moves to another window of the
        application that does not belong to the popup (dialogs and popups
        opened from inside it do), when the application loses activation to
        another one, when Escape is typed into the host itself and when the
        window system closes the host. On X11 a press on such a window asks
        as it happens, before the window manager moves the activation (one
        that comes with the pointer's move off the popup asks at that move),
        and the move asks nothing more. Setting \a Accept to \c false refuses
        that one request and the popup stays. When the activation had gone to
        another window of the application, or the handler took it itself (a
        dialog), the host is activated again and its focus widget gets the
        focus back; after a loss to another application nothing more happens.
        Closing by the program or the application is never asked. On Wayland
        the requests are a press on another window of the application and
        Escape on the host; the compositor's own dismissal is not asked, nor
        is the one Qt makes when a modal dialog opens (it closes its popups).
    */
    TOnBeforeHideEvent OnBeforeHide() const;
    //! Sets OnBeforeHide(); an empty function removes it. A running handler may replace itself.
    void SetOnBeforeHide(TOnBeforeHideEvent handler);

    /*!
        The handler installed on the host: asks OnBeforeHide, and when
        \a Accept is still \c true takes the panel home and hides and
        releases the host. It never changes \a Accept itself.
    */
    void RootHideRequest(QObject *Sender, bool &Accept);

    //! The placeholder in design mode; at run time nothing, the parent shows through.
    void paintEvent(QPaintEvent *e) override;
    //! While popped up the host follows the panel's size.
    void resizeEvent(QResizeEvent *e) override;
    //! With EscapeCloses(), an Escape that reaches the panel asks to hide.
    void keyPressEvent(QKeyEvent *e) override;
    //! The host or the home window hidden: the panel goes home.
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    friend class TVexCustomPopupPanelPrivate;
    std::unique_ptr<TVexCustomPopupPanelPrivate> const d;
};

/*!
    The popup panel as forms and Qt Designer use it: publishes DrawBorder and
    OnBeforeHide and adds no behaviour.
*/
class VEXPOPUPPANEL_EXPORT TVexPopupPanel : public TVexCustomPopupPanel
{
    Q_OBJECT
    //! See DrawBorder(): default \c true, a change applies at the next popup.
    Q_PROPERTY(bool DrawBorder READ DrawBorder WRITE SetDrawBorder)

public:
    using TVexCustomPopupPanel::TVexCustomPopupPanel;

    using TVexCustomPopupPanel::DrawBorder;
    using TVexCustomPopupPanel::SetDrawBorder;
    //! The name uic gives the setter of a DrawBorder stored in a form.
    void setDrawBorder(bool value) { SetDrawBorder(value); }
    using TVexCustomPopupPanel::OnBeforeHide;
    using TVexCustomPopupPanel::SetOnBeforeHide;
};
