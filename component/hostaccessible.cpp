// SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
// SPDX-License-Identifier: BSD-3-Clause
#include "hostaccessible_p.h"

#include "VexPopupPanel.h"
#include "popupframe_p.h"

#include <QAccessibleWidget>
#include <QWindow>

#if QT_CONFIG(accessibility)
namespace {
// A screen reader announces a window as it is activated, by its role and
// name; a plain unnamed widget it passed over in silence. To a screen reader
// the host is what a dialog is, a window of ordinary controls over its form,
// and the frame is only drawing.
class HostAccessible : public QAccessibleWidget
{
public:
    explicit HostAccessible(QWidget *host)
        : QAccessibleWidget(host, QAccessible::Dialog)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        // The panel's name, else its form's title (an outer popup has none).
        const auto *panel = widget()->findChild<TVexCustomPopupPanel *>(QString(), Qt::FindDirectChildrenOnly);
        if (panel && !panel->accessibleName().isEmpty())
            return panel->accessibleName();
        for (const QWindow *w = widget()->windowHandle()->transientParent(); w; w = w->transientParent())
            if (!w->title().isEmpty())
                return w->title();
        return TVexCustomPopupPanel::tr("Popup");
    }

    int childCount() const override { return int(controls().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> c = controls();
        return index >= 0 && index < c.size() ? QAccessible::queryAccessibleInterface(c.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(controls().indexOf(child->object())) : -1;
    }

private:
    QList<QWidget *> controls() const
    {
        QList<QWidget *> found;
        for (QObject *o : widget()->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow() && !dynamic_cast<PopupFrame *>(w))
                found << w;
        return found;
    }
};

QAccessibleInterface *hostAccessible(const QString &className, QObject *object)
{
    return className == QLatin1String("TRootVexPopUpPanel") ? new HostAccessible(static_cast<QWidget *>(object))
                                                            : nullptr;
}
} // namespace
#endif

void installHostAccessible()
{
#if QT_CONFIG(accessibility)
    static const bool installed = (QAccessible::installFactory(hostAccessible), true);
    Q_UNUSED(installed);
#endif
}
