#include "app/PlainText.h"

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
