/*
 * Each trim narrows a view from both ends while a character test holds, then copies what is left;
 * a text of nothing but trimmable characters comes back empty.
 */
#include "TextTrim.h"

namespace bw {

namespace {

bool isBlank(QChar c)
{
    // A tab is a control character, not a space separator, so the category test alone would keep
    // it.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

template<typename Trimmable>
QString trimmed(QStringView text, Trimmable trimmable)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmable(text[begin]))
        ++begin;
    while (end > begin && trimmable(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

} // namespace

QString trimmedBlanks(QStringView text)
{
    return trimmed(text, isBlank);
}

QString trimmedSpacesAndTabs(QStringView text)
{
    return trimmed(text, isSpaceOrTab);
}

} // namespace bw
