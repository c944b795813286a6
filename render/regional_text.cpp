// SPDX-License-Identifier: MIT
#include "render/regional_text.h"

#include <QDateTime>
#include <QLocale>

namespace orv::render {

char system_decimal_point() {
    const QString p = QLocale::system().decimalPoint();
    return p.size() == 1 && p[0].unicode() < 128 ? static_cast<char>(p[0].unicode()) : '.';
}

QString regional_date(const QDateTime& t) { return QLocale::system().toString(t.date(), QLocale::ShortFormat); }

QString regional_time(const QDateTime& t) {
    // The short time format of most locales has no seconds: every low-speed line of a minute
    // would carry the same time.
    QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('s'))) {
        const int m = format.lastIndexOf(QStringLiteral("mm"));
        if (m >= 0) format.insert(m + 2, QStringLiteral(":ss"));
        else format = QStringLiteral("HH:mm:ss");
    }
    return QLocale::system().toString(t.time(), format);
}

} // namespace orv::render
