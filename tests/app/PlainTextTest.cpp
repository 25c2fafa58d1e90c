#include "app/widgets/PlainText.h"
#include "app/widgets/WidgetHelpers.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace bw;

TEST(PlainText, MenuTextsDoubleTheShortcutMark)
{
    EXPECT_EQ(PlainText::menuText(u"Food & Drink"_qs), u"Food && Drink"_qs);
    EXPECT_EQ(PlainText::menuText(u"A&&B"_qs), u"A&&&&B"_qs);
    EXPECT_EQ(PlainText::menuText(u"Plain"_qs), u"Plain"_qs);
}

TEST(PlainText, TooltipsThatLookLikeMarkupAreShownLiterally)
{
    EXPECT_EQ(PlainText::toolTip(u"Point of Sale\nRef 1"_qs), u"Point of Sale\nRef 1"_qs);
    const QString tip = PlainText::toolTip(u"<b>Bold</b> & co\nline two"_qs);
    ASSERT_TRUE(Qt::mightBeRichText(tip));
    QTextDocument document;
    document.setHtml(tip);
    EXPECT_EQ(document.toPlainText(), u"<b>Bold</b> & co\nline two"_qs);
}

TEST(PlainText, ShownTextsAreABoundedPrefixThatNeverSplitsACharacter)
{
    const qsizetype limit = PlainText::shownLength;
    const QString atLimit(limit, u'x');
    EXPECT_EQ(PlainText::shown(u"Short"_qs), u"Short"_qs);
    EXPECT_EQ(PlainText::shown(atLimit), atLimit);
    EXPECT_EQ(PlainText::shown(atLimit + u'y'), atLimit + u'…');

    // An emoji (a surrogate pair) across the limit is left out whole, not cut in half.
    const QString pairAcross = QString(limit - 1, u'x') + QString::fromUtf8("\xF0\x9F\x98\x80") + u"tail"_qs;
    const QString shown = PlainText::shown(pairAcross);
    EXPECT_EQ(shown, QString(limit - 1, u'x') + u'…');
}

// What no installed font has would be drawn as a box; fallback fonts count as drawing it.
TEST(FontsDraw, TellsCharactersNoFontHasFromDrawnOnes)
{
    const QFont font;
    EXPECT_TRUE(fontsDraw(u"+ New Category…"_qs, font));
    EXPECT_TRUE(fontsDraw(QString(), font));
    // A private-use character of the last plane: no font draws it.
    EXPECT_FALSE(fontsDraw(u"A"_qs + QString::fromUcs4(U"\U0010FFFD"), font));
}
