/*
 * Keeps Qt from interpreting text in menus and tooltips: "A&B" becomes "A&&B", and tooltips that
 * resemble markup are escaped.
 */
#include "PlainText.h"

#include <QTextDocument>

namespace bw::PlainText {

QString menuText(const QString &text)
{
    QString doubled = text;
    doubled.replace(u'&', QStringLiteral("&&"));
    return doubled;
}

QString toolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace bw::PlainText
