/*
 * Two parts that work together. applyProgramStyle sets the Fusion style and a style sheet keyed on
 * a dynamic "role" property. restyleBars sets that property on bar widgets it finds by name, so
 * that the sheet's role rules match them. It sees only the widgets that exist when it is called.
 */
#include "style.h"

#include <QApplication>
#include <QFrame>
#include <QStyle>
#include <QWidget>

namespace vk {

void restyleBars(QWidget *root)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // root itself is checked as well, and first.
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        // A missing or non-numeric "tag" converts to 0, so only a set non-zero tag skips the
        // widget.
        if (w->property("tag").toInt() != 0)
            continue;
        const QString name = w->objectName();
        QString role;
        // contains matches any name that holds the text, such as "panNavBarTop"; a name that holds
        // both texts becomes a navbar.
        if (name.contains(QLatin1String("panNavBar")))
            role = QStringLiteral("navbar");
        else if (name.contains(QLatin1String("panAppBar")))
            role = QStringLiteral("appbar");
        if (role.isEmpty())
            continue;
        w->setProperty("role", role);
        // A plain QWidget paints a style-sheet background only with this attribute.
        w->setAttribute(Qt::WA_StyledBackground, true);
        // Changing a dynamic property does not make the sheet's selectors match again by
        // themselves; unpolish then polish applies the new role.
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
}

void applyProgramStyle(QApplication &app)
{
    // The bar rules select QFrame, so they take effect only on named bars that are QFrames. Roles
    // other than navbar and appbar match only widgets whose role property is set some other way.
    app.setStyle(QStringLiteral("Fusion"));
    app.setStyleSheet(QStringLiteral(R"(
        QFrame[role="navbar"] { background: #ffffff; border-bottom: 1px solid #c8d0da; }
        QFrame[role="appbar"] { background: palette(button); border-top: 1px solid #c8d0da; }
        QFrame[role="navbar"] QPushButton, QFrame[role="appbar"] QPushButton {
            padding: 4px 14px; border: 1px solid #b5bfcc; border-radius: 3px; background: #f6f8fa; }
        QFrame[role="navbar"] QPushButton:hover, QFrame[role="appbar"] QPushButton:hover { background: #e4ecf5; }
        QFrame[role="navbar"] QPushButton:focus, QFrame[role="appbar"] QPushButton:focus { border-color: #3874c8; }
        QLabel[role="pagetitle"] { font-size: 15pt; font-weight: 600; color: #1d3f6e; }
        QLabel[role="apptitle"] { font-size: 13pt; font-weight: 600; color: #1d3f6e; }
        QLabel[role="explanation"] { color: #34495e; }
        QPushButton[role="menubutton"] { text-align: left; padding: 6px 12px; min-width: 190px; font-weight: 600; }
        QLabel[role="undefined"] { color: #b03a2e; font-weight: 600; }
        QLabel[role="link"] { color: #1f5fbf; text-decoration: underline; }
        QFrame[role="hintpanel"] { background: #fffbe6; border: 1px solid #e0c97f; }
    )"));
}

} // namespace vk
