#pragma once

// The rules' race, profession and level texts as the windows show them.

#include "rules/vocabulary.h"

#include <QString>
#include <QStringList>

#include <span>
#include <string_view>

inline QStringList qtTexts(std::span<const std::string_view> texts)
{
    QStringList list;
    for (const std::string_view text : texts)
        list << QString::fromUtf8(text);
    return list;
}

inline const QStringList races = qtTexts(rules::raceNames());
inline const QStringList professions = qtTexts(rules::professionNames());
inline const QStringList levels = qtTexts(rules::levelNames());
