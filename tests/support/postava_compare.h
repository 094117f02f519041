/*
 * Builds a character record from numbered field texts and checks two records field by field,
 * failing the running QtTest on the first mismatch. postavaWith starts from a default record, so
 * unnamed fields keep their blank value. sameFields reports at the caller's file and line and
 * returns false, which COMPARE_POSTAVA turns into an early return from the test function.
 */
#pragma once

#include "rules/postava.h"

#include <QString>
#include <QTest>

#include <map>
#include <string>

// Fields keyed by number; every field not named is expected at its blank value.
using FieldTexts = std::map<int, std::string>;
// Lets FieldTexts ride in a QVariant, as a data-driven test's column needs.
Q_DECLARE_METATYPE(FieldTexts)

inline rules::Postava postavaWith(const FieldTexts& fields)
{
    rules::Postava postava;
    for (const auto& [number, text] : fields)
        postava.field(number) = text;
    return postava;
}

// Compares all 36 fields and names the first one that differs.
inline bool sameFields(const rules::Postava& actual, const rules::Postava& expected, const char* file, int line)
{
    for (int n = 1; n <= rules::Postava::fieldCount; ++n) {
        if (actual.field(n) != expected.field(n)) {
            const QByteArray message =
                QStringLiteral("field %1: got \"%2\", expected \"%3\"")
                    .arg(n)
                    .arg(QString::fromStdString(actual.field(n)), QString::fromStdString(expected.field(n)))
                    .toUtf8();
            // Reports at the test's own file and line, not this helper's.
            QTest::qFail(message.constData(), file, line);
            return false;
        }
    }
    return true;
}

// The do/while(false) wrapper keeps the macro one statement after an if. The return is needed
// because qFail only records the failure and does not leave the test function.
#define COMPARE_POSTAVA(actual, expected)                                                                              \
    do {                                                                                                               \
        if (!sameFields((actual), (expected), __FILE__, __LINE__))                                                     \
            return;                                                                                                    \
    } while (false)
