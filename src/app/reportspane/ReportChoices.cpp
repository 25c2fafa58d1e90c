/*
 * Keeps the four report choices in QSettings, enums as their raw texts and the entry limit as an
 * integer. The getters read the settings afresh on each call, and the setters meet in write(),
 * which stays silent when the value is unchanged.
 */
#include "ReportChoices.h"

#include <QSettings>

namespace bw {

namespace {

const QString kindKey = QStringLiteral("report.kind");
const QString groupingKey = QStringLiteral("report.grouping");
const QString styleKey = QStringLiteral("report.style");
const QString topNKey = QStringLiteral("report.topN");

template<typename E>
E read(const QSettings &settings, const QString &key, E fallback)
{
    // The type is checked before converting, so a missing key (an invalid QVariant) or a stored
    // number gives the fallback, just as an unknown text does.
    const QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::QString)
        return fallback;
    return fromRawValue<E>(value.toString()).value_or(fallback);
}

} // namespace

ReportChoices::ReportChoices(QSettings &settings) : QObject(&settings), m_settings(settings)
{
    setObjectName(QStringLiteral("reportChoices"));
}

ReportChoices *ReportChoices::of(QSettings &settings)
{
    // The object name set in the constructor is what finds the instance again, so both literals
    // must stay equal.
    if (auto *existing = settings.findChild<ReportChoices *>(QStringLiteral("reportChoices"), Qt::FindDirectChildrenOnly))
        return existing;
    return new ReportChoices(settings);
}

ReportKind ReportChoices::kind() const
{
    return read(m_settings, kindKey, ReportKind::summary);
}

PeriodGrouping ReportChoices::grouping() const
{
    return read(m_settings, groupingKey, PeriodGrouping::month);
}

ChartStyle ReportChoices::style() const
{
    return read(m_settings, styleKey, ChartStyle::bar);
}

int ReportChoices::topN() const
{
    // A missing or non-numeric entry leaves ok false and gives 25, while a stored 0 converts and
    // is returned.
    bool ok = false;
    const int value = m_settings.value(topNKey).toInt(&ok);
    return ok ? value : 25;
}

void ReportChoices::setKind(ReportKind kind)
{
    write(kindKey, rawValue(kind));
}

void ReportChoices::setGrouping(PeriodGrouping grouping)
{
    write(groupingKey, rawValue(grouping));
}

void ReportChoices::setStyle(ChartStyle style)
{
    write(styleKey, rawValue(style));
}

void ReportChoices::setTopN(int topN)
{
    write(topNKey, topN);
}

void ReportChoices::write(const QString &key, const QVariant &value)
{
    if (m_settings.value(key) == value)
        return;
    m_settings.setValue(key, value);
    Q_EMIT changed();
}

} // namespace bw
