#include "NameOrder.h"

#include <QCollator>
#include <QLocale>

namespace bw::NameOrder {

namespace {

QCollator makeCollator()
{
    QLocale locale;
    // The C locale has no collation rules, and QCollator ignores numeric mode there.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    return collator;
}

} // namespace

int compare(const QString &a, const QString &b)
{
    // QCollator is not safe to share between threads; one per thread, made on first use.
    thread_local const QCollator collator = makeCollator();
    const int c = collator.compare(a, b);
    if (c != 0)
        return c < 0 ? -1 : 1;
    const int exact = a.compare(b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

} // namespace bw::NameOrder
