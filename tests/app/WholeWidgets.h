#pragma once

// Checks that a bar or panel shows its buttons and figures whole: a widget drawn narrower than
// it asks for is cut, and a text that gives way must say so with an ellipsis.

#include "app/widgets/ElidedLabel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace bw::testing {

inline QRect boxIn(const QWidget *widget, const QWidget *container)
{
    return {widget->mapTo(container, QPoint(0, 0)), widget->size()};
}

// A shown button or label: at least as wide and as tall as it asks, and inside the container's
// rectangle. An elided text: whole, or ending in "…".
inline void expectWhole(const QWidget *w, const QWidget *container, const std::string &where)
{
    const std::string name = where + " " + w->metaObject()->className() + " " + w->objectName().toStdString();
    ASSERT_TRUE(w->isVisibleTo(container)) << name;
    if (const auto *elided = qobject_cast<const ElidedLabel *>(w)) {
        const QString shown = elided->shownText();
        EXPECT_TRUE(shown == elided->text() || shown.endsWith(u'…')) << name << ": " << shown.toStdString();
    } else {
        const int height = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name;
        if (!w->hasHeightForWidth())
            EXPECT_GE(w->width(), w->sizeHint().width()) << name;
        EXPECT_GE(w->height(), height) << name;
    }
    EXPECT_TRUE(container->rect().contains(boxIn(w, container))) << name;
}

// expectWhole() for every shown button, label and elided text inside the container.
inline void expectNothingCut(const QWidget *container, const std::string &where)
{
    for (const QWidget *w : container->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(container) || w->size().isEmpty())
            continue;
        if (qobject_cast<const ElidedLabel *>(w) || qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLabel *>(w))
            expectWhole(w, container, where);
    }
}

// The container's direct children that are shown do not overlap.
inline void expectNoOverlap(const QWidget *container, const std::string &where)
{
    QList<const QWidget *> shown;
    for (const QWidget *w : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisibleTo(container) && !w->size().isEmpty())
            shown << w;
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << where << " " << shown[i]->objectName().toStdString() << " / " << shown[j]->objectName().toStdString();
    }
}

} // namespace bw::testing
