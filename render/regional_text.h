// SPDX-License-Identifier: MIT
// The user's regional formats for the text files the program writes (the text exports and the
// CLI's export-txt): taken from QLocale::system(), never from the interface language.
#pragma once

#include <QString>

class QDateTime;

namespace orv::render {

// The decimal separator ('.' when the locale's is not a single ASCII character).
char system_decimal_point();
// Date in the regional short format; time in the regional format with seconds.
QString regional_date(const QDateTime& t);
QString regional_time(const QDateTime& t);

} // namespace orv::render
