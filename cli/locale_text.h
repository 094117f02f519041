#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace cli {

// Text for a person, in the code set the environment's locale gives the
// terminal. UTF-8, and the C and POSIX locales (which name no real code set),
// keep the program's UTF-8; any other code set gets the text converted, a
// character it cannot show written as its nearest likeness ("„" as ",,") or "?".
class LocaleText {
public:
    explicit LocaleText(const QByteArray& codeset = "UTF-8");
    ~LocaleText();
    LocaleText(const LocaleText&) = delete;
    LocaleText& operator=(const LocaleText&) = delete;

    bool converts() const { return converter_ != nullptr; }
    // `utf8` in the locale's code set; unchanged when it needs no conversion.
    QByteArray operator()(QByteArrayView utf8) const;

private:
    void* converter_ = nullptr; // iconv_t
};

} // namespace cli
