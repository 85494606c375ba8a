/*
 * Words a file's age in French: days below 45, then whole months below 24, then whole years.
 */
#include "download/file_age.h"

namespace gc::download {

QString ageText(const QDateTime &date, const QDateTime &now)
{
    // Calendar days in local time count, not elapsed hours: 23:50 seen at 00:10 is already "hier".
    // A future date reads "aujourd'hui".
    const QDate day = date.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    const qint64 days = day.daysTo(today);
    if (days <= 0)
        return QStringLiteral("aujourd'hui");
    if (days == 1)
        return QStringLiteral("hier");
    if (days < 45)
        return QStringLiteral("il y a %1 jours").arg(days);
    int months = (today.year() - day.year()) * 12 + today.month() - day.month();
    // An unfinished month is not counted: 20 January to 10 March gives 2, then 1.
    if (today.day() < day.day())
        --months;
    months = qMax(months, 1);
    if (months < 24)
        return QStringLiteral("il y a %1 mois").arg(months);
    return QStringLiteral("il y a %1 ans").arg(months / 12);
}

QString datedText(const QDateTime &date, const QDateTime &now)
{
    return QStringLiteral("du ") + date.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral(", ") + ageText(date, now);
}

} // namespace gc::download
