/*
 * Rewrites text just before a widget shows it, so that Qt neither interprets characters in it nor
 * lays out an overlong string.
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

QString shown(const QString &text)
{
    if (text.size() <= shownLength)
        return text;
    qsizetype cut = shownLength;
    // A high surrogate at index 999 moves the cut to 999.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace bw::PlainText
